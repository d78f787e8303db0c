// Folders for tests: a fresh temporary folder, and a current folder for the length of a scope.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace folion::test {

// Creates a new, empty folder named `prefix` + a random number in the system's temporary folder.
inline std::filesystem::path MakeTempFolder(std::string_view prefix) {
    namespace fs = std::filesystem;
#ifdef _WIN32
    // canonical() would give a "\\?\" path, which is not how users type paths.
    fs::path base = fs::absolute(fs::temp_directory_path());
#else
    // The OS hands back the resolved current folder, so the base must be resolved as well for
    // full paths (and relative typed paths made absolute) to compare equal.
    fs::path base = fs::canonical(fs::temp_directory_path());
#endif
    std::random_device random;
    std::uniform_int_distribution<unsigned> digits(0, 0xFFFFF);
    fs::path folder;
    do {
        folder = base / (std::string(prefix) + std::to_string(digits(random)));
    } while (!fs::create_directory(folder));
    return folder;
}

// Makes a folder the current folder until the end of the scope, for tests of relative paths.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::filesystem::path& folder)
        : m_previous(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;
    ~CurrentFolder() {
        std::error_code ignored;
        std::filesystem::current_path(m_previous, ignored);
    }

private:
    std::filesystem::path m_previous;
};

}  // namespace folion::test
