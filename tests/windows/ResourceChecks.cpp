/*
 * Compares the resources stored in the Folion executable with expected values written into the
 * code: two dialog templates, the string table, an icon group, the manifest and the version
 * resource. CheckResources runs the sequence; LoadDialogTemplate turns a template into plain
 * fields, which CheckDialogFrame and CheckControl then compare. A failed comparison does not stop
 * the run; a step is skipped only when the data it would read is absent. One module handle serves
 * the checks up to FreeLibrary, and the version resource is read through the file path after that.
 */
#include <cstring>
#include <string>
#include <vector>

#include "tests/windows/GuiChecks.h"
#include "tests/windows/ResourceReader.h"

namespace folion::gui_driver {

namespace {

// The version of the build, as CMake's project version gives it: major, minor, patch, tweak.
constexpr DWORD kVersion[] = {FOLION_VERSION_NUMBERS};
// Adjacent literals are joined, and the L prefix of the first makes the whole text wide, so the
// macro can hold an ordinary narrow literal.
const std::wstring kVersionText = L"" FOLION_VERSION_TEXT;

// The id is narrowed to a signed 16-bit value, so 0xFFFF and 0xFFFFFFFF both show as -1, just as
// CheckControl treats them as equal.
std::wstring Describe(const ControlTemplate& c) {
    return c.className + L" " + Quoted(c.text) + L" id " +
           std::to_wstring(static_cast<short>(c.id)) + L" style " + Hex(c.style) + L" ex " +
           Hex(c.exStyle) + L" at " + std::to_wstring(c.x) + L"," + std::to_wstring(c.y) +
           L" size " + std::to_wstring(c.cx) + L"x" + std::to_wstring(c.cy);
}

// `index` counts from 0 in template order, while the message counts from 1: index 0 is reported as
// control 1. Controls are matched by place, so reordering them in the resource script fails these
// checks.
void CheckControl(const DialogTemplate& dialog, std::size_t index, const ControlTemplate& expected,
                  const std::wstring& what) {
    // Returning here keeps the indexing below within the vector when the template has fewer
    // controls than expected.
    if (!Check(index < dialog.controls.size(),
               what + L"：第 " + std::to_wstring(index + 1) + L" 个控件存在"))
        return;
    const ControlTemplate& c = dialog.controls[index];
    // A control id of -1 is stored as a 16-bit or a 32-bit -1, depending on the resource compiler.
    bool sameId = static_cast<short>(c.id) == static_cast<short>(expected.id);
    // An expected text of "*" accepts whatever text is there as long as it is not empty; any other
    // expected text must match exactly.
    bool sameText = expected.text == L"*" ? !c.text.empty() : c.text == expected.text;
    Check(c.className == expected.className && sameText && sameId && c.style == expected.style &&
              c.exStyle == expected.exStyle && c.x == expected.x && c.y == expected.y &&
              c.cx == expected.cx && c.cy == expected.cy,
          what + L"：" + Describe(c), L"expected " + Describe(expected));
}

// `controls` is the exact number of controls. CheckControl can only notice a missing one, so an
// extra control shows up through this count.
void CheckDialogFrame(const DialogTemplate& d, const std::wstring& what, DWORD style, DWORD exStyle,
                      short cx, short cy, const std::wstring& caption, std::size_t controls) {
    // Version 1 with signature 0xFFFF marks the extended template layout, the one
    // LoadDialogTemplate reads. `complete` is false when the data ended before the fields did, in
    // which case later fields may be zeros.
    Check(d.complete && d.version == 1 && d.signature == 0xFFFF, what + L"：扩展对话框模板");
    Check(d.style == style, what + L"：样式 " + Hex(style), Hex(d.style));
    Check(d.exStyle == exStyle, what + L"：扩展样式 " + Hex(exStyle), Hex(d.exStyle));
    Check(d.x == 0 && d.y == 0 && d.cx == cx && d.cy == cy,
          what + L"：位置 0,0，大小 " + std::to_wstring(cx) + L"x" + std::to_wstring(cy),
          std::to_wstring(d.x) + L"," + std::to_wstring(d.y) + L" " + std::to_wstring(d.cx) + L"x" +
              std::to_wstring(d.cy));
    Check(d.menu.empty() && d.className.empty(), what + L"：没有菜单，默认窗口类");
    Check(d.caption == caption, what + L"：标题 " + Quoted(caption), Quoted(d.caption));
    // These fields stay at their zero defaults when the style lacks DS_SETFONT, because the reader
    // then skips them, so this check fails for a template without a font.
    Check(d.points == 9 && d.weight == 0 && d.italic == 0 && d.charset == 1 &&
              d.face == L"MS Shell Dlg",
          what + L"：字体 MS Shell Dlg 9 磅，粗细 0，非斜体，字符集 1",
          d.face + L" " + std::to_wstring(d.points) + L" " + std::to_wstring(d.weight) + L" " +
              std::to_wstring(d.italic) + L" " + std::to_wstring(d.charset));
    Check(d.controls.size() == controls, what + L"：" + std::to_wstring(controls) + L" 个控件",
          std::to_wstring(d.controls.size()));
}

}  // namespace

void CheckResources(const std::wstring& exe) {
    // Opened as a data file, the executable is mapped without running its code, yet the resource
    // functions accept the handle.
    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!Check(module != nullptr, L"资源：以数据文件方式打开 Folion.exe")) return;

    DialogTemplate main;
    if (Check(LoadDialogTemplate(module, 102, main), L"资源：对话框模板 102（中文(简体，中国)）")) {
        // The low byte 0xC8 of the style contains 0x40, DS_SETFONT, so the template carries the
        // font fields that the frame check compares.
        CheckDialogFrame(main, L"模板 102", 0x90C800C8, 0x00040000, 339, 50, L"Folion", 2);
        // The braces fill ControlTemplate in declaration order: exStyle 0, style 0x50010001, x
        // 282, y 29, cx 50, cy 14, then id, class name and text. The class name is in lower case
        // because the reader lowers it.
        CheckControl(main, 0, {0, 0x50010001, 282, 29, 50, 14, IDOK, L"button", L"确定"},
                     L"模板 102");
        CheckControl(main, 1, {0, 0x50810080, 7, 7, 325, 14, 1000, L"edit", L""}, L"模板 102");
    }
    DialogTemplate about;
    if (Check(LoadDialogTemplate(module, 100, about),
              L"资源：对话框模板 100（中文(简体，中国)）")) {
        CheckDialogFrame(about, L"模板 100", 0x80C800C8, 0, 170, 62, L"关于 Folion", 4);
        // The text "#128" is how the reader spells a resource number instead of a string; here it
        // names icon group 128, which is checked further down. The id 0xFFFF stands for -1.
        CheckControl(about, 0, {0, 0x50000003, 14, 14, 21, 20, 0xFFFF, L"static", L"#128"},
                     L"模板 100");
        CheckControl(about, 1,
                     {0, 0x50020080, 42, 14, 114, 8, 0xFFFF, L"static", kAboutVersionLine},
                     L"模板 100");
        CheckControl(about, 2, {0, 0x50020000, 42, 26, 114, 8, 0xFFFF, L"static", L"*"},
                     L"模板 100");
        CheckControl(about, 3, {0, 0x50030001, 113, 41, 50, 14, IDOK, L"button", L"确定"},
                     L"模板 100");
    }

    // Zeroed first, so a missing string compares as empty text and fails the check.
    wchar_t text[256] = {};
    LoadStringW(module, 101, text, 256);
    Check(std::wstring(text) == L"关于 Folion(&A)...",
          L"资源：字符串 101 为 \"关于 Folion(&A)...\"", Quoted(text));
    // Strings are stored in blocks of 16, numbered from 1, so string 101 lies in block 101 / 16 +
    // 1 = 7. Looking that block up with an explicit language checks the language as well.
    Check(FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(101 / 16 + 1), kChineseSimplified) !=
              nullptr,
          L"资源：字符串表的语言为中文(简体，中国)");
    int blocks = 0;
    // The lambda captures nothing, so that it converts to the plain callback pointer; the counter
    // travels as the LONG_PTR argument instead. Returning TRUE keeps the enumeration going.
    EnumResourceNamesW(
        module, RT_STRING,
        [](HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) -> BOOL {
            ++*reinterpret_cast<int*>(count);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&blocks));
    int others = 0;
    // Block 7 holds ids 96 to 111. With a single block in the file, finding these other 15 ids
    // empty means that 101 is the only string.
    for (UINT id = 96; id < 112; ++id) {
        if (id != 101 && LoadStringW(module, id, text, 256) > 0) ++others;
    }
    Check(blocks == 1 && others == 0, L"资源：字符串表中没有别的字符串",
          std::to_wstring(blocks) + L" blocks, " + std::to_wstring(others) + L" others");

    HRSRC group = FindResourceExW(module, RT_GROUP_ICON, MAKEINTRESOURCEW(128), kChineseSimplified);
    if (Check(group != nullptr, L"资源：图标组 128（中文(简体，中国)）")) {
        const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
        WORD count = 0;
        // The group starts with three words, the third being the image count at offset 4. Entries
        // of 14 bytes follow from offset 6, so the third one (i = 2) starts at 6 + 28 = 34.
        memcpy(&count, data + 4, sizeof count);
        std::wstring images;
        int expectedFound = 0;
        for (WORD i = 0; i < count; ++i) {
            const BYTE* entry = data + 6 + 14 * i;
            // Width and height are single bytes, in which 256 does not fit and is stored as 0.
            int width = entry[0] == 0 ? 256 : entry[0];
            WORD bits = 0;
            memcpy(&bits, entry + 6, sizeof bits);
            images += std::to_wstring(width) + L"x" +
                      std::to_wstring(entry[1] == 0 ? 256 : entry[1]) + L"@" +
                      std::to_wstring(bits) + L" ";
            bool sizeListed = width == 48 || width == 32 || width == 16;
            bool bitsListed = bits == 4 || bits == 8 || bits == 24;
            if (sizeListed && bitsListed && entry[0] == entry[1]) ++expectedFound;
        }
        Check(count == 9 && expectedFound == 9,
              L"资源：图标组 128 有 9 幅图像：48、32、16 像素，各 4、8、24 位", images);
    }

    HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
    if (Check(manifest != nullptr, L"资源：清单 (RT_MANIFEST 1)")) {
        // Resource data need not end in a zero, so the string is built with the resource's size.
        std::string xml(static_cast<const char*>(LockResource(LoadResource(module, manifest))),
                        SizeofResource(module, manifest));
        // This is a plain text search: the order of attributes does not matter, but their spelling
        // and the double quotes do.
        auto has = [&](const char* needle) { return xml.find(needle) != std::string::npos; };
        Check(has("level=\"asInvoker\"") && has("uiAccess=\"false\""),
              L"清单：requestedExecutionLevel asInvoker，没有 uiAccess");
        Check(has("name=\"Microsoft.Windows.Common-Controls\"") && has("version=\"6.0.0.0\"") &&
                  has("publicKeyToken=\"6595b64144ccf1df\"") && has("type=\"win32\"") &&
                  has("language=\"*\""),
              L"清单：依赖 Microsoft.Windows.Common-Controls 6.0.0.0 (win32, 6595b64144ccf1df, *)");
        std::size_t dependency = xml.find("Microsoft.Windows.Common-Controls");
        // Starting at the dependency's name avoids picking up an architecture attribute that
        // stands earlier in the manifest. When the name was not found, this search finds nothing
        // either.
        std::size_t architecture = xml.find("processorArchitecture=\"", dependency);
        if (dependency != std::string::npos && architecture != std::string::npos) {
            // 23 is the length of processorArchitecture=" with its opening quote, so the value
            // runs from there to the next quote. It is only noted, not checked.
            std::string value =
                xml.substr(architecture + 23, xml.find('"', architecture + 23) - architecture - 23);
            Note(L"Common-Controls processorArchitecture=" +
                 std::wstring(value.begin(), value.end()));
        }
    }
    // Pointers from LockResource refer to the mapped module, so they must not be used after this.
    // The version functions below take the path and do not need the module.
    FreeLibrary(module);

    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &handle);
    std::vector<BYTE> info(size);
    if (Check(size > 0 && GetFileVersionInfoW(exe.c_str(), 0, size, info.data()),
              L"版本资源可读")) {
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        // VerQueryValueW returns pointers into `info`, so the vector must stay alive and unchanged
        // while `fixed` and `translation` are in use.
        VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length);
        const DWORD mostSignificant = (kVersion[0] << 16) | kVersion[1];
        const DWORD leastSignificant = (kVersion[2] << 16) | kVersion[3];
        Check(fixed != nullptr && fixed->dwFileVersionMS == mostSignificant &&
                  fixed->dwFileVersionLS == leastSignificant &&
                  fixed->dwProductVersionMS == mostSignificant &&
                  fixed->dwProductVersionLS == leastSignificant,
              L"版本：文件版本与产品版本 " + kVersionText);
        WORD* translation = nullptr;
        VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                       reinterpret_cast<void**>(&translation), &length);
        // The pair is a language and a code page. 936 is 0x03A8, so it is the same pair that
        // VersionString spells as 080403a8 in its key.
        Check(translation != nullptr && length >= 4 && translation[0] == 0x0804 &&
                  translation[1] == 936,
              L"版本：翻译 0x0804，代码页 936");
        Check(VersionString(info.data(), L"InternalName") == L"Folion.exe" &&
                  VersionString(info.data(), L"OriginalFilename") == L"Folion.exe",
              L"版本：InternalName 与 OriginalFilename 为 Folion.exe",
              VersionString(info.data(), L"InternalName") + L" " +
                  VersionString(info.data(), L"OriginalFilename"));
        // The version strings are stored apart from the fixed numbers checked above, so one can be
        // right while the other is not.
        Check(VersionString(info.data(), L"FileVersion") == kVersionText &&
                  VersionString(info.data(), L"ProductVersion") == kVersionText,
              L"版本：FileVersion 与 ProductVersion 文字为 " + kVersionText);
    }
}

}  // namespace folion::gui_driver
