// WideText and QString hold the same UTF-16 units: the window hands texts across unchanged.
#pragma once

#include <QString>
#include <string>

#include "frontend/Messages.h"
#include "text/WideText.h"

namespace folion::gui {

inline QString ToQString(const WideText& text) {
    std::u16string_view units = text.view();
    return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
}

inline WideText FromQString(const QString& text) {
    return WideText(std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
}

// A path as the user's system writes it ("/home/..."), from the program's form ("\home\...").
inline QString ToLocalPath(const WideText& path) { return ToQString(ShownPath(path)); }

}  // namespace folion::gui
