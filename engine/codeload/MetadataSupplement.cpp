/*
 * Turns the bytes of a metadata supplement into an image name and a list of entry names, and back.
 * Parse checks the magic, then walks the rest once from front to back through a Reader that holds
 * the position; the first problem ends it with a MetadataErrorCode carried as the Error's integer
 * code. Serialize writes the same fields in the same order, so a change of layout has to be made
 * in both.
 */
#include "engine/codeload/MetadataSupplement.h"

#include <cstring>

namespace vorn::engine::codeload {

const char* MetadataErrorCodeName(MetadataErrorCode code) {
    switch (code) {
        case MetadataErrorCode::Ok:
            return "Ok";
        case MetadataErrorCode::ContentMismatch:
            return "ContentMismatch";
        case MetadataErrorCode::BadMagic:
            return "BadMagic";
        case MetadataErrorCode::UnsupportedVersion:
            return "UnsupportedVersion";
        case MetadataErrorCode::Truncated:
            return "Truncated";
        case MetadataErrorCode::BadEntry:
            return "BadEntry";
        case MetadataErrorCode::TrailingBytes:
            return "TrailingBytes";
        case MetadataErrorCode::ImageMismatch:
            return "ImageMismatch";
    }
    return "Unknown";
}

namespace {

Error Fail(MetadataErrorCode code, std::string message) {
    return Error{static_cast<int>(code), std::move(message)};
}

// Reads big-endian numbers and length-prefixed names, never past the end.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool Number(size_t width, uint32_t& out) {
        // pos_ never passes the size, so the subtraction cannot wrap. On failure neither pos_ nor
        // out changes.
        if (bytes_.size() - pos_ < width) return false;
        out = 0;
        // The bytes 01 02 give 1, then (1 << 8) | 2 = 258. The cast keeps a byte of 0x80 or more
        // from being sign-extended over the higher bits.
        for (size_t i = 0; i < width; ++i)
            out = (out << 8) | static_cast<unsigned char>(bytes_[pos_ + i]);
        pos_ += width;
        return true;
    }
    bool Name(std::string& out) {
        uint32_t length = 0;
        // When the length is read but its bytes are not all there, the position stays just after
        // the length. Parse gives up at the first failure, so nothing reads on from that point.
        if (!Number(2, length) || bytes_.size() - pos_ < length) return false;
        out.assign(bytes_.substr(pos_, length));
        pos_ += length;
        return true;
    }
    size_t left() const { return bytes_.size() - pos_; }

private:
    std::string_view bytes_;
    size_t pos_ = 0;
};

bool IsCleanName(std::string_view name) {
    if (name.empty()) return false;
    // Bytes are compared as unsigned, so those from 0x80 up, which UTF-8 uses for non-ASCII
    // characters, pass.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

void PutNumber(std::string& out, uint32_t value, size_t width) {
    // The counter is unsigned, so it is tested before it is decremented: for width 2 the body sees
    // 1, then 0, and 258 goes out as 01 02.
    for (size_t i = width; i-- > 0;) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

Result<MetadataSupplement> MetadataSupplement::Parse(std::string_view bytes) {
    // The size is tested first so that memcmp never reads past a short input.
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return Fail(MetadataErrorCode::BadMagic, "not a metadata supplement");
    Reader reader(bytes.substr(sizeof kMagic));
    uint32_t version = 0;
    if (!reader.Number(2, version)) return Fail(MetadataErrorCode::Truncated, "no version");
    if (version != kVersion)
        return Fail(MetadataErrorCode::UnsupportedVersion,
                    "format version " + std::to_string(version) + " is not read here");
    MetadataSupplement supplement;
    uint32_t count = 0;
    if (!reader.Name(supplement.imageName) || !reader.Number(4, count))
        return Fail(MetadataErrorCode::Truncated, "the header is cut short");
    if (!IsCleanName(supplement.imageName))
        return Fail(MetadataErrorCode::BadEntry, "the image name is empty or not clean");
    // Every entry takes at least its two length bytes: a count beyond that is a cut file,
    // found before anything is reserved for it.
    if (count > reader.left() / 2)
        return Fail(MetadataErrorCode::Truncated, "fewer bytes than entries");
    supplement.entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        std::string name;
        if (!reader.Name(name))
            return Fail(MetadataErrorCode::Truncated,
                        "entry " + std::to_string(i) + " is cut short");
        if (!IsCleanName(name))
            return Fail(MetadataErrorCode::BadEntry,
                        "entry " + std::to_string(i) + " is empty or holds a control character");
        supplement.entries.push_back(std::move(name));
    }
    if (reader.left() != 0)
        return Fail(MetadataErrorCode::TrailingBytes,
                    std::to_string(reader.left()) + " bytes after the last entry");
    return supplement;
}

std::string MetadataSupplement::Serialize() const {
    // The length is passed because kMagic has no terminating zero.
    std::string out(kMagic, sizeof kMagic);
    PutNumber(out, kVersion, 2);
    PutNumber(out, static_cast<uint32_t>(imageName.size()), 2);
    out += imageName;
    PutNumber(out, static_cast<uint32_t>(entries.size()), 4);
    for (const auto& entry : entries) {
        PutNumber(out, static_cast<uint32_t>(entry.size()), 2);
        out += entry;
    }
    return out;
}

}  // namespace vorn::engine::codeload
