/*
 * Holds a JSON value as a tagged variant, and an object as a vector of items in insertion order
 * with a separate index of key positions. Adding or removing an item also updates that index,
 * because lookups go through it to reach the vector. Typed reads check the stored kind, convert
 * between number kinds where allowed, and otherwise throw VJsonException.
 */
#include "chat/foundation/json/VJsonValue.h"

#include <cmath>
#include <limits>

namespace vorn::chat {

const VJsonValue* VJsonMap::Find(std::string_view key) const {
    size_t at = positions_.Find(items_, key);
    return at == runtime::KeyPositions::npos ? nullptr : &items_[at].second;
}

VJsonValue* VJsonMap::Find(std::string_view key) {
    size_t at = positions_.Find(items_, key);
    return at == runtime::KeyPositions::npos ? nullptr : &items_[at].second;
}

void VJsonMap::Set(std::string key, VJsonValue value) {
    // Replacing in place moves no item, so the index needs no update. The key is moved from only
    // after this lookup has used it.
    if (auto* v = Find(key)) {
        *v = std::move(value);
        return;
    }
    items_.emplace_back(std::move(key), std::move(value));
    positions_.Appended(items_);
}

// The returned reference points into the item vector, so adding another new key or erasing one can
// invalidate it.
VJsonValue& VJsonMap::operator[](std::string_view key) {
    if (auto* v = Find(key)) return *v;
    items_.emplace_back(std::string(key), VJsonValue());
    positions_.Appended(items_);
    return items_.back().second;
}

bool VJsonMap::Erase(std::string_view key) {
    size_t at = positions_.Find(items_, key);
    if (at == runtime::KeyPositions::npos) return false;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
    // Items behind the erased one move forward: erasing position 1 of 4 turns positions 2 and 3
    // into 1 and 2, so the stored positions must be recomputed.
    positions_.Rebuild(items_);
    return true;
}

void VJsonMap::Reserve(size_t n) {
    items_.reserve(n);
}

bool VJsonMap::operator==(const VJsonMap& other) const {
    // Order and number width both count: {a:1, b:2} differs from {b:2, a:1}, and an Int32 1
    // differs from an Int64 1.
    return items_ == other.items_;
}

namespace {

[[noreturn]] void WrongKind(const char* wanted) {
    throw VJsonException(std::string("json value is not ") + wanted);
}

template <class To, class From>
To Narrow(From n) {
    if constexpr (std::is_signed_v<From>) {
        // The limits of To are widened to From, so the test runs before any bits are lost: an
        // Int64 of 3000000000 exceeds 2147483647, and AsInt32 throws.
        if (n < static_cast<From>(std::numeric_limits<To>::min()) ||
            n > static_cast<From>(std::numeric_limits<To>::max())) {
            throw VJsonException("json integer out of range");
        }
    } else {
        if (n > static_cast<uint64_t>(std::numeric_limits<To>::max())) {
            throw VJsonException("json integer out of range");
        }
    }
    return static_cast<To>(n);
}

}  // namespace

bool VJsonValue::AsBool() const {
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    WrongKind("a boolean");
}

int32_t VJsonValue::AsInt32() const {
    switch (kind()) {
        case Kind::Int32:
            return std::get<int32_t>(v_);
        case Kind::Int64:
            return Narrow<int32_t>(std::get<int64_t>(v_));
        case Kind::UInt64:
            return Narrow<int32_t>(std::get<uint64_t>(v_));
        // Float and Double land here too, so even 2.0 does not read as an integer.
        default:
            WrongKind("an integer");
    }
}

int64_t VJsonValue::AsInt64() const {
    switch (kind()) {
        case Kind::Int32:
            return std::get<int32_t>(v_);
        case Kind::Int64:
            return std::get<int64_t>(v_);
        case Kind::UInt64:
            return Narrow<int64_t>(std::get<uint64_t>(v_));
        default:
            WrongKind("an integer");
    }
}

double VJsonValue::AsDouble() const {
    switch (kind()) {
        case Kind::Int32:
            return std::get<int32_t>(v_);
        case Kind::Int64:
            // Above 2^53 a double cannot hold every integer, so 9007199254740993 reads as
            // 9007199254740992 without an exception.
            return static_cast<double>(std::get<int64_t>(v_));
        case Kind::UInt64:
            return static_cast<double>(std::get<uint64_t>(v_));
        case Kind::Float:
            return std::get<float>(v_);
        case Kind::Double:
            return std::get<double>(v_);
        default:
            WrongKind("a number");
    }
}

float VJsonValue::AsFloat() const {
    return static_cast<float>(AsDouble());
}

const std::string& VJsonValue::AsString() const {
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    WrongKind("a string");
}

const VJsonList& VJsonValue::AsList() const {
    if (auto* l = std::get_if<VJsonList>(&v_)) return *l;
    WrongKind("a list");
}

VJsonList& VJsonValue::AsList() {
    if (auto* l = std::get_if<VJsonList>(&v_)) return *l;
    WrongKind("a list");
}

const VJsonMap& VJsonValue::AsMap() const {
    if (auto* m = std::get_if<VJsonMap>(&v_)) return *m;
    WrongKind("a map");
}

VJsonMap& VJsonValue::AsMap() {
    if (auto* m = std::get_if<VJsonMap>(&v_)) return *m;
    WrongKind("a map");
}

}  // namespace vorn::chat
