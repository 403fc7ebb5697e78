/*
 * Searches files for a list of byte strings and collects where they occur. Scan sorts its paths
 * into files, folders and unreadable ones, and ScanFile adds its findings to the one result that
 * Scan hands along. A hit carries an index into secrets_ instead of the text, so it must be
 * described by the scanner that made it or by one built from the same list.
 */
#include "tools/secretscan/SecretScanner.h"

#include <algorithm>
#include <fstream>

#include "engine/testing/FilesBelow.h"
#include "engine/testing/FixtureSecrets.h"

namespace vorn::tools {

namespace fs = std::filesystem;

SecretScanner::SecretScanner(std::vector<std::string> secrets) : secrets_(std::move(secrets)) {
    // find matches an empty string in any line, so an empty secret would report them all. Removal
    // shifts later indices: of {A, "", B}, B ends at index 1.
    std::erase_if(secrets_, [](const std::string& s) { return s.empty(); });
}

SecretScanResult SecretScanner::Scan(const std::vector<fs::path>& paths) const {
    SecretScanResult result;
    for (const auto& path : paths) {
        std::error_code ec;
        const auto status = fs::status(path, ec);
        if (fs::is_regular_file(status)) {
            ScanFile(path, result);
            continue;
        }
        if (!fs::is_directory(status)) {
            result.unread.push_back(path.string() + ": " +
                                    (ec ? ec.message() : std::string("not a file or folder")));
            continue;
        }
        auto below = testing::ListFilesBelow(path);
        result.unread.insert(result.unread.end(), below.errors.begin(), below.errors.end());
        // Sorted so that hits come in the same order however the folder was walked.
        std::sort(below.files.begin(), below.files.end());
        for (const auto& file : below.files) ScanFile(file, result);
    }
    return result;
}

// Line by line, so a hit names its line; a binary file's "lines" are what its newline bytes
// divide it into.
void SecretScanner::ScanFile(const fs::path& file, SecretScanResult& result) const {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::error_code ec;
        // A file that exists, or whose existence cannot be told, is reported; only a definite
        // absence passes silently.
        if (fs::exists(file, ec) || ec) result.unread.push_back(file.string() + ": cannot open");
        return;  // else gone meanwhile
    }
    // Counted once opened, so an unread file is not in the total.
    ++result.files;
    std::string line;
    // A secret that occurs twice in one line gives one hit; two different secrets in one line give
    // two.
    for (size_t number = 1; std::getline(in, line); ++number)
        for (size_t i = 0; i < secrets_.size(); ++i)
            if (line.find(secrets_[i]) != std::string::npos)
                result.hits.push_back({file, number, i});
}

std::string SecretScanner::Describe(const SecretHit& hit) const {
    return hit.file.string() + ":" + std::to_string(hit.line) + ": a secret of the fixtures (" +
           testing::SecretHint(secrets_.at(hit.secret)) + ") appears here";
}

}  // namespace vorn::tools
