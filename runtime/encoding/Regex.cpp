// Wraps a compiled PCRE2 pattern for testing, capturing, listing and replacing over UTF-8 text.
// The constructor compiles once, and the const methods then run that code with match data of their
// own. A pattern that does not compile leaves code_ null, and each method checks this first and
// behaves as if nothing matched. The code unit width must be defined before pcre2.h is included,
// since it selects the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "runtime/encoding/Regex.h"

#include <pcre2.h>

#include <utility>

namespace vorn::runtime {
namespace {
pcre2_code* Code(void* p) {
    return static_cast<pcre2_code*>(p);
}

// Match results for one call, freed on every return path. Created from the pattern, so there is
// room for all its groups.
struct MatchData {
    pcre2_match_data* data;
    explicit MatchData(pcre2_code* code)
        : data(pcre2_match_data_create_from_pattern(code, nullptr)) {}
    ~MatchData() { pcre2_match_data_free(data); }
};

PCRE2_SPTR Ptr(std::string_view s) {
    return reinterpret_cast<PCRE2_SPTR>(s.data());
}
}  // namespace

// Does not throw on a bad pattern: error_ receives PCRE2's message and the byte offset where
// compiling stopped.
Regex::Regex(std::string_view pattern, unsigned options) {
    // Invalid UTF-8 in a subject is read as bytes that match nothing, rather than failing the
    // whole match: texts from peers and files are not always valid.
    uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    if (options & IgnoreCase) flags |= PCRE2_CASELESS;
    if (options & Multiline) flags |= PCRE2_MULTILINE;
    int err = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile(Ptr(pattern), pattern.size(), flags, &err, &offset, nullptr);
    if (!code_) {
        PCRE2_UCHAR buf[256];
        pcre2_get_error_message(err, buf, sizeof buf);
        error_ = std::string(reinterpret_cast<char*>(buf)) + " at " + std::to_string(offset);
    }
}

Regex::~Regex() {
    if (code_) pcre2_code_free(Code(code_));
}

// The source is left with a null code_, so its destructor frees nothing and it matches nothing
// from then on.
Regex::Regex(Regex&& o) noexcept
    : code_(std::exchange(o.code_, nullptr)), error_(std::move(o.error_)) {}

Regex& Regex::operator=(Regex&& o) noexcept {
    // Without this test, assigning an object to itself would free the code it goes on to keep.
    if (this != &o) {
        if (code_) pcre2_code_free(Code(code_));
        code_ = std::exchange(o.code_, nullptr);
        error_ = std::move(o.error_);
    }
    return *this;
}

bool Regex::IsMatch(std::string_view text) const {
    if (!code_) return false;
    MatchData md(Code(code_));
    return pcre2_match(Code(code_), Ptr(text), text.size(), 0, 0, md.data, nullptr) >= 0;
}

// Element 0 is the whole match, followed by one element per group of the pattern, so indexes stay
// fixed. For (a)|(b) on "b" the result is "b", "", "b".
std::optional<std::vector<std::string>> Regex::Match(std::string_view text) const {
    if (!code_) return std::nullopt;
    MatchData md(Code(code_));
    int rc = pcre2_match(Code(code_), Ptr(text), text.size(), 0, 0, md.data, nullptr);
    if (rc < 0) return std::nullopt;
    uint32_t groups = 0;
    pcre2_pattern_info(Code(code_), PCRE2_INFO_CAPTURECOUNT, &groups);
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.data);
    std::vector<std::string> out;
    for (uint32_t i = 0; i <= groups; ++i) {
        // rc is one more than the highest group that was set, so later groups are skipped by count
        // and earlier ones that took no part by PCRE2_UNSET. Both become empty strings.
        if (static_cast<int>(i) >= rc || ov[2 * i] == PCRE2_UNSET)
            out.emplace_back();
        else
            out.emplace_back(text.substr(ov[2 * i], ov[2 * i + 1] - ov[2 * i]));
    }
    return out;
}

// Lists whole matches only, left to right without overlap; groups are not returned.
std::vector<std::string> Regex::Matches(std::string_view text) const {
    std::vector<std::string> out;
    if (!code_) return out;
    MatchData md(Code(code_));
    PCRE2_SIZE start = 0;
    // The end position is included because an empty match can occur there: x* on "ab" gives three
    // empty strings.
    while (start <= text.size()) {
        int rc = pcre2_match(Code(code_), Ptr(text), text.size(), start, 0, md.data, nullptr);
        if (rc < 0) break;
        PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.data);
        out.emplace_back(text.substr(ov[0], ov[1] - ov[0]));
        if (ov[1] == ov[0]) {
            // Empty match: step over one whole UTF-8 character.
            start = ov[1] + 1;
            // Continuation bytes have the form 10xxxxxx. After an empty match before C3 A9, start
            // moves from 0 past A9 to 2, so the next search does not begin inside a character.
            while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
                ++start;
        } else {
            start = ov[1];
        }
    }
    return out;
}

// PCRE2 expands $1 or ${name} in the replacement, so a literal dollar sign is written $$. When
// substitution fails, as for a group the pattern lacks, the text comes back unchanged.
std::string Regex::Replace(std::string_view text, std::string_view replacement) const {
    if (!code_) return std::string(text);
    PCRE2_SIZE size = text.size() * 2 + replacement.size() + 64;
    for (;;) {
        std::string out(size, '\0');
        PCRE2_SIZE len = size;
        int rc = pcre2_substitute(Code(code_), Ptr(text), text.size(), 0,
                                  PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH,
                                  nullptr, nullptr, Ptr(replacement), replacement.size(),
                                  reinterpret_cast<PCRE2_UCHAR*>(out.data()), &len);
        if (rc == PCRE2_ERROR_NOMEMORY) {
            // The overflow flag makes PCRE2 report the length it needs, terminating zero included,
            // so the next turn has enough room.
            size = len;
            continue;
        }
        if (rc < 0) return std::string(text);
        // On success len leaves out the terminating zero.
        out.resize(len);
        return out;
    }
}

// Compiles the pattern on every call, so a Regex object is cheaper for repeated use. A bad pattern
// gives false.
bool Regex::IsMatch(std::string_view text, std::string_view pattern, unsigned options) {
    return Regex(pattern, options).IsMatch(text);
}

}  // namespace vorn::runtime
