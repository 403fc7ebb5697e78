/*
 * Builds the text forms of a profile and its parts, its identifying mark, and the copy from a
 * sender record. The mark is cached while the ids it is made from stay public and writable, so set
 * serverId and roleId before first reading it.
 */
#include "chat/foundation/entities/CsdkChatUserProfile.h"

namespace vorn::chat {

std::string CsdkChatProfile::ToString() const {
    std::string out;
    // With a=1 and b=2 this gives "key :a  value :1key :b  value :2".
    for (const auto& [key, value] : extra) out += "key :" + key + "  value :" + value;
    return out;
}

std::string CsdkChatOnlineStatus::ToString() const {
    // The exta map is left out of the text.
    return "status = " + std::to_string(status) +
           ",lastOnlineTime = " + std::to_string(lastOnlineTime);
}

std::string CsdkChatUserProfile::ChatUserMark() const {
    return m_chatUserMark.GetOrBuild(
        [](const std::string& kept) { return !kept.empty(); },
        [&] {
            return std::pair{BuildChatUserMark(serverId, roleId), true};
        });
}

void CsdkChatUserProfile::CopyData(const CsdkCharUserBaseInfo& info) {
    uid = info.uid;
    gender = info.gender;
    roleId = info.roleId;
    roleName = info.roleName;
    avatarUrl = info.avatarUrl;
    serverId = info.serverId;
}

std::string CsdkChatUserProfile::ToString() const {
    // A missing onlineStatus leaves nothing after its label instead of being dereferenced.
    return "gender = " + std::to_string(gender) + ", roleName = " + roleName +
           ", serverId = " + serverId + ",version = " + std::to_string(version) +
           ",blocked = " + std::to_string(blocked) + ",avatarUrl = " + avatarUrl +
           ",onlineStatus = " + (onlineStatus ? onlineStatus->ToString() : "");
}

}  // namespace vorn::chat
