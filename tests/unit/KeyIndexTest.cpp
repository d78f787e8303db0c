#include "keys/KeyIndex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace folion::keys {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;  // headword, body

// The extra keys of these entries, by key; `bodies` gets each body as the build writes it.
std::map<std::string, std::string> KeysOf(const Entries& entries,
                                          std::vector<std::string>* bodies = nullptr) {
    KeyIndex index;
    for (const auto& [headword, body] : entries) {
        std::string written = body;
        index.AddEntry(headword, written);
        if (bodies != nullptr) bodies->push_back(written);
    }
    std::map<std::string, std::string> keys;
    index.Finish([&keys](std::string_view key, std::string_view record) {
        EXPECT_TRUE(keys.emplace(key, record).second) << "key given twice: " << key;
    });
    return keys;
}

// The places a hit list leads to, in its order: what follows "entry://" in each link.
std::vector<std::string> PlacesOf(const std::string& record) {
    std::vector<std::string> places;
    for (std::size_t at = record.find("entry://"); at != std::string::npos;
         at = record.find("entry://", at + 1))
        places.push_back(record.substr(at + 8, record.find('"', at) - at - 8));
    return places;
}

const std::string kSuffix = " \xE2\x80\x94 Site Docs";

TEST(KeyIndexTest, CleanedTitlesLeadToTheirPages) {
    Entries entries = {
        {"os.path \xE2\x80\x94 Common pathname manipulations" + kSuffix, "<p>Paths.</p>"},
        {"3.7. Paintbrush" + kSuffix, "<p>Paint.</p>"},
        {"Glossary" + kSuffix, "<p>Words.</p>"},
        {"Copyright", "<p>Mine.</p>"},
    };
    auto keys = KeysOf(entries);
    EXPECT_EQ(
        keys,
        (std::map<std::string, std::string>{
            {"os.path \xE2\x80\x94 Common pathname manipulations", "@@@LINK=" + entries[0].first},
            {"os.path", "@@@LINK=" + entries[0].first},
            {"Paintbrush", "@@@LINK=" + entries[1].first},
            {"Glossary", "@@@LINK=" + entries[2].first},
        }))
        << "\"Copyright\" is its own headword already";
}

// A key with places in the pages is a hit list: a link to each place with what it names and
// the page's title, strongest rule first, spelled as the strongest spells it. A place at the
// heading a page begins with is the page's top.
TEST(KeyIndexTest, AKeyOfSeveralPlacesIsAHitList) {
    Entries entries = {
        {"Text", "<dl><dt id=\"str.join\">str.join()</dt><dd>d</dd></dl>"},
        {"Paths", "<dl><dt id=\"os.path.join\">os.path.join()</dt><dd>d</dd></dl>"},
        {"Threads", "<h2 id=\"joining\">Join</h2><p>x</p>"},
    };
    auto keys = KeysOf(entries);
    EXPECT_EQ(keys.count("join"), 0u);
    EXPECT_EQ(keys["Join"],
              "<div class=\"folion-keys\">\n"
              "<p><a href=\"entry://Threads\">Join</a> \xC2\xB7 Threads</p>\n"
              "<p><a href=\"entry://Text#str.join\">str.join</a> \xC2\xB7 Text</p>\n"
              "<p><a href=\"entry://Paths#os.path.join\">os.path.join</a> \xC2\xB7 Paths</p>\n"
              "</div>");
    EXPECT_EQ(PlacesOf(keys["path.join"]), std::vector<std::string>{"Paths#os.path.join"});
    EXPECT_EQ(keys.count("str.join"), 1u);
}

TEST(KeyIndexTest, KeysOnMoreThanFiftyPagesAreBoilerplate) {
    for (int pages : {50, 51}) {
        Entries entries;
        for (int i = 0; i < pages; ++i)
            entries.push_back({"Tool " + std::to_string(i),
                               "<h2 id=\"options\">Options</h2><p>" + std::to_string(i) + "</p>"});
        auto keys = KeysOf(entries);
        if (pages == 50) {
            ASSERT_EQ(keys.count("Options"), 1u);
            // Past a screen, the places follow as one paragraph of links: each still one click
            // away.
            EXPECT_EQ(PlacesOf(keys["Options"]).size(), 50u);
            EXPECT_NE(keys["Options"].find("<p><a href=\"entry://Tool 30\">Tool 30</a> "
                                           "\xC2\xB7 <a href=\"entry://Tool 31\">"),
                      std::string::npos);
        } else {
            EXPECT_EQ(keys.count("Options"), 0u) << pages;
        }
    }
}

TEST(KeyIndexTest, AKeyThatIsAHeadwordAlreadyIsNoKey) {
    auto keys = KeysOf({
        {"join", "<p>a page of its own</p>"},
        {"Paths", "<dl><dt id=\"os.path.join\">os.path.join()</dt><dd>d</dd></dl>"},
        {"New\xC2\xA0York", "<h2 id=\"ny\">new york</h2><p>x</p>"},
    });
    EXPECT_EQ(keys.count("join"), 0u);
    EXPECT_EQ(keys.count("new york"), 0u) << "the headword's alias spells it so";
    EXPECT_EQ(keys.count("path.join"), 1u);
}

// Links of the index lead where the pages they name send the reader; a redirect is no place.
TEST(KeyIndexTest, KeysLeadWhereARedirectSends) {
    auto keys = KeysOf({
        {"Old Name" + kSuffix,
         "<p>Moved to <a href=\"entry://New Name" + kSuffix + "#intro\">New Name</a>.</p>"},
        {"New Name" + kSuffix,
         "<h1 id=\"top\">New Name</h1><h2 id=\"intro\">Introduction</h2><p>Here.</p>"},
        {"Other" + kSuffix, "<p>x</p>"},
    });
    EXPECT_EQ(PlacesOf(keys["Old Name"]),
              std::vector<std::string>{"New Name" + kSuffix + "#intro"});
    EXPECT_EQ(keys["New Name"], "@@@LINK=New Name" + kSuffix);
}

std::string IndexBody(const std::vector<std::pair<std::string, std::string>>& items) {
    std::string body = "<ul>";
    for (const auto& [term, target] : items)
        body += "<li><a href=\"entry://" + target + "\">" + term + "</a></li>\r\n";
    return body + "</ul>";
}

TEST(KeyIndexTest, TheSitesIndexIsNeverCappedAndDropsWhatIsMissing) {
    Entries entries;
    std::vector<std::pair<std::string, std::string>> items;
    for (int i = 0; i < 120; ++i) {
        std::string page = "Page " + std::to_string(i);
        entries.push_back({page, "<p id=\"open\">open it</p>"});
        items.push_back(
            {i < 60 ? "open (in " + page + ")" : "term" + std::to_string(i), page + "#open"});
    }
    items.push_back({"ghost", "Nowhere#x"});
    entries.push_back({"Index", IndexBody(items)});
    auto keys = KeysOf(entries);
    EXPECT_EQ(PlacesOf(keys["open"]).size(), 60u);
    EXPECT_EQ(keys.count("ghost"), 0u) << "a missing page is no place";
    EXPECT_EQ(keys["term70"],
              "<div class=\"folion-keys\">\n<p><a href=\"entry://Page "
              "70#open\">term70</a> \xC2\xB7 Page 70</p>\n</div>");
}

// A headword may hold "#": a link's anchor is what follows the last "#" that leaves a headword,
// and a link to the page itself holds its "#" too.
TEST(KeyIndexTest, ALinkFindsAHeadwordThatHoldsAHash) {
    Entries entries;
    std::vector<std::pair<std::string, std::string>> items;
    for (int i = 0; i < 100; ++i) {
        std::string page = "Page " + std::to_string(i);
        entries.push_back({page, "<p id=\"x\">x</p>"});
        items.push_back({"filler" + std::to_string(i), page + "#x"});
    }
    entries.push_back(
        {"C# Basics", "<h2 id=\"intro\">Intro</h2><p id=\"later\">x</p><p id=\"a#b\">y</p>"});
    items.push_back({"sharp later", "C# Basics#later"});
    items.push_back({"sharp page", "C# Basics"});
    items.push_back({"sharp anchor", "C# Basics#a#b"});
    entries.push_back({"Index", IndexBody(items)});
    auto keys = KeysOf(entries);
    EXPECT_EQ(PlacesOf(keys["sharp later"]), std::vector<std::string>{"C# Basics#later"});
    EXPECT_EQ(keys["sharp page"], "@@@LINK=C# Basics");
    EXPECT_EQ(PlacesOf(keys["sharp anchor"]), std::vector<std::string>{"C# Basics#a#b"});
    EXPECT_EQ(PlacesOf(keys["filler7"]), std::vector<std::string>{"Page 7#x"});
}

// Anchors that many pages write with the same prefix spell words without it.
TEST(KeyIndexTest, AnchorsWithALearnedPrefixSpellWords) {
    Entries entries;
    for (int i = 0; i < 25; ++i)
        entries.push_back({"Page " + std::to_string(i),
                           "<span id=\"XREFfun" + std::string(1, static_cast<char>('a' + i)) +
                               "\"></span><p>text</p>"});
    auto keys = KeysOf(entries);
    EXPECT_EQ(PlacesOf(keys["funa"]), std::vector<std::string>{"Page 0#XREFfuna"});
    EXPECT_EQ(keys.size(), 25u);
}

// A source text that an earlier build wrote its keys into gives the same keys, and no more.
TEST(KeyIndexTest, KeysWrittenIntoTheTextAreNotFoundAgain) {
    Entries entries = {
        {"os.path \xE2\x80\x94 Paths" + kSuffix,
         "<section id=\"m\"><h1>os.path \xE2\x80\x94 Paths</h1><dl><dt "
         "id=\"os.path.join\">join</dt><dd>x</dd></dl></section>"},
        {"Glossary" + kSuffix, "<dl><dt id=\"term-a\">argument</dt><dd>x</dd></dl>"},
        {"Tools" + kSuffix, "<p>x</p>"},
    };
    std::vector<std::string> bodies;
    auto keys = KeysOf(entries, &bodies);
    ASSERT_FALSE(keys.empty());
    Entries again;
    for (std::size_t i = 0; i < entries.size(); ++i)
        again.push_back({entries[i].first, bodies[i]});
    for (const auto& [key, record] : keys)
        again.push_back({key, record});
    std::vector<std::string> bodiesAgain;
    EXPECT_TRUE(KeysOf(again, &bodiesAgain).empty());
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(bodiesAgain[i], bodies[i]) << "no second twin";
}

// The keys come in parts made on threads of their own: part after part, they are the keys of one
// part, in the same order, with the same records, whatever the number of parts.
TEST(KeyIndexTest, KeysInPartsAreTheKeysOfOnePart) {
    Entries entries;
    for (int i = 0; i < 60; ++i) {
        std::string n = std::to_string(i);
        entries.push_back(
            {"Page " + n + kSuffix, "<h2 id=\"s" + n + "\">Section " + n +
                                        "</h2><dl><dt id=\"mod.f" + n + "\">mod.f" + n +
                                        "()</dt><dd>x</dd><dt id=\"mod.shared\">shared</dt>"
                                        "<dd>y</dd></dl><h2 id=\"options\">Options</h2><p>z</p>"});
    }
    auto given = [&entries](std::size_t parts) {
        KeyIndex index;
        for (const auto& [headword, body] : entries) {
            std::string written = body;
            index.AddEntry(headword, written);
        }
        std::vector<std::vector<std::pair<std::string, std::string>>> byPart(parts);
        index.Finish(parts, [&](std::size_t part, std::string_view key, std::string_view record) {
            ASSERT_LT(part, parts);
            byPart[part].emplace_back(key, record);
        });
        std::vector<std::pair<std::string, std::string>> keys;
        for (const auto& part : byPart)
            keys.insert(keys.end(), part.begin(), part.end());
        return keys;
    };
    std::vector<std::pair<std::string, std::string>> one = given(1);
    ASSERT_GT(one.size(), 150u);
    for (std::size_t parts : {2, 3, 8})
        EXPECT_EQ(given(parts), one) << parts << " parts";
}

// A failure while one part is given is the failure of the whole: it comes out of Finish, once
// the other parts have stopped.
TEST(KeyIndexTest, AFailureInOnePartIsThrownOnceAllHaveStopped) {
    KeyIndex index;
    for (int i = 0; i < 40; ++i) {
        std::string body =
            "<h2 id=\"a" + std::to_string(i) + "\">Topic " + std::to_string(i) + "</h2><p>x</p>";
        index.AddEntry("Page " + std::to_string(i), body);
    }
    std::atomic<int> given = 0;
    EXPECT_THROW(index.Finish(2,
                              [&given](std::size_t part, std::string_view, std::string_view) {
                                  ++given;
                                  if (part == 1) throw std::runtime_error("disk full");
                              }),
                 std::runtime_error);
    EXPECT_GT(given.load(), 0);
}

}  // namespace
}  // namespace folion::keys
