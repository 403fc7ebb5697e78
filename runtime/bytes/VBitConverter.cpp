#include "runtime/bytes/VBitConverter.h"

#include <bit>
#include <stdexcept>

#include "runtime/encoding/Utf8.h"

namespace vorn::runtime {

namespace {

template <class U>
std::vector<uint8_t> BigEndian(U value) {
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
    auto tail = bytes.last(sizeof(U));
    uint64_t value = 0;
    for (uint8_t b : tail) value = value << 8 | b;
    return static_cast<U>(value);
}

constexpr char32_t kReplacement = 0xFFFD;

// Calls emit for every code point; each maximal invalid subsequence gives one U+FFFD.
template <class Emit>
void DecodeUtf8(std::span<const uint8_t> s, Emit&& emit) {
    size_t i = 0;
    while (i < s.size()) {
        const uint8_t lead = s[i];
        if (lead < 0x80) {
            emit(lead);
            ++i;
            continue;
        }
        int need;
        char32_t cp;
        uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            need = 1, cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            need = 2, cp = lead & 0x0F;
            if (lead == 0xE0) lo = 0xA0;
            if (lead == 0xED) hi = 0x9F;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            need = 3, cp = lead & 0x07;
            if (lead == 0xF0) lo = 0x90;
            if (lead == 0xF4) hi = 0x8F;
        } else {
            emit(kReplacement);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < need; ++k, ++j) {
            const uint8_t lower = k == 0 ? lo : 0x80, upper = k == 0 ? hi : 0xBF;
            if (j >= s.size() || s[j] < lower || s[j] > upper) {
                ok = false;
                break;
            }
            cp = cp << 6 | (s[j] & 0x3F);
        }
        emit(ok ? cp : kReplacement);
        i = j;  // a bad byte starts the next sequence
    }
}

}  // namespace

std::vector<uint8_t> VBitConverter::GetBytes(bool value) {
    return {static_cast<uint8_t>(value ? 1 : 0)};
}
std::vector<uint8_t> VBitConverter::GetBytes(char16_t value) {
    return BigEndian<uint16_t>(value);
}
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
std::vector<uint8_t> VBitConverter::GetBytes(float value) {
    return BigEndian(std::bit_cast<uint32_t>(value));
}
std::vector<uint8_t> VBitConverter::GetBytes(double value) {
    return BigEndian(std::bit_cast<uint64_t>(value));
}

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

std::vector<uint8_t> VBitConverter::GetUTF8StrBytes(std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::string VBitConverter::ToUTF8String(std::span<const uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size());
    DecodeUtf8(bytes, [&](char32_t cp) { Utf8::Append(text, cp); });
    return text;
}

std::vector<uint8_t> VBitConverter::GetUnicodeStrBytes(std::string_view text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    auto unit = [&](uint16_t u) {
        bytes.push_back(static_cast<uint8_t>(u));
        bytes.push_back(static_cast<uint8_t>(u >> 8));
    };
    DecodeUtf8({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, [&](char32_t cp) {
        if (cp < 0x10000) {
            unit(static_cast<uint16_t>(cp));
        } else {
            cp -= 0x10000;
            unit(static_cast<uint16_t>(0xD800 | cp >> 10));
            unit(static_cast<uint16_t>(0xDC00 | (cp & 0x3FF)));
        }
    });
    return bytes;
}

std::string VBitConverter::ToUnicodeString(std::span<const uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size());
    const size_t units = bytes.size() / 2;
    auto at = [&](size_t i) { return static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8); };
    for (size_t i = 0; i < units; ++i) {
        const uint16_t u = at(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && at(i + 1) >= 0xDC00 &&
            at(i + 1) <= 0xDFFF) {
            Utf8::Append(text, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (at(i + 1) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            Utf8::Append(text, kReplacement);
        } else {
            Utf8::Append(text, u);
        }
    }
    if (bytes.size() % 2 != 0) Utf8::Append(text, kReplacement);
    return text;
}

}  // namespace vorn::runtime
