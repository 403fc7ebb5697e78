#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace vorn::testing {

// The folder tests write their pictures to: $VORN_PICTURES when set, else "pictures" beside
// the test program, so they stay under the build folder. Made when missing.
inline std::filesystem::path PictureFolder() {
    std::filesystem::path folder;
    if (const char* env = std::getenv("VORN_PICTURES"); env && *env) {
        folder = env;
    } else {
        std::error_code ec;
        folder = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "pictures";
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

inline std::string PicturePath(const std::string& name) {
    return (PictureFolder() / (name + ".png")).string();
}

}  // namespace vorn::testing
