// Opens the pages of a run, for the page converter and the title index alike, each in the code
// page it declares. An encoding that a page declares and the platform lacks is reported with the
// page; the run tells it once (RunReporter), since every page that declares it is read the same
// way. Each of the run's threads has an opener of its own.
#pragma once

#include "convert/PageEffects.h"
#include "convert/PageEncoding.h"
#include "convert/PageReader.h"
#include "text/WideText.h"

namespace folion {

class PageOpener {
public:
    PageOpener(PageEffects& effects, const platform::CodePage& fallback)
        : m_effects(effects), m_codePages(fallback) {}

    bool Open(PageReader& reader, const WideText& path);
    PageEffects& Effects() { return m_effects; }

private:
    PageEffects& m_effects;
    PageCodePages m_codePages;
};

}  // namespace folion
