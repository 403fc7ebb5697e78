/*
 * Joins server id and role id with a dot, so "12" and "345" give "12.345", and caches that text in
 * each record.
 */
#include "chat/foundation/entities/CsdkCharUserBaseInfo.h"

namespace vorn::chat {

std::string BuildChatUserMark(const std::string& serverId, const std::string& roleId) {
    return serverId + "." + roleId;
}

std::string CsdkCharUserBaseInfo::ChatUserMark() const {
    return m_chatUserMark.GetOrBuild(
        [](const std::string& kept) { return !kept.empty(); },
        [&] {
            return std::pair{BuildChatUserMark(serverId, roleId), true};
        });
}

}  // namespace vorn::chat
