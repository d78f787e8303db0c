// A fresh folder for one test, removed with everything in it when the test ends.
//
// Folion works with paths in Windows form on every platform ("\tmp\folion-test-1a2b\page.htm" on
// POSIX), so the paths handed out here are in that form too. The folder itself is made and
// filled through std::filesystem, so that a test of the OS layer does not set itself up with the
// code it is testing.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "tests/TestFolders.h"

namespace folion::test {

namespace fs = std::filesystem;

// The native path for a path in Windows form.
inline fs::path nativePath(std::u16string_view windowsForm) {
    std::u16string units(windowsForm);
#ifndef _WIN32
    std::replace(units.begin(), units.end(), u'\\', u'/');
#endif
    return fs::path(units);
}

// The Windows form of a native path.
inline std::u16string windowsPath(const fs::path& native) {
    std::u16string units = native.u16string();
    std::replace(units.begin(), units.end(), u'/', u'\\');
    return units;
}

class TempFolder {
public:
    TempFolder() : m_native(MakeTempFolder("folion-test-")), m_path(windowsPath(m_native)) {}
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(m_native, ignored);
    }

    const std::u16string& path() const { return m_path; }
    const fs::path& native() const { return m_native; }

    // The Windows-form path of `name` (which may hold backslashes) inside the folder.
    std::u16string pathOf(std::u16string_view name) const {
        return m_path + u'\\' + std::u16string(name);
    }
    fs::path nativeOf(std::u16string_view name) const { return nativePath(pathOf(name)); }

    std::u16string write(std::u16string_view name, std::string_view bytes) const {
        std::ofstream out(nativeOf(name), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        EXPECT_TRUE(out.good()) << "cannot write the test file";
        return pathOf(name);
    }

    std::u16string makeFolder(std::u16string_view name) const {
        fs::create_directories(nativeOf(name));
        return pathOf(name);
    }

    std::string read(std::u16string_view name) const { return readNative(nativeOf(name)); }

    static std::string readNative(const fs::path& native) {
        std::ifstream in(native, std::ios::binary);
        EXPECT_TRUE(in.good()) << "cannot read " << native.string();
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    fs::path m_native;
    std::u16string m_path;
};

}  // namespace folion::test
