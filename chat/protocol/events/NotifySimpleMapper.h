#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "client/v2/dto/group/model/group_model.pb.h"
#include "client/v2/dto/user/model/user_model.pb.h"
#include "engine/core/Result.h"

namespace vorn::chat {

// Turns the JSON user and group objects of a pushed server event (the `data` text of a
// system notify) into the first generation's short records. Only the members that the
// records carry are read: a user's "version", "RoleID" and "extra" and a group's
// "serverId" never reach the record, whatever they hold.
class NotifySimpleMapper {
public:
    // The code of every failure here; the message says what could not be taken.
    static constexpr int kNotConvertible = 1;

    using UserSimple = zezedu::client::v2::dto::user::model::UserSimple;
    using GroupSimple = zezedu::client::v2::dto::group::model::GroupSimple;

    // A missing, null or empty text member gives the empty text; "gender" must be an integer
    // that fits 16 bits (missing or null gives 0). Anything else, or a value that is not an
    // object, is an error.
    static Result<UserSimple> ToUserSimple(const nlohmann::json& user);
    static Result<GroupSimple> ToGroupSimple(const nlohmann::json& group);

    // The record under `member` of an event's data object; a missing or null member is an
    // error, since the caller asks only for records that the event needs.
    static Result<UserSimple> UserMember(const nlohmann::json& data, const char* member);
    static Result<GroupSimple> GroupMember(const nlohmann::json& data, const char* member);

    // Reads a notify's `data` text; a failure when it is not a JSON object.
    static Result<nlohmann::json> ParseData(std::string_view text);
};

}  // namespace vorn::chat
