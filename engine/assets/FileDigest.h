#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace vorn::engine::assets {

// What the manifest states of a file's bytes: its size, SHA-256 (64 lower-case hex digits) and
// CRC-32 (8 lower-case hex digits, the zlib/IEEE polynomial). Fed in pieces as bytes arrive,
// so a download is checked without reading it back. One object per thread.
class FileDigest {
public:
    FileDigest();
    ~FileDigest();
    FileDigest(FileDigest&&) noexcept;
    FileDigest& operator=(FileDigest&&) noexcept;

    void Update(const void* data, size_t size);
    int64_t size() const { return size_; }
    // Ends the digest; Update is not used afterwards.
    std::string Sha256Hex();
    std::string CrcHex() const;

    struct Summary {
        int64_t size = 0;
        std::string sha256;
        std::string crc;
    };
    static Summary Of(std::string_view bytes);
    static Result<Summary> OfFile(const std::string& path);

private:
    struct Sha;
    std::unique_ptr<Sha> sha_;
    uint32_t crc_ = 0;
    int64_t size_ = 0;
};

}  // namespace vorn::engine::assets
