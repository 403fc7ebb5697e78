/*
 * Builds one output line by appending fields to an event name, with each value passed through
 * Value. Value returns plain text unchanged and otherwise walks the bytes inside quotes, asking
 * Utf8Length whether a byte of 0x80 or more starts a character to copy whole or has to be escaped.
 * Event names and keys are appended without escaping, so callers must pass names that hold no
 * spaces, '=' or control characters.
 */
#include "tools/chatclient/ChatEventLine.h"

#include <cstdio>

namespace vorn::tools {
namespace {

bool Plain(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == ':' || c == '@' || c == '/' || c == '-';
}

void AppendHex(std::string& out, const char* form, unsigned value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, form, value);
    out += buffer;
}

// The length of the well-formed UTF-8 sequence at text[at] (shortest form, no surrogates,
// at most U+10FFFF), or 0.
size_t Utf8Length(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    size_t length = 0;
    // Only the second byte's range depends on the lead. E0 80 80 would be an overlong form, so E0
    // needs at least A0 after it; ED A0 80 would be the surrogate U+D800, so ED allows at most 9F.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Checked before the later bytes are read, so a sequence cut off by the end of the text is
    // never read past it.
    if (at + length > text.size()) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

}  // namespace

std::string ChatEventLine::Value(std::string_view text) {
    // Empty text starts as not plain, so it comes out as "" and the field still shows a value.
    bool plain = !text.empty();
    for (unsigned char c : text) plain = plain && Plain(c);
    if (plain) return std::string(text);
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                default:
                    if (c < 0x20 || c == 0x7F)
                        AppendHex(out, "\\x%02x", c);
                    else
                        out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        const size_t length = Utf8Length(text, i);
        // Only the one bad byte is consumed, so the scan picks up again at the next: E2 followed
        // by 'A' gives \xe2 and then A.
        if (length == 0) {
            AppendHex(out, "\\x%02x", c);
            ++i;
        } else if (c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            // U+0080 to U+009F: the C1 controls (CSI among them).
            AppendHex(out, "\\u%04x", static_cast<unsigned char>(text[i + 1]));
            i += 2;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    out += '"';
    return out;
}

ChatEventLine& ChatEventLine::Field(std::string_view key, std::string_view value) {
    line_ += ' ';
    line_ += key;
    line_ += '=';
    line_ += Value(value);
    return *this;
}

ChatEventLine& ChatEventLine::Field(std::string_view key, long long value) {
    // Digits and '-' are all plain, so a number is never quoted.
    return Field(key, std::to_string(value));
}

}  // namespace vorn::tools
