#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vorn::chat {

// How socket bodies appear in log and console lines: never the socket login's (op 7, its
// reply op 8), which carries the token; secret JSON values masked; every dump cut to a
// bounded length with the number of bytes left out.
class SocketBodyText {
public:
    static constexpr size_t kMaxDumpBytes = 512;

    // True for the ops whose bodies no line may print.
    static bool IsWithheld(int32_t op);
    // Upper-case hexadecimal of the body.
    static std::string Hex(int32_t op, std::span<const uint8_t> body);
    // The body as UTF-8 text, secrets masked.
    static std::string Text(int32_t op, std::span<const uint8_t> body);
    // A JSON (or any) text, secrets masked.
    static std::string Json(int32_t op, std::string_view text);
};

}  // namespace vorn::chat
