// The items of a menu as the GUI test compares them: read by the driver across processes where
// Windows allows it, and by the probe DLL inside Folion's process where wine does not.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace folion::gui_driver {

struct MenuItem {
    UINT type = 0;
    UINT id = 0;
    std::wstring text;
    bool read = false;  // false when the menu would not say
};

inline std::vector<MenuItem> ReadMenuItems(HMENU menu) {
    std::vector<MenuItem> items;
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 255;
        bool read = GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info) != FALSE;
        items.push_back({info.fType, info.wID, text, read});
    }
    return items;
}

}  // namespace folion::gui_driver
