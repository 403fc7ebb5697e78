#pragma once

#include <cstdint>
#include <string>

namespace vorn::platform {

// Extracts zip archives. Every entry is checked before anything is written: an entry whose
// path would land outside the target folder (absolute, "..", or through a link already in the
// folder), a name that appears twice, a file that already exists, or an archive whose declared
// sizes add up past the cap fails the whole extraction with a message. The entries are then
// inflated beside the target folder and moved into place only when every one came out whole,
// so a failure part-way leaves nothing behind.
class ZipUtil {
public:
    struct Result {
        bool ok = false;
        std::string error;
        int files = 0;
    };

    static constexpr uint64_t kDefaultMaxBytes = uint64_t{2} << 30;  // 2 GiB inflated

    static Result ExtractZip(const std::string& zipFilePath, const std::string& extractPath,
                             uint64_t maxBytes = kDefaultMaxBytes);
};

}  // namespace vorn::platform
