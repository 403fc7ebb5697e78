#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace vorn::chat {

// One frame cut from the receive stream: a plain value.
struct VImSocketData {
    int32_t Seq = 0;
    // The frame's op field: the reply or push code.
    int32_t Rep = 0;
    int16_t Version = 0;
    // The body, inflated when the frame flagged it as gzip; absent for an empty body.
    std::optional<std::vector<uint8_t>> Data;
    // The body's length as it stood in the frame, before inflating.
    int32_t DataLength = 0;

    void Clear() { *this = VImSocketData{}; }
};

}  // namespace vorn::chat
