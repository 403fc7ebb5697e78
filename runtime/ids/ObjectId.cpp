/*
 * Keeps an id's bytes and its hex text in step by sending every non-default construction through
 * the Value setter. New ids take their bytes from the shared ObjectIdGenerator, parsed ones from
 * HexText.
 */
#include "runtime/ids/ObjectId.h"

#include <stdexcept>

#include "runtime/digest/HexText.h"
#include "runtime/ids/DevicesUtils.h"
#include "runtime/ids/ObjectIdGenerator.h"

namespace vorn::runtime {

ObjectId::ObjectId(std::string_view value) : ObjectId(DecodeHex(value)) {}

ObjectId::ObjectId(std::vector<uint8_t> value) {
    Value(std::move(value));
}

void ObjectId::Value(std::vector<uint8_t> value) {
    // The text is re-encoded with every change of bytes because equality and hashing read only the
    // text.
    value_ = std::move(value);
    text_ = HexText::Encode(value_);
}

ObjectId ObjectId::Empty() {
    return ObjectId(std::vector<uint8_t>(12, 0));
}

ObjectId ObjectId::NewObjectId() {
    return ObjectId(ObjectIdGenerator::Generate());
}

std::optional<ObjectId> ObjectId::TryParse(std::string_view value) {
    // DecodeHex takes any even length ("0aff" gives 2 bytes), so this test is what holds parsed
    // ids to 12 bytes.
    if (value.size() != 24) return std::nullopt;
    auto bytes = HexText::Decode(value);
    if (!bytes) return std::nullopt;
    return ObjectId(std::move(*bytes));
}

std::vector<uint8_t> ObjectId::DecodeHex(std::string_view value) {
    if (value.empty()) throw std::invalid_argument("value: an object id text must not be empty");
    auto bytes = HexText::Decode(value);
    if (!bytes)
        throw std::invalid_argument("value: an object id text is an even number of hex digits");
    return std::move(*bytes);
}

// Called for its side effect: DevicesID makes and saves a mark when none is stored.
void ObjectId::DevicesIdCheck() {
    (void)DevicesUtils::DevicesID();
}

size_t ObjectId::GetHashCode() const {
    return value_.empty() ? 0 : std::hash<std::string>{}(text_);
}

}  // namespace vorn::runtime
