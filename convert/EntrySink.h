// Where a page's entry goes: straight into the dictionary source text when the page is converted
// in its turn, or into a held entry when it is converted ahead, on the run's second thread, to be
// written once every page before it is.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "text/StdioFileEx.h"

namespace folion {

class EntrySink {
public:
    virtual ~EntrySink() = default;
    // The next units of the entry; every line ends in CR LF, which its writer adds.
    virtual void Write(std::u16string_view units) = 0;
};

class TextEntrySink : public EntrySink {
public:
    explicit TextEntrySink(CStdioFileEx& text) : m_text(text) {}
    void Write(std::u16string_view units) override { m_text.WriteUnits(units); }

private:
    CStdioFileEx& m_text;
};

class HeldEntry : public EntrySink {
public:
    void Write(std::u16string_view units) override { m_units.append(units); }
    // The entry written so far; from now on, an empty one.
    std::u16string Take() { return std::exchange(m_units, {}); }

private:
    std::u16string m_units;
};

}  // namespace folion
