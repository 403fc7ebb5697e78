#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/core/Result.h"

namespace vorn::engine::voice {

// The voice service's file store, kept in a local folder: an upload copies the file in and
// issues a new opaque id (32 lower-case hex characters from the random source); a download
// copies a stored file out. Only ids this store issued are known; a stored file's name is the
// store's own and never comes from an id. Main thread only, as the voice service.
class VoiceFileStore {
public:
    using Random = std::function<uint64_t()>;

    // An empty root keeps the files in "VoiceStore" below the app's cache folder; a null random
    // source draws from the system's.
    explicit VoiceFileStore(std::string root = {}, Random random = nullptr);

    // Code 1 when the local file cannot be read, 2 when the store cannot keep it.
    Result<std::string> Put(const std::string& localPath);
    // Code 1 for an id this store did not issue, 2 when the local file cannot be written.
    Result<void> Get(const std::string& fileId, const std::string& localPath) const;
    // Where the stored copy of an issued id lies.
    std::optional<std::string> StoredPath(const std::string& fileId) const;
    size_t size() const { return files_.size(); }
    const std::string& root() const { return root_; }

    static constexpr int kUnknownId = 1;
    static constexpr int kLocalFile = 2;

private:
    std::string NewId();

    std::string root_;
    Random random_;
    std::map<std::string, std::string> files_;  // issued id -> stored file
    uint64_t stored_ = 0;
};

}  // namespace vorn::engine::voice
