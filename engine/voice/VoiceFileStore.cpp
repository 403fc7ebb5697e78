/*
 * Copies voice files into the store folder under counted names and maps random ids to them in
 * memory. Put adds an id once its copy has succeeded; Get and StoredPath look the id up in that
 * map, so an id never becomes part of a path.
 */
#include "engine/voice/VoiceFileStore.h"

#include <filesystem>
#include <random>

#include "engine/core/Application.h"
#include "engine/core/MainThreadCheck.h"

namespace fs = std::filesystem;

namespace vorn::engine::voice {

VoiceFileStore::VoiceFileStore(std::string root, Random random)
    : root_(root.empty() ? Application::temporaryCacheFolder() + "/VoiceStore" : std::move(root)),
      random_(std::move(random)) {
    if (!random_) {
        random_ = [engine = std::mt19937_64(std::random_device{}())]() mutable { return engine(); };
    }
}

std::string VoiceFileStore::NewId() {
    static constexpr char kHex[] = "0123456789abcdef";
    for (;;) {
        std::string id;
        for (int word = 0; word < 2; ++word) {
            const uint64_t v = random_();
            // The highest digit comes first and leading zeros stay, so each word gives 16
            // characters: 0x2a becomes fourteen zeros and "2a".
            for (int i = 15; i >= 0; --i) id.push_back(kHex[(v >> (4 * i)) & 0xf]);
        }
        if (!files_.contains(id)) return id;
    }
}

Result<std::string> VoiceFileStore::Put(const std::string& localPath) {
    VORN_MAIN_THREAD_ONLY("VoiceFileStore::Put");
    std::error_code ec;
    if (localPath.empty() || !fs::is_regular_file(localPath, ec))
        return Result<std::string>::Fail(kLocalFile, "cannot read " + localPath);
    // A failure here is not checked by itself; the copy below then fails and reports it.
    fs::create_directories(root_, ec);
    // The counter moves on even when the copy fails, so this store does not use a name twice.
    const std::string stored = root_ + "/" + std::to_string(++stored_) + ".wav";
    fs::copy_file(localPath, stored, fs::copy_options::overwrite_existing, ec);
    if (ec)
        return Result<std::string>::Fail(kLocalFile,
                                         "cannot store " + localPath + ": " + ec.message());
    std::string id = NewId();
    files_[id] = stored;
    return id;
}

Result<void> VoiceFileStore::Get(const std::string& fileId, const std::string& localPath) const {
    VORN_MAIN_THREAD_ONLY("VoiceFileStore::Get");
    const auto stored = StoredPath(fileId);
    if (!stored) return Result<void>::Fail(kUnknownId, "no stored file has that id");
    std::error_code ec;
    // Copying beside the target and then renaming keeps a half-written file from appearing at
    // localPath; a failed copy leaves an older file there untouched.
    const std::string temp = localPath + ".part";
    fs::copy_file(*stored, temp, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(temp, localPath, ec);
    if (ec) {
        fs::remove(temp, ec);
        return Result<void>::Fail(kLocalFile, "cannot write " + localPath);
    }
    return Ok();
}

std::optional<std::string> VoiceFileStore::StoredPath(const std::string& fileId) const {
    VORN_MAIN_THREAD_ONLY("VoiceFileStore::StoredPath");
    auto it = files_.find(fileId);
    if (it == files_.end()) return std::nullopt;
    return it->second;
}

}  // namespace vorn::engine::voice
