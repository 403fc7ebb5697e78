#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "engine/core/Result.h"

namespace vorn::tools {

// What the chat client keeps of a role between its runs, in a file of the role's data folder:
// the service's time (milliseconds) of the role's first sign-in from that folder, and the
// conversations it has marked read. The SDK counts nothing unread in a conversation without a
// read position, so in a conversation this role never read, whatever came after the first
// sign-in has not been shown yet; what came before is old history. Main thread only.
class ChatClientRecord {
public:
    explicit ChatClientRecord(std::string path) : path_(std::move(path)) {}

    // Reads the file. A missing one is a folder's first run; one that cannot be read fails
    // with the reason and counts as missing.
    Result<void> Load();
    const std::optional<int64_t>& firstSignIn() const { return firstSignIn_; }
    Result<void> SetFirstSignIn(int64_t serverMs);
    bool HasRead(const std::string& mark) const { return read_.count(mark) != 0; }
    // Saved at once when it is new: a run may end at any moment.
    Result<void> AddRead(const std::string& mark);

private:
    // Written whole to a temporary file, then renamed over the old one.
    Result<void> Save() const;

    const std::string path_;
    std::optional<int64_t> firstSignIn_;
    std::set<std::string> read_;
};

}  // namespace vorn::tools
