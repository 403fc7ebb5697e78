/*
 * Encodes code points as UTF-8 and decodes them strictly. One private reader judges a sequence;
 * Decode and InvalidLength pass on its result, and the functions over whole texts walk by Decode.
 * CodePoints and Sanitize step one byte past malformed input, so the cut-off F0 9F 98 gives three
 * U+FFFD, not one.
 */
#include "runtime/encoding/Utf8.h"

#include "runtime/encoding/Utf16.h"

namespace vorn::runtime {

namespace {

struct Sequence {
    size_t length;  // the whole sequence, or the bytes before the first that cannot continue it
    bool valid;
    char32_t cp;
};

// The sequence at s[pos] (pos inside s). The second byte's range keeps out overlong forms,
// surrogates and values past U+10FFFF.
Sequence ReadSequence(std::string_view s, size_t pos) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[pos + k]); };
    const unsigned char lead = b(0);
    if (lead < 0x80) return {1, true, lead};
    size_t need;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2, cp = lead & 0x0F;
        // E0 9F BF would be U+07FF, which fits in two bytes; ED A0 80 would be U+D800.
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3, cp = lead & 0x07;
        // F0 8F BF BF would be U+FFFF, which fits in three bytes; F4 90 80 80 would be U+110000.
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        // 80 to BF can only continue a sequence, C0 and C1 could only write values below U+0080,
        // and F5 to FF would pass U+10FFFF.
        return {1, false, 0};
    }
    for (size_t k = 1; k <= need; ++k) {
        const unsigned char lower = k == 1 ? lo : 0x80, upper = k == 1 ? hi : 0xBF;
        // The end of the text fails like a wrong byte. E2 82 41 fails at k = 2, so the length is 2
        // and 41 is left to start its own sequence.
        if (pos + k >= s.size() || b(k) < lower || b(k) > upper) return {k, false, 0};
        cp = cp << 6 | (b(k) & 0x3F);
    }
    return {need + 1, true, cp};
}

}  // namespace

void Utf8::Append(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || Utf16::IsSurrogate(cp)) cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

size_t Utf8::Decode(std::string_view s, size_t pos, char32_t& cp) {
    if (pos >= s.size()) return 0;
    const Sequence seq = ReadSequence(s, pos);
    if (!seq.valid) return 0;
    cp = seq.cp;
    return seq.length;
}

size_t Utf8::InvalidLength(std::string_view s, size_t pos) {
    // For a valid sequence this is its full length, so a result above 0 does not mean the bytes
    // are malformed.
    return pos < s.size() ? ReadSequence(s, pos).length : 0;
}

std::vector<char32_t> Utf8::CodePoints(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        // Decode leaves cp untouched on failure, so this starting value is what a malformed byte
        // yields.
        char32_t cp = kReplacement;
        const size_t n = Decode(s, i, cp);
        out.push_back(cp);
        i += n ? n : 1;
    }
    return out;
}

bool Utf8::IsValid(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        char32_t cp;
        const size_t n = Decode(s, i, cp);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string Utf8::Sanitize(std::string_view s) {
    if (IsValid(s)) return std::string(s);
    std::string out;
    out.reserve(s.size() + 8);
    for (size_t i = 0; i < s.size();) {
        char32_t cp;
        const size_t n = Decode(s, i, cp);
        if (n == 0) {
            Append(out, kReplacement);
            ++i;
        } else {
            out.append(s.data() + i, n);
            i += n;
        }
    }
    return out;
}

}  // namespace vorn::runtime
