#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

namespace vorn::engine::codeload {

// Outcome of supplementing metadata; 0 is success. The names (MetadataErrorCodeName) are what
// the launcher logs.
enum class MetadataErrorCode : int {
    Ok = 0,
    ContentMismatch = 1,     // the bytes are not the manifest's (size or SHA-256)
    BadMagic = 2,            // not a supplement at all
    UnsupportedVersion = 3,  // a format version this loader does not read
    Truncated = 4,           // ends inside its header or an entry
    BadEntry = 5,            // an empty name, or one with a control character
    TrailingBytes = 6,       // bytes after the last entry
    ImageMismatch = 7,       // built for another host image (consistent mode only)
};
const char* MetadataErrorCodeName(MetadataErrorCode code);

// How strictly a supplement must fit the host: consistent mode wants the image it was made
// for to be the host's; superset mode accepts one made for a larger image (it may describe
// more than the host's own code holds).
enum class MetadataMode { Consistent, SuperSet };

// A metadata supplement, in our own format (all numbers big-endian):
//
//   "VMDS"                 4 bytes, the magic
//   version                u16, 1
//   image name length      u16, then that many bytes of UTF-8: the host image it describes
//   entry count            u32
//   entries                each a u16 length and that many bytes of UTF-8: the name of a
//                          generic shape the game's code needs at run time
//
// Names are not empty and hold no control character; nothing may follow the last entry.
struct MetadataSupplement {
    static constexpr char kMagic[4] = {'V', 'M', 'D', 'S'};
    static constexpr uint16_t kVersion = 1;

    std::string imageName;
    std::vector<std::string> entries;

    // A failure's code is a MetadataErrorCode.
    static Result<MetadataSupplement> Parse(std::string_view bytes);
    std::string Serialize() const;
};

}  // namespace vorn::engine::codeload
