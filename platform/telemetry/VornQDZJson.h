#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "runtime/collections/KeyPositions.h"

namespace vorn::platform {

struct QDZDateTime {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
    bool operator==(const QDZDateTime&) const = default;
};

// One character (a UTF-16 unit or a code point), written as a one-letter string.
struct QDZChar {
    char32_t value;
    bool operator==(const QDZChar&) const = default;
};

class QDZValue;

// A text-keyed map in insertion order; setting a key that exists keeps its place. Keys are
// found through an index of positions once the map is large.
class QDZObject {
public:
    using Entry = std::pair<std::string, QDZValue>;

    QDZObject() = default;
    QDZObject(std::initializer_list<Entry> entries);

    void Set(const std::string& key, QDZValue value);
    const QDZValue* Find(const std::string& key) const;
    bool Contains(const std::string& key) const { return Find(key) != nullptr; }
    bool Erase(const std::string& key);
    using const_iterator = std::vector<Entry>::const_iterator;

    // Defined below QDZValue: the entries' members need its complete type.
    size_t size() const;
    bool empty() const;
    const_iterator begin() const;
    const_iterator end() const;
    bool operator==(const QDZObject& other) const;

private:
    std::vector<Entry> entries_;
    runtime::KeyPositions positions_;
};

using QDZList = std::vector<QDZValue>;

// A value of a telemetry property: none, text, bool, character, float, double, signed or
// unsigned integer, date-time, list or map.
class QDZValue {
public:
    QDZValue() = default;
    QDZValue(std::nullptr_t) {}
    QDZValue(const char* s) : v_(std::string(s ? s : "")) {}
    QDZValue(std::string s) : v_(std::move(s)) {}
    QDZValue(bool b) : v_(b) {}
    QDZValue(char c) : v_(QDZChar{static_cast<unsigned char>(c)}) {}
    QDZValue(QDZChar c) : v_(c) {}
    QDZValue(float f) : v_(f) {}
    QDZValue(double d) : v_(d) {}
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                            !std::is_same_v<T, char>,
                                        int> = 0>
    QDZValue(T v) {
        if constexpr (std::is_signed_v<T>)
            v_ = static_cast<int64_t>(v);
        else
            v_ = static_cast<uint64_t>(v);
    }
    QDZValue(QDZDateTime t) : v_(t) {}
    QDZValue(QDZList l) : v_(std::move(l)) {}
    QDZValue(QDZObject o) : v_(std::move(o)) {}

    bool isNone() const { return std::holds_alternative<std::monostate>(v_); }
    template <class T>
    bool is() const {
        return std::holds_alternative<T>(v_);
    }
    template <class T>
    const T& as() const {
        return std::get<T>(v_);
    }
    bool operator==(const QDZValue& other) const { return v_ == other.v_; }

    using Variant = std::variant<std::monostate, std::string, bool, QDZChar, float, double, int64_t,
                                 uint64_t, QDZDateTime, QDZList, QDZObject>;
    const Variant& variant() const { return v_; }

private:
    Variant v_;
};

inline size_t QDZObject::size() const {
    return entries_.size();
}
inline bool QDZObject::empty() const {
    return entries_.empty();
}
inline QDZObject::const_iterator QDZObject::begin() const {
    return entries_.begin();
}
inline QDZObject::const_iterator QDZObject::end() const {
    return entries_.end();
}

// The telemetry wrapper's own JSON codec (a small reader and writer with fixed rules).
class VornQDZJson {
public:
    // Writes without spaces; texts escape every UTF-16 unit outside 32..126 as \uXXXX.
    static std::string Serialize(const QDZValue& value);
    static std::string Serialize(const QDZObject& object) { return Serialize(QDZValue(object)); }
    // Reads an object; the first character stands for the opening brace unseen. Nothing for
    // text that does not read as an object.
    static std::optional<QDZObject> Deserialize(std::string_view text);
};

}  // namespace vorn::platform
