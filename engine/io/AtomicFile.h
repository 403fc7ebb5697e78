#pragma once

#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace vorn::engine {

// Files written so that a reader, or the next start after a crash, sees either the old content
// or the whole new content, never a part: the bytes go to a temporary name beside the target,
// are flushed to the disk, and are then renamed over it. Any thread; writers of one path take
// turns outside this class.
class AtomicFile {
public:
    // Creates missing parent folders.
    static Result<void> Write(const std::string& path, std::string_view bytes);
    // The whole file; a missing or unreadable file is an error.
    static Result<std::string> Read(const std::string& path);
    // Renames a complete file (one written and flushed under another name) over the target.
    static Result<void> Replace(const std::string& from, const std::string& to);
    // A temporary name beside the path, unique in this process and among processes.
    static std::string TemporaryName(const std::string& path);
    // Forces a written file to the disk.
    static Result<void> Flush(const std::string& path);
};

}  // namespace vorn::engine
