#include "convert/DataNames.h"

#include <gtest/gtest.h>

namespace folion {
namespace {

// Names in the data folder are compared as Windows compares file names: each character
// upper-cased on its own, one for one.
TEST(DataNamesTest, FoldsEachCharacterToOneUpperCaseCharacter) {
    struct Case {
        const char16_t* name;
        const char16_t* folded;
    };
    for (const Case& test : {
             Case{u"pic.png", u"PIC.PNG"}, Case{u"\u00E9t\u00E9.PNG", u"\u00C9T\u00C9.PNG"},  // été
             Case{u"\u03C3\u03C2.txt", u"\u03A3\u03A3.TXT"},  // σς: both Σ
             Case{u"\u01C5", u"\u01C4"},                      // Dž, a title-case letter
             Case{u"\U00010428", u"\U00010400"},              // Deseret, a surrogate pair
             // An upper case of several characters, or an ASCII one for a character that is
             // not ASCII, is not taken.
             Case{u"stra\u00DFe", u"STRA\u00DFE"},  // ß
             Case{u"\uFB00", u"\uFB00"},            // ﬀ
             Case{u"\u0131", u"\u0131"},            // ı
             Case{u"\u017F", u"\u017F"},            // ſ
         }) {
        EXPECT_EQ(FoldedName(test.name), WideText(test.folded));
    }
}

TEST(DataNamesTest, NumbersGoBeforeTheLastExtension) {
    struct Case {
        const char16_t* name;
        std::int32_t number;
        const char16_t* numbered;
    };
    for (const Case& test : {
             Case{u"a.png", 2, u"a~2.png"},
             Case{u"index.rst.txt", 3, u"index.rst~3.txt"},
             Case{u"README", 2, u"README~2"},
             Case{u".htaccess", 2, u".htaccess~2"},
             Case{u"a.", 12, u"a~12."},
         }) {
        EXPECT_EQ(NumberedName(test.name, test.number), WideText(test.numbered));
    }
}

}  // namespace
}  // namespace folion
