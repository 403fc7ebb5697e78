#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::tools {

// A known secret found in a file: the file, its line (from 1) and the secret's place in the
// scanner's list.
struct SecretHit {
    std::filesystem::path file;
    size_t line = 0;
    size_t secret = 0;
};

struct SecretScanResult {
    size_t files = 0;
    std::vector<SecretHit> hits;  // in file and line order
    // What could not be read: "<path>: <reason>". A scan that left something unread has not
    // shown that no secret is there.
    std::vector<std::string> unread;
};

// Looks for known secret values, byte for byte, in every file a run left behind: logs,
// databases, console captures. Reports say where, never the secret.
class SecretScanner {
public:
    explicit SecretScanner(std::vector<std::string> secrets);

    // Every regular file below each path, or the path itself when it is a file. A path that
    // does not exist, a folder that cannot be walked and a file that cannot be opened are
    // unread; an entry below a path that is gone by the time the scan reaches it is not.
    SecretScanResult Scan(const std::vector<std::filesystem::path>& paths) const;
    // "<file>:<line>: a secret of the fixtures (<hint>) appears here"
    std::string Describe(const SecretHit& hit) const;

private:
    void ScanFile(const std::filesystem::path& file, SecretScanResult& result) const;

    std::vector<std::string> secrets_;
};

}  // namespace vorn::tools
