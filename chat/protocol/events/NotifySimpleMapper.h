#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "client/v2/dto/group/model/group_model.pb.h"
#include "client/v2/dto/user/model/user_model.pb.h"

namespace vorn::chat {

// Turns the JSON user and group objects of a pushed server event (the `data` text of a
// system notify) into the first generation's short records. Only the members that the
// records carry are read: a user's "version", "RoleID" and "extra" and a group's
// "serverId" never reach the record, whatever they hold.
class NotifySimpleMapper {
public:
    // Either a record or the reason why the object could not be taken.
    template <typename T>
    struct Result {
        std::optional<T> value;
        std::string error;
    };

    // A missing, null or empty text member gives the empty text; "gender" must be an integer
    // that fits 16 bits (missing or null gives 0). Anything else, or a value that is not an
    // object, is an error.
    static Result<zezedu::client::v2::dto::user::model::UserSimple> ToUserSimple(
        const nlohmann::json& user);
    static Result<zezedu::client::v2::dto::group::model::GroupSimple> ToGroupSimple(
        const nlohmann::json& group);

    // The record under `member` of an event's data object; a missing or null member is an
    // error, since the caller asks only for records that the event needs.
    static Result<zezedu::client::v2::dto::user::model::UserSimple> UserMember(
        const nlohmann::json& data, const char* member);
    static Result<zezedu::client::v2::dto::group::model::GroupSimple> GroupMember(
        const nlohmann::json& data, const char* member);

    // Reads a notify's `data` text; false with the reason when it is not a JSON object.
    static bool ParseData(std::string_view text, nlohmann::json& out, std::string& error);
};

}  // namespace vorn::chat
