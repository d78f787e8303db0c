// The keys a build gets from its ExtraKeys, given in parts on threads of their own: each is a key
// of the .mdx with its own record, whatever part it came in, and whether the records were few
// enough to be held in memory or so many that they went through their scratch file.
#include "mdx/ExtraKeys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "mdx/DictionaryBuild.h"
#include "tests/MdxFileReader.h"
#include "tests/unit/TempFolder.h"

namespace folion::mdx {
namespace {

using test::TempFolder;

// `count` keys whose entries are `lines` lines of about 100 bytes, given part after part, each
// part on a thread of its own, as the keys people type are.
class NumberedKeys : public ExtraKeys {
public:
    NumberedKeys(int count, int lines) : m_count(count), m_lines(lines) {}

    void OnEntry(std::string_view, std::string&) override {}

    void Finish(std::size_t parts, const Give& give) override {
        partsAsked = parts;
        std::vector<std::thread> threads;
        for (std::size_t part = 0; part < parts; ++part) {
            threads.emplace_back([this, part, parts, &give] {
                for (int i = 0; i < m_count; ++i) {
                    if (static_cast<std::size_t>(i) * parts / m_count != part) continue;
                    give(part, KeyOf(i), TextOf(i));
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }

    static std::string KeyOf(int i) { return "key " + std::to_string(i); }
    std::string TextOf(int i) const {
        std::string text = "<div class=\"folion-keys\">";
        for (int line = 0; line < m_lines; ++line) {
            text += "\n<p><a href=\"entry://Page " + std::to_string(i) + "#a" +
                    std::to_string(line) + "\">place " + std::to_string(line) +
                    "</a> `12` and some more words to make a line of it</p>";
        }
        return text + "\n</div>";
    }
    // The record a reader gets: lines joined by CR LF, a backtick-digit run escaped.
    std::string RecordOf(int i) const {
        std::string record;
        for (char c : TextOf(i)) {
            if (c == '\n') record += '\r';
            record += c;
        }
        for (std::size_t at = record.find("`12`"); at != std::string::npos;
             at = record.find("`12`", at))
            record.replace(at, 4, "&#96;12&#96;");
        return record;
    }

    std::size_t partsAsked = 0;

private:
    int m_count;
    int m_lines;
};

TEST(ExtraKeysTest, EveryKeyOfEveryPartHasItsOwnRecordHeldOrWritten) {
    struct Case {
        const char* name;
        int count;
        int lines;  // 300 keys of 3 lines are held; 3000 of 30, 9 MB, go through the file
    };
    for (const Case& c : {Case{"held", 300, 3}, Case{"written", 3000, 30}}) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.write(u"coverted.txt", "Page 0\r\n<p>a page</p>\r\n</>\r\n");
        folder.makeFolder(u"out");
        NumberedKeys keys(c.count, c.lines);
        DictionaryRequest request;
        request.sourceText = WideText(folder.pathOf(u"coverted.txt"));
        request.dataFolder = WideText(folder.pathOf(u"data"));
        request.outputFolder = WideText(folder.pathOf(u"out"));
        request.name = u"site";
        request.title = u"Site";
        request.extraKeys = &keys;
        BuildListener listener;
        DictionaryResult result = BuildDictionary(request, listener);
        ASSERT_TRUE(result.built);
        EXPECT_GE(keys.partsAsked, 1u);
        EXPECT_EQ(result.extraKeys, c.count);
        test::MdxFileContents contents = test::ReadMdxFile(folder.nativeOf(u"out\\site.mdx"));
        ASSERT_TRUE(contents.ok);
        std::map<std::string, std::string> records;
        for (std::size_t i = 0; i < contents.keys.size(); ++i)
            records[contents.keys[i]] = contents.records[i];
        ASSERT_EQ(records.size(), static_cast<std::size_t>(c.count) + 1);
        for (int i = 0; i < c.count; i += 37)
            EXPECT_EQ(records[NumberedKeys::KeyOf(i)], keys.RecordOf(i)) << i;
        EXPECT_EQ(records[NumberedKeys::KeyOf(c.count - 1)], keys.RecordOf(c.count - 1));
        EXPECT_FALSE(std::filesystem::exists(folder.nativeOf(u"out\\site.mdx.keys")));
    }
}

}  // namespace
}  // namespace folion::mdx
