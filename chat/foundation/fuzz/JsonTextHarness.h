#pragma once

// The SDK's plain JSON reader under arbitrary text: a failure has its code and reason, a value
// that was read writes a text that reads to the same text again, and the typed getters answer
// or raise only their own exception. Used by the fuzz target and, over the committed corpus,
// by an ordinary test.

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>

#include "chat/foundation/json/VJsonText.h"

namespace vorn::chat::fuzz {

// Every getter on every member of an object, and on the objects below it.
inline std::string ProbeGetters(const VJsonMap& map, int depth) {
    for (const auto& [key, value] : map) {
        try {
            VJsonTextUtil::OptInt(&map, key, 0);
        } catch (const VJsonException&) {
        }
        try {
            VJsonTextUtil::OptInt16(&map, key, 0);
        } catch (const VJsonException&) {
        }
        try {
            VJsonTextUtil::OptInt64(&map, key, 0);
        } catch (const VJsonException&) {
        }
        try {
            VJsonTextUtil::OptString(&map, key, "");
        } catch (const VJsonException&) {
        }
        try {
            if (const auto* inner = VJsonTextUtil::OptObj(&map, key); inner && depth < 8) {
                auto fault = ProbeGetters(*inner, depth + 1);
                if (!fault.empty()) return fault;
            }
        } catch (const VJsonException&) {
        }
    }
    return {};
}

// A negative zero is written "-0", which reads back as the integer 0: the one change a written
// text may see when it is read and written again.
inline std::string WithoutNegativeZeros(const std::string& json) {
    std::string out;
    bool inString = false;  // a "-0" inside a text is that text's, not a number
    for (size_t i = 0; i < json.size(); ++i) {
        if (inString || json[i] == '"') {
            out.push_back(json[i]);
            if (inString && json[i] == '\\' && i + 1 < json.size()) {
                out.push_back(json[++i]);  // an escaped character, a quotation mark included
            } else if (json[i] == '"') {
                inString = !inString;
            }
            continue;
        }
        const bool starts =
            i == 0 || json[i - 1] == '[' || json[i - 1] == ',' || json[i - 1] == ':';
        const bool ends =
            i + 2 >= json.size() || json[i + 2] == ',' || json[i + 2] == ']' || json[i + 2] == '}';
        if (json[i] == '-' && i + 1 < json.size() && json[i + 1] == '0' && starts && ends) continue;
        out.push_back(json[i]);
    }
    return out;
}

inline std::string RunJsonTextHarness(std::span<const uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    try {
        auto value = VJsonText::Read(text);
        const bool deserialized = VJsonText::Deserialize(text).has_value();
        if (!value) {
            if (value.code() != VJsonText::kReadFailed) return "failure code";
            if (value.message().empty()) return "failure without a reason";
            if (deserialized) return "Deserialize accepts what Read refuses";
            return {};
        }
        if (!deserialized) return "Deserialize refuses what Read accepts";
        const std::string written = VJsonText::Serialize(*value);
        auto again = VJsonText::Read(written);
        if (!again) return "the written text does not read back: " + again.message();
        const std::string rewritten = VJsonText::Serialize(*again);
        if (rewritten != WithoutNegativeZeros(written)) return "writing is not stable: " + written;
        if (const auto* map = value->GetMap()) return ProbeGetters(*map, 0);
        return {};
    } catch (const std::exception& e) {
        return std::string("threw: ") + e.what();
    }
}

}  // namespace vorn::chat::fuzz
