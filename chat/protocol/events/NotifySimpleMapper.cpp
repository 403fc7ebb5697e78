/*
 * Converts parsed JSON into protobuf records without letting bad input throw: each failure travels
 * back as a Result holding kNotConvertible and a text. ParseData comes first and yields an object;
 * UserMember and GroupMember then look up one member of it and hand the value to ToUserSimple or
 * ToGroupSimple. Those read field by field and stop at the first bad one, so a record is either
 * whole or not returned at all.
 */
#include "chat/protocol/events/NotifySimpleMapper.h"

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

namespace vorn::chat {

namespace {

Error NotConvertible(std::string why) {
    return Error{NotifySimpleMapper::kNotConvertible, std::move(why)};
}

// A text member: missing or null gives the empty text; anything but a text fails.
Result<std::string> TakeText(const nlohmann::json& object, const char* member) {
    // Looking up with find keeps an absent member apart from a wrong one and adds nothing to the
    // object.
    auto it = object.find(member);
    if (it == object.end() || it->is_null()) return std::string();
    if (!it->is_string())
        return NotConvertible(std::string("member \"") + member + "\" is not a text but " +
                              it->type_name());
    return it->get_ref<const std::string&>();
}

// Accepts -32768 to 32767. A fraction such as 1.0 is refused too, because the parser stores it as
// a floating-point number, which neither branch below takes.
Result<int32_t> TakeGender(const nlohmann::json& object) {
    auto it = object.find("gender");
    if (it == object.end() || it->is_null()) return 0;
    constexpr int64_t lo = std::numeric_limits<int16_t>::min();
    constexpr int64_t hi = std::numeric_limits<int16_t>::max();
    // Unsigned has to be tested first, because is_number_integer() is also true for unsigned
    // values. Read as int64_t, 18446744073709551615 would turn into -1 and pass the range check.
    if (it->is_number_unsigned()) {
        const auto v = it->get<uint64_t>();
        if (v <= static_cast<uint64_t>(hi)) return static_cast<int32_t>(v);
    } else if (it->is_number_integer()) {
        // Parsed negative numbers arrive here: -5 is returned as it is, while -40000 falls through
        // to the error.
        const auto v = it->get<int64_t>();
        if (v >= lo && v <= hi) return static_cast<int32_t>(v);
    }
    // Only a number is quoted: anything else may be nested without bound (dump recurses) or huge.
    return NotConvertible("member \"gender\" is not a 16-bit integer: " +
                          (it->is_number() ? it->dump() : std::string(it->type_name())));
}

// Copies the text members into the record's fields, in order; the first member that is not a
// text fails the whole record.
template <typename Record>
Result<void> TakeTexts(
    const nlohmann::json& object, Record& record,
    std::initializer_list<std::pair<const char*, std::string* (Record::*)()>> members) {
    for (const auto& [member, field] : members) {
        auto text = TakeText(object, member);
        // Fields copied before the failure stay set in the record, so a caller must drop it on
        // error, as both converters do.
        if (!text) return std::move(text).error();
        *(record.*field)() = std::move(*text);
    }
    return Ok();
}

// Finds the member, converts it and puts the member's name before any error, so nested failures
// read as a path. A numeric title inside "group" gives: member "group": member "title" is not a
// text but number.
template <typename T, typename Convert>
Result<T> Member(const nlohmann::json& data, const char* member, Convert convert) {
    auto it = data.find(member);
    // Null counts as missing here, unlike in the text and gender readers, where it gives a
    // default.
    if (it == data.end() || it->is_null())
        return NotConvertible(std::string("member \"") + member + "\" is missing");
    Result<T> result = convert(*it);
    if (!result)
        return NotConvertible(std::string("member \"") + member + "\": " + result.message());
    return result;
}

}  // namespace

Result<NotifySimpleMapper::UserSimple> NotifySimpleMapper::ToUserSimple(
    const nlohmann::json& user) {
    // Needed before any lookup: find on an array or a text gives end(), so such a value would
    // otherwise pass as a record with empty fields. An empty object does pass that way.
    if (!user.is_object())
        return NotConvertible(std::string("user is not an object but ") + user.type_name());
    UserSimple simple;
    using S = UserSimple;
    // The members in the order they are read, so the first bad one is the one reported.
    if (auto r = TakeTexts<S>(user, simple,
                              {{"uid", &S::mutable_uid},
                               {"roleId", &S::mutable_roleid},
                               {"roleName", &S::mutable_rolename},
                               {"avatarUrl", &S::mutable_avatarurl}});
        !r)
        return r.error();
    auto gender = TakeGender(user);
    if (!gender) return std::move(gender).error();
    simple.set_gender(*gender);
    // Read in a separate call so that a bad "gender" is reported ahead of a bad "serverId".
    if (auto r = TakeTexts<S>(user, simple, {{"serverId", &S::mutable_serverid}}); !r)
        return r.error();
    return simple;
}

Result<NotifySimpleMapper::GroupSimple> NotifySimpleMapper::ToGroupSimple(
    const nlohmann::json& group) {
    if (!group.is_object())
        return NotConvertible(std::string("group is not an object but ") + group.type_name());
    GroupSimple simple;
    using G = GroupSimple;
    // All six members are texts, so a numeric "groupId" such as 12 is refused, not converted to
    // "12".
    if (auto r = TakeTexts<G>(group, simple,
                              {{"groupId", &G::mutable_groupid},
                               {"customId", &G::mutable_customid},
                               {"title", &G::mutable_title},
                               {"type", &G::mutable_type},
                               {"owner", &G::mutable_owner},
                               {"iconUrl", &G::mutable_iconurl}});
        !r)
        return r.error();
    return simple;
}

Result<NotifySimpleMapper::UserSimple> NotifySimpleMapper::UserMember(const nlohmann::json& data,
                                                                      const char* member) {
    return Member<UserSimple>(data, member, &ToUserSimple);
}

Result<NotifySimpleMapper::GroupSimple> NotifySimpleMapper::GroupMember(const nlohmann::json& data,
                                                                        const char* member) {
    return Member<GroupSimple>(data, member, &ToGroupSimple);
}

Result<nlohmann::json> NotifySimpleMapper::ParseData(std::string_view text) {
    // No exceptions: a broken push must never unwind through the socket thread.
    auto out = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    // With exceptions turned off, a syntax error comes back as a discarded value. It is tested
    // before the object check so that broken text and valid JSON of another kind, such as [1], get
    // different messages.
    if (out.is_discarded()) return NotConvertible("data is not JSON");
    if (!out.is_object())
        return NotConvertible(std::string("data is not a JSON object but ") + out.type_name());
    return out;
}

}  // namespace vorn::chat
