#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "runtime/collections/KeyPositions.h"

namespace vorn::chat {

class VJsonValue;

// Raised by typed reads that meet a value of the wrong kind or out of range.
class VJsonException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using VJsonList = std::vector<VJsonValue>;

// An object: keys keep the order of their first appearance; setting a key again replaces
// its value in place. Lookups scan a small object and use an index of positions in a large
// one, so reading an object costs time in proportion to its size.
class VJsonMap {
public:
    using Item = std::pair<std::string, VJsonValue>;
    using const_iterator = std::vector<Item>::const_iterator;

    // Defined below VJsonValue: the items' members need its complete type.
    size_t size() const;
    bool empty() const;
    const_iterator begin() const;
    const_iterator end() const;

    const VJsonValue* Find(std::string_view key) const;
    VJsonValue* Find(std::string_view key);
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    void Set(std::string key, VJsonValue value);
    // The value under the key, made null first when absent.
    VJsonValue& operator[](std::string_view key);
    bool Erase(std::string_view key);
    void Reserve(size_t n);

    bool operator==(const VJsonMap& other) const;

private:
    std::vector<Item> items_;
    runtime::KeyPositions positions_;
};

// One value of a plain JSON graph. Integers keep their width (32-bit where they fit, else
// 64-bit); numbers read with a dot keep double precision and read as float on request.
class VJsonValue {
public:
    enum class Kind { Null, Bool, Int32, Int64, UInt64, Float, Double, String, List, Map };

    VJsonValue() = default;
    VJsonValue(std::nullptr_t) {}
    VJsonValue(bool b) : v_(b) {}
    // A single character is text, as the writer treats it.
    VJsonValue(char c) : v_(std::string(1, c)) {}
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    VJsonValue(T n) {
        if constexpr (std::is_signed_v<T> && sizeof(T) <= 4) {
            v_ = static_cast<int32_t>(n);
        } else if constexpr (std::is_signed_v<T> || sizeof(T) < 8) {
            v_ = static_cast<int64_t>(n);
        } else {
            v_ = static_cast<uint64_t>(n);
        }
    }
    VJsonValue(float f) : v_(f) {}
    VJsonValue(double d) : v_(d) {}
    // A null pointer is the null value.
    VJsonValue(const char* s) {
        if (s) v_ = std::string(s);
    }
    VJsonValue(std::string s) : v_(std::move(s)) {}
    VJsonValue(std::string_view s) : v_(std::string(s)) {}
    VJsonValue(VJsonList list) : v_(std::move(list)) {}
    VJsonValue(VJsonMap map) : v_(std::move(map)) {}
    // Enumeration values are written as their text form: the member name where the
    // enumeration offers ToString, else the number.
    template <class E>
        requires std::is_enum_v<E>
    VJsonValue(E e) {
        if constexpr (requires { ToString(e); }) {
            v_ = std::string(ToString(e));
        } else {
            v_ = std::to_string(static_cast<std::underlying_type_t<E>>(e));
        }
    }

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool IsNull() const { return kind() == Kind::Null; }
    bool IsBool() const { return kind() == Kind::Bool; }
    bool IsString() const { return kind() == Kind::String; }
    bool IsList() const { return kind() == Kind::List; }
    bool IsMap() const { return kind() == Kind::Map; }
    bool IsInteger() const {
        auto k = kind();
        return k == Kind::Int32 || k == Kind::Int64 || k == Kind::UInt64;
    }
    bool IsNumber() const { return IsInteger() || kind() == Kind::Float || kind() == Kind::Double; }

    // Typed reads; a value of another kind raises VJsonException. Numbers convert between
    // widths only where the value fits.
    bool AsBool() const;
    int32_t AsInt32() const;
    int64_t AsInt64() const;
    float AsFloat() const;
    double AsDouble() const;
    const std::string& AsString() const;
    const VJsonList& AsList() const;
    const VJsonMap& AsMap() const;
    VJsonList& AsList();
    VJsonMap& AsMap();

    // Null when the value is of another kind.
    const std::string* GetString() const { return std::get_if<std::string>(&v_); }
    const VJsonList* GetList() const { return std::get_if<VJsonList>(&v_); }
    const VJsonMap* GetMap() const { return std::get_if<VJsonMap>(&v_); }
    VJsonMap* GetMap() { return std::get_if<VJsonMap>(&v_); }
    VJsonList* GetList() { return std::get_if<VJsonList>(&v_); }

    template <class T>
    const T* GetIf() const {
        return std::get_if<T>(&v_);
    }

    bool operator==(const VJsonValue& other) const { return v_ == other.v_; }

private:
    std::variant<std::monostate, bool, int32_t, int64_t, uint64_t, float, double, std::string,
                 VJsonList, VJsonMap>
        v_;
};

inline size_t VJsonMap::size() const {
    return items_.size();
}
inline bool VJsonMap::empty() const {
    return items_.empty();
}
inline VJsonMap::const_iterator VJsonMap::begin() const {
    return items_.begin();
}
inline VJsonMap::const_iterator VJsonMap::end() const {
    return items_.end();
}

}  // namespace vorn::chat
