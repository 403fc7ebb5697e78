/*
 * Converts between bytes and hex text for tests. FromHex reads back what ToHex writes and throws
 * on a bad digit or an odd count.
 */
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorn::chat::test {

// "0A 02 70 31" -> bytes; blanks are ignored.
inline std::string FromHex(std::string_view hex) {
    std::string bytes;
    // Minus one means no first digit is waiting; zero cannot mark that, being a digit itself.
    int high = -1;
    for (char c : hex) {
        int nibble;
        if (c >= '0' && c <= '9') {
            nibble = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            nibble = c - 'A' + 10;
        } else if (c >= 'a' && c <= 'f') {
            nibble = c - 'a' + 10;
        } else if (c == ' ') {
            continue;
        } else {
            throw std::invalid_argument("bad hex digit");
        }
        if (high < 0) {
            high = nibble;
        } else {
            // The digits 7 and 0 give 7 << 4 | 0, the byte 0x70.
            bytes.push_back(static_cast<char>(high << 4 | nibble));
            high = -1;
        }
    }
    if (high >= 0) {
        throw std::invalid_argument("odd hex length");
    }
    return bytes;
}

inline std::string ToHex(std::string_view bytes) {
    std::string hex;
    // Fits a blank, two digits and the closing zero.
    char buffer[4];
    for (unsigned char b : bytes) {
        std::snprintf(buffer, sizeof buffer, hex.empty() ? "%02X" : " %02X", b);
        hex += buffer;
    }
    return hex;
}

}  // namespace vorn::chat::test
