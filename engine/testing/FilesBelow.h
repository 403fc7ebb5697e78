#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace vorn::testing {

// The regular files below a folder, for the scans of what test runs leave (the per-test secret
// watch, the secret scan of a whole run). Test programs share the app folders and remove theirs
// while another one walks them: an entry that is gone by the time the walk reaches it (a
// folder, a file, a link's target) holds nothing left to read and is passed over, and the walk
// goes on. Any other failure is kept, so a scan that could not read everything says so instead
// of passing on what it happened to reach.
struct FilesBelow {
    std::vector<std::filesystem::path> files;  // in the order found; links to files too
    std::vector<std::string> errors;           // "<path>: <reason>"
};

inline FilesBelow ListFilesBelow(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    const auto gone = [](const std::error_code& ec) {
        return ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
    };
    FilesBelow found;
    std::vector<fs::path> folders = {root};
    while (!folders.empty()) {
        const fs::path folder = folders.back();
        folders.pop_back();
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code entryEc;
            // A link to a folder is not followed, so no walk goes round in a circle.
            if (fs::is_directory(it->symlink_status(entryEc)))
                folders.push_back(it->path());
            else if (it->is_regular_file(entryEc))
                found.files.push_back(it->path());
            if (entryEc && !gone(entryEc))
                found.errors.push_back(it->path().string() + ": " + entryEc.message());
        }
        if (ec && !gone(ec)) found.errors.push_back(folder.string() + ": " + ec.message());
    }
    return found;
}

}  // namespace vorn::testing
