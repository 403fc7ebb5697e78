/*
 * Replaces files by writing a temporary one beside the target, flushing it and renaming it over
 * the target, so someone opening the path gets either the old bytes or the new ones. Write does
 * the whole sequence; Flush and Replace offer single steps for files produced in other ways.
 * Failures come back as an Error, and a failed Write removes its temporary.
 */
#include "engine/io/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vorn::engine {
namespace fs = std::filesystem;

namespace {

// Reads errno, so call it right after the failing call, before close or unlink can change it.
Error SystemError(const std::string& what, const std::string& path) {
    return Error{-1, what + " " + path + ": " + std::strerror(errno)};
}

// Makes the rename itself durable.
void FlushFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    // The rename has already taken effect, so a failure here is not reported.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string AtomicFile::TemporaryName(const std::string& path) {
    static std::atomic<uint64_t> counter{0};
    // The process id separates processes and the counter separates calls within one: "a.txt" in
    // process 42 first gives "a.txt.tmp-42-1". Staying in the target's folder lets rename work, as
    // it cannot cross file systems.
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

Result<void> AtomicFile::Flush(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return SystemError("cannot open", path);
    int rc = ::fsync(fd);
    Error failure = rc != 0 ? SystemError("cannot flush", path) : Error{};
    ::close(fd);
    if (rc != 0) return failure;
    return Ok();
}

Result<void> AtomicFile::Replace(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return SystemError("cannot rename to", to);
    FlushFolder(fs::path(to).parent_path());
    return Ok();
}

Result<void> AtomicFile::Write(const std::string& path, std::string_view bytes) {
    std::error_code ec;
    const fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    if (ec) return Error{-1, "cannot create the folder of " + path + ": " + ec.message()};
    const std::string temp = TemporaryName(path);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return SystemError("cannot create", temp);
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as a failure too, or the loop could spin without progress.
        if (n <= 0) {
            Error failure = SystemError("cannot write", temp);
            ::close(fd);
            ::unlink(temp.c_str());
            return failure;
        }
        // A write may be partial: if 4 of 10 bytes were taken, the next round sends the remaining
        // 6.
        written += static_cast<size_t>(n);
    }
    // Flushed before the rename, or a crash could leave the final name on incomplete data.
    if (::fsync(fd) != 0) {
        Error failure = SystemError("cannot flush", temp);
        ::close(fd);
        ::unlink(temp.c_str());
        return failure;
    }
    ::close(fd);
    auto replaced = Replace(temp, path);
    if (!replaced) ::unlink(temp.c_str());
    return replaced;
}

Result<std::string> AtomicFile::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error{-1, "cannot open " + path};
    std::ostringstream out;
    out << in.rdbuf();
    // An empty file sets the fail state of out, not of in, so it reads as an empty string.
    if (in.bad()) return Error{-1, "cannot read " + path};
    return out.str();
}

}  // namespace vorn::engine
