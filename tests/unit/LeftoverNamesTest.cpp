// The names by which a run knows what runs and builds that died left in the output folder. A
// run removes files by these names alone, so a name too loose takes a user's file, and one too
// narrow leaves a dead run's file there for good.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "convert/DataNames.h"
#include "convert/RunTemporaries.h"
#include "mdx/DictionaryBuild.h"
#include "tests/TestText.h"

namespace folion {
namespace {

struct NameCase {
    const char16_t* name;
    bool isLeftover;
};

TEST(LeftoverNamesTest, TheRunsTemporarySourceTextAndTheFilesNamedAfterIt) {
    for (std::uint32_t number : {0u, 0x1a2b3c4du, 0xffffffffu}) {
        WideText name = TemporaryTextName(number);
        EXPECT_EQ(name.length(), WideText(u"coverted.txt.01234567.part").length());
        EXPECT_TRUE(IsTemporaryTextName(name.view())) << number;
    }
    for (const NameCase& test : {
             NameCase{u"coverted.txt.1a2b3c4d.part", true},
             NameCase{u"coverted.txt.1a2b3c4d.part.entries", true},
             NameCase{u"coverted.txt.1a2b3c4d.part.entries.data", true},
             NameCase{u"coverted.txt", false},
             NameCase{u"coverted.txt.part", false},
             NameCase{u"coverted.txt.keys.part", false},
             NameCase{u"coverted.txt.1A2B3C4D.part", false},
             NameCase{u"coverted.txt.1a2b3c4.part", false},
             NameCase{u"coverted.txt.1a2b3c4d5.part", false},
             NameCase{u"coverted.txt.1a2b3c4g.part", false},
             NameCase{u"coverted.txt.1a2b3c4d.partial", false},
             NameCase{u"coverted.txt.1a2b3c4d.part.", false},
             NameCase{u"old.coverted.txt.1a2b3c4d.part", false},
             NameCase{u"Coverted.txt.1a2b3c4d.part", false},
         }) {
        EXPECT_EQ(IsTemporaryTextName(test.name), test.isLeftover) << test::Utf8(test.name);
    }
}

TEST(LeftoverNamesTest, ACopysPassingNameAndItsNumberedForms) {
    // The forms DataNames gives when a file of the tree holds the name.
    for (std::int32_t number : {2, 3, 10, 117}) {
        WideText numbered = NumberedName(kPassingCopyName, number);
        EXPECT_TRUE(IsPassingCopyName(numbered.view())) << number;
    }
    for (const NameCase& test : {
             NameCase{u".folion-copy.tmp", true},
             NameCase{u".folion-copy~1.tmp", false},
             NameCase{u".folion-copy~02.tmp", false},
             NameCase{u".folion-copy~.tmp", false},
             NameCase{u".folion-copy~2a.tmp", false},
             NameCase{u".folion-copy.tmp.bak", false},
             NameCase{u"folion-copy.tmp", false},
             NameCase{u".FOLION-COPY.TMP", false},
         }) {
        EXPECT_EQ(IsPassingCopyName(test.name), test.isLeftover) << test::Utf8(test.name);
    }
}

TEST(LeftoverNamesTest, ADictionaryBuildsTemporaryAndScratchFiles) {
    for (const NameCase& test : {
             NameCase{u"site.mdx.part", true},
             NameCase{u"site.mdd.part", true},
             NameCase{u"site.mdx.part.records", true},
             NameCase{u"site.mdd.part.records", true},
             NameCase{u"site.mdx.keys", true},
             NameCase{u"site.mdx.entries", true},
             NameCase{u"site.mdx.entries.keys", true},
             NameCase{u"site.mdx.entries.blocks", true},
             // The dictionary itself, and an earlier one that stepped aside while a build put
             // its files in place: it may be the only one left.
             NameCase{u"site.mdx", false},
             NameCase{u"site.mdd", false},
             NameCase{u"site.mdx.earlier", false},
             NameCase{u"site.mdd.earlier", false},
             NameCase{u".mdx.part", false},
             NameCase{u"notes.part", false},
             NameCase{u"site.mdd.keys", false},
             NameCase{u"site.mdx.part.bak", false},
         }) {
        EXPECT_EQ(mdx::IsBuildTemporaryName(test.name), test.isLeftover) << test::Utf8(test.name);
    }
}

}  // namespace
}  // namespace folion
