/*
 * Decodes an extended dialog template from raw resource bytes into DialogTemplate, and fetches
 * single strings from a version resource. LoadDialogTemplate drives a TemplateReader, whose one
 * offset moves forward through the bytes, so the order of the Take calls is the layout of the
 * format and cannot be changed. Running past the end does not stop the reading at once: it sets a
 * flag, yields zeros, and ends up as `complete` being false.
 */
#include "tests/windows/ResourceReader.h"

#include <cstring>
#include <cwctype>

namespace folion::gui_driver {

namespace {

// The template's fields one after another, as little-endian words and strings; an overrun
// marks a template cut short.
struct TemplateReader {
    // The bytes belong to the loaded module and are not copied, so the module must stay loaded
    // while the reader is in use.
    const BYTE* data;
    std::size_t size;
    std::size_t at = 0;
    bool overrun = false;

    template <class T>
    T Take() {
        T value{};
        // On an overrun the offset stays put and the result is zero, so callers can go on and test
        // the flag later.
        if (at + sizeof(T) > size) {
            overrun = true;
            return value;
        }
        // Copying avoids a misaligned access: after a string, a field can start at an offset that
        // does not suit its type.
        memcpy(&value, data + at, sizeof(T));
        at += sizeof(T);
        return value;
    }
    std::wstring String() {
        std::wstring text;
        // An overrun makes Take return 0, so a string without a terminator also ends the loop.
        for (WORD unit = Take<WORD>(); unit != 0 && !overrun; unit = Take<WORD>())
            text += static_cast<wchar_t>(unit);
        return text;
    }
    // A name or a number: 0 is none, 0xFFFF then a number, else a string.
    std::wstring NameOrNumber() {
        WORD first = Take<WORD>();
        if (first == 0) return L"";
        if (first == 0xFFFF) return L"#" + std::to_wstring(Take<WORD>());
        // The word was already the first character of a string, so the offset goes back for String
        // to read it again.
        at -= sizeof(WORD);
        return String();
    }
    // Rounds up to a multiple of 4 counted from the template's start: 37 becomes 40, and 40 stays
    // 40.
    void AlignTo4() { at = (at + 3) & ~static_cast<std::size_t>(3); }
};

// The predefined classes the template names by number.
std::wstring ClassName(const std::wstring& name) {
    if (name == L"#128") return L"button";
    if (name == L"#129") return L"edit";
    if (name == L"#130") return L"static";
    std::wstring lowered = name;
    // Window class names ignore case, so lowering them lets callers compare against one spelling.
    for (wchar_t& c : lowered)
        c = static_cast<wchar_t>(towlower(c));
    return lowered;
}

}  // namespace

// True means only that the resource was found; `complete` tells whether it could be read to its
// end. Controls are appended to `dialog`, so pass a fresh one.
bool LoadDialogTemplate(HMODULE module, WORD id, DialogTemplate& dialog) {
    HRSRC found = FindResourceExW(module, RT_DIALOG, MAKEINTRESOURCEW(id), kChineseSimplified);
    if (found == nullptr) return false;
    TemplateReader reader{static_cast<const BYTE*>(LockResource(LoadResource(module, found))),
                          SizeofResource(module, found)};
    dialog.version = reader.Take<WORD>();
    dialog.signature = reader.Take<WORD>();
    reader.Take<DWORD>();  // help id
    dialog.exStyle = reader.Take<DWORD>();
    dialog.style = reader.Take<DWORD>();
    WORD count = reader.Take<WORD>();
    dialog.x = reader.Take<short>();
    dialog.y = reader.Take<short>();
    dialog.cx = reader.Take<short>();
    dialog.cy = reader.Take<short>();
    dialog.menu = reader.NameOrNumber();
    dialog.className = reader.NameOrNumber();
    dialog.caption = reader.String();
    // The font fields exist only with this style bit. Reading them without it would consume the
    // bytes of the first control.
    if (dialog.style & DS_SETFONT) {
        dialog.points = reader.Take<WORD>();
        dialog.weight = reader.Take<WORD>();
        dialog.italic = reader.Take<BYTE>();
        dialog.charset = reader.Take<BYTE>();
        dialog.face = reader.String();
    }
    for (WORD i = 0; i < count && !reader.overrun; ++i) {
        // Each control starts on a 4-byte boundary, while the strings and creation data before it
        // can end anywhere.
        reader.AlignTo4();
        ControlTemplate control{};
        reader.Take<DWORD>();  // help id
        control.exStyle = reader.Take<DWORD>();
        control.style = reader.Take<DWORD>();
        control.x = reader.Take<short>();
        control.y = reader.Take<short>();
        control.cx = reader.Take<short>();
        control.cy = reader.Take<short>();
        control.id = reader.Take<DWORD>();
        control.className = ClassName(reader.NameOrNumber());
        control.text = reader.NameOrNumber();
        // C++17 evaluates the right side first, so the offset is already past the length word when
        // the length is added: at 100 with a length of 6, it becomes 102 and then 108.
        reader.at += reader.Take<WORD>();  // creation data
        dialog.controls.push_back(control);
    }
    dialog.complete = !reader.overrun;
    return true;
}

std::wstring VersionString(const BYTE* info, const std::wstring& name) {
    void* value = nullptr;
    UINT length = 0;
    std::wstring key = L"\\StringFileInfo\\080403a8\\" + name;
    // An empty value is reported like a missing one.
    if (!VerQueryValueW(info, key.c_str(), &value, &length) || length == 0) return L"(none)";
    return static_cast<const wchar_t*>(value);
}

}  // namespace folion::gui_driver
