// Opens the pages of a run, for the page converter and the title index alike, each in the code
// page it declares; an encoding that pages declare and the platform lacks is reported once per
// run, since every page that declares it is read the same way.
#pragma once

#include <set>

#include "convert/PageEncoding.h"
#include "convert/PageReader.h"
#include "convert/RunReporter.h"
#include "text/WideText.h"

namespace folion {

class PageOpener {
public:
    PageOpener(RunReporter& reporter, const platform::CodePage& fallback)
        : m_reporter(reporter), m_codePages(fallback) {}

    bool Open(PageReader& reader, const WideText& path);

private:
    RunReporter& m_reporter;
    PageCodePages m_codePages;
    std::set<PageEncoding> m_lackedEncodings;
};

}  // namespace folion
