/*
 * Judges by length and character class alone whether a text fits one particular use. The checks
 * keep no state, touch no file and never repair a text: the answer is only yes or no, so the
 * caller has to refuse the text and word the error.
 */
#include "engine/assets/ContentNames.h"

namespace vorn::engine::assets {
namespace {

bool IsLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}
bool IsAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool AllLowerHex(std::string_view text, size_t length) {
    if (text.size() != length) return false;
    for (char c : text)
        if (!IsLowerHex(c)) return false;
    return true;
}

}  // namespace

bool ContentNames::IsSafeName(std::string_view name) {
    if (name.empty() || name.size() > 200 || name == ".") return false;
    // Two dots in a row are refused anywhere, so "a..b" fails as ".." does, while "a.b" passes.
    if (name.find("..") != std::string_view::npos) return false;
    // The unsigned type matters: as negative chars, UTF-8 bytes from 0x80 up would count as below
    // 0x20 and be refused.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == '|') return false;
    return true;
}

bool ContentNames::IsHexId(std::string_view id) {
    return AllLowerHex(id, 64);
}

bool ContentNames::IsCrcText(std::string_view crc) {
    return AllLowerHex(crc, 8);
}

bool ContentNames::IsPlainToken(std::string_view token) {
    if (token.empty() || token.size() > 64) return false;
    for (char c : token)
        if (!IsAlnum(c) && c != '.' && c != '_' && c != '-') return false;
    return true;
}

bool ContentNames::IsExtension(std::string_view extension) {
    if (extension.empty()) return true;
    if (extension.size() < 2 || extension.size() > 17 || extension[0] != '.') return false;
    for (char c : extension.substr(1))
        if (!IsAlnum(c)) return false;
    return true;
}

bool ContentNames::IsListField(std::string_view field) {
    return field.find_first_of("|\r\n") == std::string_view::npos;
}

}  // namespace vorn::engine::assets
