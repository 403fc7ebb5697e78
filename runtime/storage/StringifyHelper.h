#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "runtime/encoding/OrderedJson.h"

namespace vorn::runtime {

// JSON text of records and back, in the store's exact form. Records map to JSON through
// nlohmann's to_json/from_json with their declared field order (Json keeps the order of an
// object's members and finds them through an index).
//
// Writing: compact; integers as integers; floating-point numbers in the shortest round-trip
// invariant form with ".0" added when it has neither a point nor an exponent (a value that
// is not finite is written as null); texts with \" \\ \b \t \n \f \r and \uXXXX (upper-case
// hex, UTF-16 units) for everything outside printable ASCII; nesting deeper than 100 levels
// is refused. Reading: comments and single-quoted texts are accepted; a number with a point
// or an exponent is a double, others the smallest of int32, int64 and uint64 that holds them.
class StringifyHelper {
public:
    using Json = OrderedJson;

    class JsonException : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    static constexpr int kMaxDepth = 100;

    // Throws JsonException when nesting is too deep.
    static std::optional<std::string> JSONSerialization(const Json& value);
    template <class T>
    static std::optional<std::string> JSONSerialization(const T& obj) {
        return JSONSerialization(ToJson(obj));
    }
    // A record's JSON through its to_json for Json or for nlohmann::ordered_json (declared
    // member order), or else through one for nlohmann::json (objects sorted by member name).
    template <class T>
    static Json ToJson(const T& obj) {
        if constexpr (std::is_constructible_v<Json, const T&>)
            return Json(obj);
        else if constexpr (std::is_constructible_v<nlohmann::ordered_json, const T&>)
            return Json::parse(nlohmann::ordered_json(obj).dump());
        else
            return Json::parse(nlohmann::json(obj).dump());
    }

    // Throws JsonException for text that is not JSON (or larger than the cap).
    static Json Parse(std::string_view text);
    // Also lets the mapping's own errors (nlohmann::json::exception) reach the caller.
    template <class T>
    static std::optional<T> JSONDeserialization(std::string_view text) {
        Json j = Parse(text);
        if constexpr (requires { j.get<T>(); })
            return j.get<T>();
        else if constexpr (requires { nlohmann::ordered_json().get<T>(); })
            return nlohmann::ordered_json::parse(j.dump()).get<T>();
        else
            return nlohmann::json::parse(j.dump()).get<T>();
    }

    // Texts longer than this are refused when read (default 16 MiB).
    static void SetMaxTextBytes(size_t bytes);
    static size_t MaxTextBytes();

    static void TraceError(std::string_view text);
};

}  // namespace vorn::runtime
