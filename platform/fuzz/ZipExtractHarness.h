#pragma once

// Zip extraction under arbitrary archive bytes: whatever the archive says, nothing lands
// outside the target folder, no more than the cap is written, a success wrote exactly the
// files it counts, and a failure says why and leaves the folder as it was (empty). Each run
// works in a fresh folder below the system's temporary one and removes it again. Used by the
// fuzz target and, over the committed corpus, by an ordinary test.

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "platform/pc/ZipUtil.h"

namespace vorn::platform::fuzz {

inline constexpr uint64_t kZipHarnessCap = 1 << 20;

inline std::string RunZipExtractHarness(std::span<const uint8_t> bytes) {
    namespace fs = std::filesystem;
    static std::atomic<int> run{0};
    const fs::path root = fs::temp_directory_path() / ("vorn-zip-fuzz-" + std::to_string(getpid()) +
                                                       "-" + std::to_string(run++));
    const fs::path zip = root / "in.zip", out = root / "box" / "out";
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(out, ec);
    std::ofstream(zip, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));

    const auto result = ZipUtil::ExtractZip(zip.string(), out.string(), kZipHarnessCap);
    std::string fault;
    int files = 0;
    uint64_t total = 0;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path& p = it->path();
        if (p == zip || p == root / "box" || p == out) continue;
        auto rel = p.lexically_relative(out);
        if (rel.empty() || *rel.begin() == "..") {
            fault = "written outside the folder: " + p.string();
            break;
        }
        if (it->is_symlink()) {
            fault = "a link was made: " + p.string();
            break;
        }
        if (it->is_regular_file()) {
            ++files;
            total += it->file_size(ec);
        }
    }
    if (fault.empty()) {
        if (result.ok && result.files != files) fault = "counted files differ from those written";
        if (!result.ok && result.error.empty()) fault = "failure without a reason";
        if (!result.ok && files != 0) fault = "a failed extraction left files behind";
        if (total > kZipHarnessCap) fault = "wrote past the cap";
    }
    fs::remove_all(root, ec);
    return fault;
}

}  // namespace vorn::platform::fuzz
