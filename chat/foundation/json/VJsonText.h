#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "chat/foundation/json/VJsonValue.h"
#include "engine/core/Result.h"

namespace vorn::chat {

// Plain JSON text to a graph of maps, lists and scalars and back, with the chat SDK's own
// number rules: an integer reads as 32-bit where it fits (else 64-bit), a number with a dot
// as a floating value. Stateless apart from the UnicodeStr switch; any thread.
class VJsonText {
public:
    // Nesting deeper than this fails the read instead of exhausting the stack.
    static constexpr int kMaxDepth = 512;

    // The code of a failed Read.
    static constexpr int kReadFailed = 1;

    // The value of the first JSON value in the text; what follows it is ignored. Malformed
    // objects and arrays read as null. A failure (kReadFailed with the reason) for the empty
    // text, for a text that ends where a token is due without white space before the end,
    // for a \u escape that is not four hexadecimal digits, and for nesting past kMaxDepth.
    // A null text (a view without data) reads as null.
    static Result<VJsonValue> Read(std::string_view json);
    // Read in the game's shape: nothing, with the reason in *error, for a failure.
    static std::optional<VJsonValue> Deserialize(std::string_view json,
                                                 std::string* error = nullptr);
    // Compact JSON text.
    static std::string Serialize(const VJsonValue& value);

    // True: every character outside 32..126 is written as \uXXXX. False (default): only the
    // quotation mark, the backslash and control characters are escaped. Meant to be set once.
    static bool UnicodeStr() { return s_unicodeStr.load(std::memory_order_relaxed); }
    static void SetUnicodeStr(bool on) { s_unicodeStr.store(on, std::memory_order_relaxed); }

private:
    static std::atomic<bool> s_unicodeStr;
};

// Typed getters over a parsed object with defaults. Every getter answers its default for a
// null map, an empty key or an absent key; a value that cannot be converted raises
// VJsonException.
class VJsonTextUtil {
public:
    static const VJsonMap* OptObj(const VJsonMap* o, std::string_view key);
    // Numbers round to the nearest integer (halves to even), texts parse as decimal
    // integers, booleans give 1 or 0, null gives 0.
    static int32_t OptInt(const VJsonMap* o, std::string_view key, int32_t def);
    static int16_t OptInt16(const VJsonMap* o, std::string_view key, int16_t def);
    static int64_t OptInt64(const VJsonMap* o, std::string_view key, int64_t def);
    static int64_t OptLong(const VJsonMap* o, std::string_view key, int64_t def) {
        return OptInt64(o, key, def);
    }
    // The value's text form: null gives "", numbers their plain form, booleans True/False.
    static std::string OptString(const VJsonMap* o, std::string_view key, const std::string& def);
    // The stored text unchanged.
    static std::string OptString(const std::map<std::string, std::string>* o, std::string_view key,
                                 const std::string& def);
    static std::string OptString(const std::unordered_map<std::string, std::string>* o,
                                 std::string_view key, const std::string& def);

    // The text form used by OptString.
    static std::string TextOf(const VJsonValue& value);
};

}  // namespace vorn::chat
