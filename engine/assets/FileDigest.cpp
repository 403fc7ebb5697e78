/*
 * Computes size, SHA-256 and CRC-32 in a single pass over bytes handed in as pieces. Update feeds
 * all three, and the hex methods turn the state into text. Of and OfFile run the same steps over a
 * buffer or over a file read in 256 KiB chunks, so large files are not held in memory.
 */
#include "engine/assets/FileDigest.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace vorn::engine::assets {

// Owns the OpenSSL context and keeps its type out of the header. The flag records that the digest
// was finalised, which a context allows once per initialisation.
struct FileDigest::Sha {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool finished = false;
    Sha() {
        if (!ctx || EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) != 1)
            throw std::runtime_error("SHA-256 is not available");
    }
    ~Sha() { EVP_MD_CTX_free(ctx); }
};

FileDigest::FileDigest() : sha_(std::make_unique<Sha>()), crc_(crc32(0L, Z_NULL, 0)) {}
// Defaulted here, where Sha is complete, because unique_ptr needs the full type to delete it.
FileDigest::~FileDigest() = default;
FileDigest::FileDigest(FileDigest&&) noexcept = default;
FileDigest& FileDigest::operator=(FileDigest&&) noexcept = default;

void FileDigest::Update(const void* data, size_t size) {
    if (size == 0) return;
    EVP_DigestUpdate(sha_->ctx, data, size);
    // zlib takes lengths as uInt: feed large pieces in parts.
    auto* bytes = static_cast<const Bytef*>(data);
    size_t left = size;
    while (left > 0) {
        // A 2.5 GiB buffer goes in as pieces of 1, 1 and 0.5 GiB.
        const uInt piece = static_cast<uInt>(std::min<size_t>(left, 1u << 30));
        crc_ = crc32(crc_, bytes, piece);
        bytes += piece;
        left -= piece;
    }
    size_ += static_cast<int64_t>(size);
}

// Call it once and keep the text: on a later call length stays 0 and the result is empty.
std::string FileDigest::Sha256Hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!sha_->finished) {
        EVP_DigestFinal_ex(sha_->ctx, digest, &length);
        sha_->finished = true;
    }
    static const char* hex = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        text.push_back(hex[digest[i] >> 4]);
        text.push_back(hex[digest[i] & 0xF]);
    }
    return text;
}

std::string FileDigest::CrcHex() const {
    // Eight digits and the terminating NUL; zero padding turns 0x1A into "0000001a".
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(crc_));
    return text;
}

FileDigest::Summary FileDigest::Of(std::string_view bytes) {
    FileDigest digest;
    digest.Update(bytes.data(), bytes.size());
    return {digest.size(), digest.Sha256Hex(), digest.CrcHex()};
}

Result<FileDigest::Summary> FileDigest::OfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error{-1, "cannot open " + path};
    FileDigest digest;
    std::vector<char> chunk(256 * 1024);
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        // The last read is usually short and ends the loop, so gcount decides how much of the
        // chunk is new; the rest is left over from the read before.
        digest.Update(chunk.data(), static_cast<size_t>(in.gcount()));
    }
    if (in.bad()) return Error{-1, "cannot read " + path};
    return Summary{digest.size(), digest.Sha256Hex(), digest.CrcHex()};
}

}  // namespace vorn::engine::assets
