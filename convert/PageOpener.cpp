/*
 * Opens a page through the caller's reader; a lacked encoding becomes a reported problem, not a
 * failure.
 */
#include "convert/PageOpener.h"

#include <optional>
#include <string>

namespace folion {

bool PageOpener::Open(PageReader& reader, const WideText& path) {
    // Nothing is reported here on failure; the reader's OpenError tells the cause.
    if (!reader.Open(path, m_codePages)) return false;
    if (std::optional<PageEncoding> lacked = reader.LackedEncoding()) {
        const std::string& fallback = m_codePages.Fallback().name;
        // Widening char by char keeps only ASCII names intact.
        m_effects.Report({ProblemKind::EncodingUnavailable, path,
                          WideText(std::u16string(fallback.begin(), fallback.end())),
                          WideText(NameOf(*lacked))});
    }
    return true;
}

}  // namespace folion
