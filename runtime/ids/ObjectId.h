#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::runtime {

// A 12-byte identifier made on the device (layout in ObjectIdGenerator), written as 24
// lower-case hex characters. Client message ids are new object ids. A value type: the text
// form is made with the bytes, so a shared id is safe to read from any thread.
class ObjectId {
public:
    // An id without bytes (its text is empty).
    ObjectId() = default;
    // From hex text; std::invalid_argument for empty, odd-length or non-hex text.
    explicit ObjectId(std::string_view value);
    explicit ObjectId(std::vector<uint8_t> value);

    // Twelve zero bytes: "000000000000000000000000".
    static ObjectId Empty();
    static ObjectId NewObjectId();
    // Only an exactly 24-character hex text; nothing otherwise.
    static std::optional<ObjectId> TryParse(std::string_view value);
    // One byte per pair of hex digits (either case); std::invalid_argument naming "value"
    // for empty, odd-length or non-hex text.
    static std::vector<uint8_t> DecodeHex(std::string_view value);
    // Makes sure the device mark exists.
    static void DevicesIdCheck();

    const std::vector<uint8_t>& Value() const { return value_; }
    void Value(std::vector<uint8_t> value);

    const std::string& ToString() const { return text_; }
    operator const std::string&() const { return text_; }
    // 0 without bytes, else the hash of the text.
    size_t GetHashCode() const;
    bool Equals(const ObjectId& other) const { return text_ == other.text_; }
    bool operator==(const ObjectId& other) const { return Equals(other); }

private:
    std::vector<uint8_t> value_;
    std::string text_;
};

}  // namespace vorn::runtime

template <>
struct std::hash<vorn::runtime::ObjectId> {
    size_t operator()(const vorn::runtime::ObjectId& id) const noexcept { return id.GetHashCode(); }
};
