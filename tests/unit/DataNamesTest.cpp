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

// A data name is one every reader can look up and Windows can hold; a name that already is one
// stays exactly as it is.
TEST(DataNamesTest, SafeNamesHoldNothingReadersOrWindowsTakeForSomethingElse) {
    struct Case {
        const char16_t* name;
        const char16_t* safe;
    };
    for (const Case& test : {
             // A query and a fragment.
             Case{u"logo.png?v=2", u"logo.png_v=2"},
             Case{u"h#c.png", u"h_c.png"},
             // What Windows refuses in a name, a "\\" of a POSIX name among them (U+F05C).
             Case{u"a:b*c.png", u"a_b_c.png"},
             Case{u"q\"<t>|p.png", u"q__t__p.png"},
             Case{u"x/y\\z", u"x_y_z"},
             Case{u"a\uF05Cb.png", u"a_b.png"},
             Case{u"tab\tand\x01.png", u"tab_and_.png"},
             // A final dot or blank, each of them.
             Case{u"end.", u"end_"},
             Case{u"end ", u"end_"},
             Case{u"end. .", u"end___"},
             // Device names, whatever their case and extension.
             Case{u"CON", u"CON_"},
             Case{u"con.txt", u"con_.txt"},
             Case{u"Nul.tar.gz", u"Nul_.tar.gz"},
             Case{u"aux", u"aux_"},
             Case{u"PRN.css", u"PRN_.css"},
             Case{u"COM1.png", u"COM1_.png"},
             Case{u"lpt9", u"lpt9_"},
             Case{u"COM\u00B9.png", u"COM\u00B9_.png"},
             Case{u"CONOUT$.log", u"CONOUT$_.log"},
             Case{u"CON .txt", u"CON _.txt"},
             // Safe already.
             Case{u"COM0.png", u"COM0.png"},
             Case{u"COM10.png", u"COM10.png"},
             Case{u"CONSOLE.png", u"CONSOLE.png"},
             Case{u"icon.png", u"icon.png"},
             Case{u"NULL", u"NULL"},
             Case{u"100%.png", u"100%.png"},
             Case{u"sp ace.png", u"sp ace.png"},
             Case{u".htaccess", u".htaccess"},
             Case{u"\u00E9t\u00E9~2.png", u"\u00E9t\u00E9~2.png"},
             Case{u"a&b=(1)[2]{3}'4'.png", u"a&b=(1)[2]{3}'4'.png"},
         }) {
        EXPECT_EQ(SafeDataName(test.name), WideText(test.safe));
    }
}

}  // namespace
}  // namespace folion
