// Resources read back from Folion.exe as the system stores them: the dialog templates, control
// by control, and the strings of the version resource.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace folion::gui_driver {

// Folion's resources are in Chinese (Simplified, PRC).
inline constexpr WORD kChineseSimplified = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);

struct ControlTemplate {
    DWORD exStyle, style;
    short x, y, cx, cy;
    DWORD id;
    std::wstring className, text;
};

struct DialogTemplate {
    WORD version = 0, signature = 0;
    DWORD exStyle = 0, style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::wstring menu, className, caption, face;
    WORD points = 0, weight = 0;
    BYTE italic = 0, charset = 0;
    std::vector<ControlTemplate> controls;
    bool complete = false;
};

// Reads dialog template `id` of `module` in kChineseSimplified; false when there is none.
bool LoadDialogTemplate(HMODULE module, WORD id, DialogTemplate& dialog);

// The string `name` of the version resource's block 080403a8, "(none)" when it is missing.
std::wstring VersionString(const BYTE* info, const std::wstring& name);

}  // namespace folion::gui_driver
