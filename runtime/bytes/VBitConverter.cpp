/*
 * Converts numbers to and from big-endian bytes, and text between UTF-8 and UTF-16. Signed
 * integers and floating-point values pass through an unsigned type of the same width, so one
 * template per direction does the byte work. Text is decoded to code points or UTF-16 units first
 * and then written in the target encoding. Nothing is shared between calls.
 */
#include "runtime/bytes/VBitConverter.h"

#include <bit>
#include <stdexcept>

#include "runtime/encoding/Utf16.h"
#include "runtime/encoding/Utf8.h"

namespace vorn::runtime {

namespace {

template <class U>
std::vector<uint8_t> BigEndian(U value) {
    // Shifting makes the result independent of the host's byte order: 0x1234 puts 0x34 in the last
    // place, then 0x12 before it.
    std::vector<uint8_t> bytes(sizeof(U));
    for (size_t i = 0; i < sizeof(U); ++i)
        bytes[sizeof(U) - 1 - i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
    return bytes;
}

// The value of the last sizeof(U) bytes, most significant first.
template <class U>
U ReadBigEndian(std::span<const uint8_t> bytes, const char* what) {
    if (bytes.size() < sizeof(U))
        throw std::invalid_argument(std::string(what) + ": too few bytes");
    // Leading extra bytes are ignored: {0x07, 0x01, 0x02} read as 16 bits gives 0x0102.
    auto tail = bytes.last(sizeof(U));
    uint64_t value = 0;
    for (uint8_t b : tail) value = value << 8 | b;
    return static_cast<U>(value);
}

constexpr char32_t kReplacement = Utf8::kReplacement;

// Calls emit for every code point; each maximal invalid subsequence gives one U+FFFD.
template <class Emit>
void DecodeUtf8(std::span<const uint8_t> bytes, Emit&& emit) {
    const std::string_view s(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (size_t i = 0; i < s.size();) {
        char32_t cp = kReplacement;
        // A length of 0 marks malformed input. InvalidLength then says how far to skip; it has to
        // be at least 1 here, or the loop would not end.
        const size_t n = Utf8::Decode(s, i, cp);
        emit(cp);
        i += n ? n : Utf8::InvalidLength(s, i);
    }
}

}  // namespace

std::vector<uint8_t> VBitConverter::GetBytes(bool value) {
    return {static_cast<uint8_t>(value ? 1 : 0)};
}
std::vector<uint8_t> VBitConverter::GetBytes(char16_t value) {
    return BigEndian<uint16_t>(value);
}
// The cast keeps the two's complement bits: -2 becomes 0xFFFE and is stored as FF FE; ToShort
// casts back to -2.
std::vector<uint8_t> VBitConverter::GetBytes(int16_t value) {
    return BigEndian(static_cast<uint16_t>(value));
}
std::vector<uint8_t> VBitConverter::GetBytes(uint16_t value) {
    return BigEndian(value);
}
std::vector<uint8_t> VBitConverter::GetBytes(int32_t value) {
    return BigEndian(static_cast<uint32_t>(value));
}
std::vector<uint8_t> VBitConverter::GetBytes(uint32_t value) {
    return BigEndian(value);
}
std::vector<uint8_t> VBitConverter::GetBytes(int64_t value) {
    return BigEndian(static_cast<uint64_t>(value));
}
std::vector<uint8_t> VBitConverter::GetBytes(uint64_t value) {
    return BigEndian(value);
}
// Stores the bit pattern, not a rounded number: 1.0f is 0x3F800000, so the bytes are 3F 80 00 00.
std::vector<uint8_t> VBitConverter::GetBytes(float value) {
    return BigEndian(std::bit_cast<uint32_t>(value));
}
std::vector<uint8_t> VBitConverter::GetBytes(double value) {
    return BigEndian(std::bit_cast<uint64_t>(value));
}

// Only the last byte counts: {1, 0} is false.
bool VBitConverter::ToBool(std::span<const uint8_t> bytes) {
    return ReadBigEndian<uint8_t>(bytes, "ToBool") != 0;
}
char16_t VBitConverter::ToChar(std::span<const uint8_t> bytes) {
    return static_cast<char16_t>(ReadBigEndian<uint16_t>(bytes, "ToChar"));
}
int16_t VBitConverter::ToShort(std::span<const uint8_t> bytes) {
    return static_cast<int16_t>(ReadBigEndian<uint16_t>(bytes, "ToShort"));
}
uint16_t VBitConverter::ToUShort(std::span<const uint8_t> bytes) {
    return ReadBigEndian<uint16_t>(bytes, "ToUShort");
}
int32_t VBitConverter::ToInt(std::span<const uint8_t> bytes) {
    return static_cast<int32_t>(ReadBigEndian<uint32_t>(bytes, "ToInt"));
}
uint32_t VBitConverter::ToUInt(std::span<const uint8_t> bytes) {
    return ReadBigEndian<uint32_t>(bytes, "ToUInt");
}
int64_t VBitConverter::ToLong(std::span<const uint8_t> bytes) {
    return static_cast<int64_t>(ReadBigEndian<uint64_t>(bytes, "ToLong"));
}
uint64_t VBitConverter::ToULong(std::span<const uint8_t> bytes) {
    return ReadBigEndian<uint64_t>(bytes, "ToULong");
}
double VBitConverter::ToDouble(std::span<const uint8_t> bytes) {
    return std::bit_cast<double>(ReadBigEndian<uint64_t>(bytes, "ToDouble"));
}

// The text is not checked, so malformed UTF-8 goes through unchanged; ToUTF8String is where it
// gets replaced.
std::vector<uint8_t> VBitConverter::GetUTF8StrBytes(std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::string VBitConverter::ToUTF8String(std::span<const uint8_t> bytes) {
    std::string text;
    // Only a first guess: U+FFFD takes 3 bytes in UTF-8, so replacing a single bad byte makes the
    // text longer.
    text.reserve(bytes.size());
    DecodeUtf8(bytes, [&](char32_t cp) { Utf8::Append(text, cp); });
    return text;
}

std::vector<uint8_t> VBitConverter::GetUnicodeStrBytes(std::string_view text) {
    std::vector<uint8_t> bytes;
    // Enough for any input: ASCII doubles from 1 byte to 2, and a 4-byte sequence becomes two
    // units, again 4 bytes.
    bytes.reserve(text.size() * 2);
    // Low byte first, the opposite of the number methods: 'A' (0x0041) is written as 41 00.
    auto unit = [&](uint16_t u) {
        bytes.push_back(static_cast<uint8_t>(u));
        bytes.push_back(static_cast<uint8_t>(u >> 8));
    };
    DecodeUtf8({reinterpret_cast<const uint8_t*>(text.data()), text.size()},
               [&](char32_t cp) { Utf16::ForEachUnit(cp, unit); });
    return bytes;
}

std::string VBitConverter::ToUnicodeString(std::span<const uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size());
    // An odd last byte is left out of the units and handled after them: {0x41, 0x00, 0x42} gives
    // "A" followed by U+FFFD.
    const size_t units = bytes.size() / 2;
    auto at = [&](size_t i) { return static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8); };
    Utf16::AppendAsUtf8(text, units, at);
    if (bytes.size() % 2 != 0) Utf8::Append(text, kReplacement);
    return text;
}

}  // namespace vorn::runtime
