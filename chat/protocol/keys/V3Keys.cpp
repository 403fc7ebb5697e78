/*
 * Packs plain values into protobuf key messages, without checking or normalising them. The texts
 * are copied, so the caller's views need to live only for the call.
 */
#include "chat/protocol/keys/V3Keys.h"

#include <string>

namespace vorn::chat {

zezedu::client::v3beta::dto::message::model::SessionKey V3Keys::Session(std::string_view serverId,
                                                                        int sessionType,
                                                                        std::string_view targetId) {
    zezedu::client::v3beta::dto::message::model::SessionKey key;
    key.set_serverid(std::string(serverId));
    // Open enum: the generated type holds any int32, so the number is kept as given.
    key.set_sessiontype(
        static_cast<zezedu::client::v3beta::dto::message::model::SessionType>(sessionType));
    key.set_targetid(std::string(targetId));
    return key;
}

zezedu::client::v3beta::dto::user::model::UserKey V3Keys::User(std::string_view serverId,
                                                               std::string_view roleId) {
    zezedu::client::v3beta::dto::user::model::UserKey key;
    // Both parameters are string views, so swapped arguments would still compile; the server id
    // comes first.
    key.set_serverid(std::string(serverId));
    key.set_roleid(std::string(roleId));
    return key;
}

}  // namespace vorn::chat
