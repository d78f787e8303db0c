// WideText and QString hold the same UTF-16 units: the window hands texts across unchanged.
#pragma once

#include <QString>
#include <string>

#include "frontend/Messages.h"
#include "text/WideText.h"

inline QString ToQString(const folion::WideText& text) {
    std::u16string_view units = text.view();
    return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
}

inline folion::WideText FromQString(const QString& text) {
    return folion::WideText(
        std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
}

// A path as the user's system writes it ("/home/..."), from the program's form ("\home\...").
inline QString ToLocalPath(const folion::WideText& path) {
    return ToQString(folion::ShownPath(path));
}
