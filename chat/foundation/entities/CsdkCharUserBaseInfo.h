#pragma once

#include <cstdint>
#include <string>

#include "chat/foundation/entities/CsdkCachedText.h"
#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::chat {

// serverId "." roleId: the key of a role across servers.
std::string BuildChatUserMark(const std::string& serverId, const std::string& roleId);

// The sender inside a message record.
struct CsdkCharUserBaseInfo {
    std::string uid;
    std::string roleId;
    std::string roleName;
    std::string avatarUrl;
    int32_t gender = 0;
    int64_t version = 0;
    std::string serverId;

    // Built on first read and kept, even when serverId or roleId change later.
    std::string ChatUserMark() const;

    static auto JsonFields() {
        using T = CsdkCharUserBaseInfo;
        return std::make_tuple(
            jsonmap::Field("uid", &T::uid), jsonmap::Field("roleId", &T::roleId),
            jsonmap::Field("roleName", &T::roleName), jsonmap::Field("avatarUrl", &T::avatarUrl),
            jsonmap::Field("gender", &T::gender), jsonmap::Field("version", &T::version),
            jsonmap::Field("serverId", &T::serverId),
            jsonmap::ReadOnlyProp<T>("ChatUserMark", &T::ChatUserMark));
    }

private:
    CsdkCachedText m_chatUserMark;
};

}  // namespace vorn::chat
