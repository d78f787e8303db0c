// The encoding a page declares for itself. A page without a byte-order mark is read in the
// encoding that a <meta ... charset=...> tag in its first bytes names, as browsers read it;
// only a page that declares none that is known is read in the fallback code page.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/platform.h"

namespace folion {

// The encodings a page may declare, each under the labels that browsers know it by.
enum class PageEncoding { Utf8, Gbk, Gb18030, Big5, ShiftJis, EucKr, Windows1252 };
inline constexpr std::size_t kPageEncodings = 7;

// How many of a page's first bytes may hold its declaration.
inline constexpr std::size_t kDeclarationBytes = 1024;

// The encoding a label stands for, compared case-blind after trimming ASCII whitespace.
std::optional<PageEncoding> EncodingOfLabel(std::string_view label);

// The encoding that the first <meta> tag with a known "charset=" label in `firstBytes` names.
std::optional<PageEncoding> FindDeclaredEncoding(std::string_view firstBytes);

// The encoding's name as people know it ("GB18030"), for messages.
std::u16string_view NameOf(PageEncoding encoding);

// The code page that a page is read in: the one of its declared encoding, or the fallback when
// it declares none or the platform lacks it. Each encoding is looked up once.
class PageCodePages {
public:
    explicit PageCodePages(platform::CodePage fallback);

    const platform::CodePage& Fallback() const { return m_fallback; }
    // Null when the platform lacks the encoding.
    const platform::CodePage* Find(PageEncoding encoding);

private:
    platform::CodePage m_fallback;
    std::optional<platform::CodePage> m_found[kPageEncodings];
    bool m_looked[kPageEncodings] = {};
};

}  // namespace folion
