#include "chat/protocol/events/NotifySimpleMapper.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

namespace vorn::chat {

namespace {

// Reads a text member; false (with the reason) when the member holds something else.
bool TakeText(const nlohmann::json& object, const char* member, std::string& out,
              std::string& error) {
    auto it = object.find(member);
    if (it == object.end() || it->is_null()) {
        out.clear();
        return true;
    }
    if (!it->is_string()) {
        error = std::string("member \"") + member + "\" is not a text but " + it->type_name();
        return false;
    }
    out = it->get_ref<const std::string&>();
    return true;
}

bool TakeGender(const nlohmann::json& object, int32_t& out, std::string& error) {
    auto it = object.find("gender");
    if (it == object.end() || it->is_null()) {
        out = 0;
        return true;
    }
    constexpr int64_t lo = std::numeric_limits<int16_t>::min();
    constexpr int64_t hi = std::numeric_limits<int16_t>::max();
    if (it->is_number_unsigned()) {
        const auto v = it->get<uint64_t>();
        if (v <= static_cast<uint64_t>(hi)) {
            out = static_cast<int32_t>(v);
            return true;
        }
    } else if (it->is_number_integer()) {
        const auto v = it->get<int64_t>();
        if (v >= lo && v <= hi) {
            out = static_cast<int32_t>(v);
            return true;
        }
    }
    // Only a number is quoted: anything else may be nested without bound (dump recurses) or huge.
    error = "member \"gender\" is not a 16-bit integer: " +
            (it->is_number() ? it->dump() : std::string(it->type_name()));
    return false;
}

template <typename R, typename Convert>
R Member(const nlohmann::json& data, const char* member, Convert convert) {
    auto it = data.find(member);
    if (it == data.end() || it->is_null()) {
        R result;
        result.error = std::string("member \"") + member + "\" is missing";
        return result;
    }
    R result = convert(*it);
    if (!result.error.empty())
        result.error = std::string("member \"") + member + "\": " + result.error;
    return result;
}

}  // namespace

NotifySimpleMapper::Result<zezedu::client::v2::dto::user::model::UserSimple>
NotifySimpleMapper::ToUserSimple(const nlohmann::json& user) {
    Result<zezedu::client::v2::dto::user::model::UserSimple> result;
    if (!user.is_object()) {
        result.error = std::string("user is not an object but ") + user.type_name();
        return result;
    }
    zezedu::client::v2::dto::user::model::UserSimple simple;
    std::string text;
    int32_t gender = 0;
    auto& e = result.error;
    if (!TakeText(user, "uid", text, e)) return result;
    simple.set_uid(text);
    if (!TakeText(user, "roleId", text, e)) return result;
    simple.set_roleid(text);
    if (!TakeText(user, "roleName", text, e)) return result;
    simple.set_rolename(text);
    if (!TakeText(user, "avatarUrl", text, e)) return result;
    simple.set_avatarurl(text);
    if (!TakeGender(user, gender, e)) return result;
    simple.set_gender(gender);
    if (!TakeText(user, "serverId", text, e)) return result;
    simple.set_serverid(text);
    result.value = std::move(simple);
    return result;
}

NotifySimpleMapper::Result<zezedu::client::v2::dto::group::model::GroupSimple>
NotifySimpleMapper::ToGroupSimple(const nlohmann::json& group) {
    Result<zezedu::client::v2::dto::group::model::GroupSimple> result;
    if (!group.is_object()) {
        result.error = std::string("group is not an object but ") + group.type_name();
        return result;
    }
    zezedu::client::v2::dto::group::model::GroupSimple simple;
    std::string text;
    auto& e = result.error;
    if (!TakeText(group, "groupId", text, e)) return result;
    simple.set_groupid(text);
    if (!TakeText(group, "customId", text, e)) return result;
    simple.set_customid(text);
    if (!TakeText(group, "title", text, e)) return result;
    simple.set_title(text);
    if (!TakeText(group, "type", text, e)) return result;
    simple.set_type(text);
    if (!TakeText(group, "owner", text, e)) return result;
    simple.set_owner(text);
    if (!TakeText(group, "iconUrl", text, e)) return result;
    simple.set_iconurl(text);
    result.value = std::move(simple);
    return result;
}

NotifySimpleMapper::Result<zezedu::client::v2::dto::user::model::UserSimple>
NotifySimpleMapper::UserMember(const nlohmann::json& data, const char* member) {
    return Member<Result<zezedu::client::v2::dto::user::model::UserSimple>>(data, member,
                                                                            &ToUserSimple);
}

NotifySimpleMapper::Result<zezedu::client::v2::dto::group::model::GroupSimple>
NotifySimpleMapper::GroupMember(const nlohmann::json& data, const char* member) {
    return Member<Result<zezedu::client::v2::dto::group::model::GroupSimple>>(data, member,
                                                                              &ToGroupSimple);
}

bool NotifySimpleMapper::ParseData(std::string_view text, nlohmann::json& out, std::string& error) {
    // No exceptions: a broken push must never unwind through the socket thread.
    out = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (out.is_discarded()) {
        error = "data is not JSON";
        return false;
    }
    if (!out.is_object()) {
        error = std::string("data is not a JSON object but ") + out.type_name();
        return false;
    }
    return true;
}

}  // namespace vorn::chat
