/*
 * Writes the fetch arguments as short texts, leaving out Extra, which as a std::any has no text
 * form of its own.
 */
#include "chat/foundation/entities/CsdkChatUserProfileFetchArg.h"

namespace vorn::chat {

std::string CsdkChatUserProfileFetchArg::ToString() const {
    // Role 42 with the cache allowed reads "RoleID = 42 , isuseCache = True"; the server id
    // appears just in the ForCs forms.
    return "RoleID = " + RoleId + " , isuseCache = " + CsdkBoolText(IsUseCache);
}

std::string CsdkChatUserProfileFetchArgForCs::ToString() const {
    return "RoleID = " + RoleId + " , isuseCache = " + CsdkBoolText(IsUseCache) +
           "  ,serverid:" + ServerId;
}

std::string CsdkChatUserProfileFetchArgByUid::ToString() const {
    return "uid:" + uid;
}

std::string CsdkChatUserProfileBatchFetchArg::ToString() const {
    // Gives the number of ids, not the ids, so a large batch stays short.
    return "RoleIdArrays:" + std::to_string(RoleIdArrays.size()) +
           ", isuseCache = " + CsdkBoolText(IsUseCache);
}

std::string CsdkChatUserProfileBatchFetchArgForCs::ToString() const {
    return "RoleIds:" + std::to_string(RoleIds.size()) +
           ", isuseCache = " + CsdkBoolText(IsUseCache) + "   serverid:" + ServerId;
}

}  // namespace vorn::chat
