#include "frontend/Messages.h"

#include <gtest/gtest.h>

namespace folion {
namespace {

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides.
TEST(MessagesTest, TheLanguageFollowsTheLocaleVariablesInTheirOrder) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        Language expected;
    };
    for (const Case& c : {
             Case{nullptr, nullptr, nullptr, Language::English},
             Case{nullptr, nullptr, "zh_CN.UTF-8", Language::Chinese},
             Case{nullptr, nullptr, "en_US.UTF-8", Language::English},
             Case{nullptr, "zh_TW.Big5", "en_US.UTF-8", Language::Chinese},
             Case{nullptr, "C", "zh_CN.GBK", Language::English},
             Case{"zh_CN.GBK", "C", "en_US.UTF-8", Language::Chinese},
             Case{"C.UTF-8", "zh_CN.UTF-8", "zh_CN.UTF-8", Language::English},
             Case{"", "", "zh_SG", Language::Chinese},
             Case{"", "POSIX", "zh_SG", Language::English},
             Case{"z", nullptr, nullptr, Language::English},
         }) {
        EXPECT_EQ(LanguageOfLocale(c.lcAll, c.lcMessages, c.lang), c.expected)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

// Each blank goes where the language puts it; braces that are no blank stay as written.
TEST(MessagesTest, TextsFillTheirBlanksInEitherLanguage) {
    constexpr Text kTwoBlanks{u"{1} 与 {0}{x}", u"{0} and {1} {2}"};
    SetLanguage(Language::English);
    EXPECT_EQ(Say(kTwoBlanks, {u"a", u"b"}), u"a and b ");
    EXPECT_EQ(Say(texts::kSourceNotFound, {u"x{0}"}), u"Source folder not found: x{0}");
    SetLanguage(Language::Chinese);
    EXPECT_EQ(Say(kTwoBlanks, {u"a", u"b"}), u"b 与 a{x}");
    EXPECT_EQ(Say(texts::kSourceNotFound, {u"x"}), u"找不到源文件夹：x");
}

// The Windows dialog shows a run's state after its caption, in Chinese whatever the locale; the
// Linux window shows the same states on their own.
TEST(MessagesTest, TheDialogsCaptionCarriesTheRunsState) {
    SetLanguage(Language::Chinese);
    EXPECT_EQ(Say(texts::kCaptionWithState, {u"Folion", Say(texts::kFilesDone, {u"12"})}),
              u"Folion - 已处理 12 个文件");
    EXPECT_EQ(Say(texts::kCaptionWithState, {u"Folion", Say(texts::kStopping)}),
              u"Folion - 正在停止……");
}

}  // namespace
}  // namespace folion
