#pragma once

#include <string_view>

#include "client/v3beta/dto/message/model/message_model.pb.h"
#include "client/v3beta/dto/user/model/user_model.pb.h"

namespace vorn::chat {

// The second generation's identities, built from the plain values a caller holds.
class V3Keys {
public:
    // A conversation. The conversation type's number goes into sessionType unchanged (single 0,
    // chat room 1, custom 3), numbers outside the protocol enum included; an empty server id
    // (custom conversations) is simply not written.
    static zezedu::client::v3beta::dto::message::model::SessionKey Session(
        std::string_view serverId, int sessionType, std::string_view targetId);

    // A user by server id and role id.
    static zezedu::client::v3beta::dto::user::model::UserKey User(std::string_view serverId,
                                                                  std::string_view roleId);
};

}  // namespace vorn::chat
