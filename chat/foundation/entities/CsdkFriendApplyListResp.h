/*
 * Plain records for friend applications that are filled from and written to JSON through the field
 * list each one declares. A CsdkFriendApplyRespone holds the entries, and each entry points to two
 * nested wrappers that in turn point to the user data. The nested parts are shared pointers, so
 * one that is absent or null in the JSON stays null and has to be checked at every level before
 * use.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chat/foundation/entities/CsdkChatUserProfile.h"
#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::chat {

struct CsdkFriendApplyUserProfileExtra {
    std::string cp_roleAllianceAbbreviation;
    std::string cp_roleAllianceId;
    std::string cp_roleAllianceName;
    std::string cp_roleBaseAtlasKey;
    std::string cp_roleBaseName;
    std::string cp_roleBaseServerSequence;

    VORN_JSON_FIELDS(CsdkFriendApplyUserProfileExtra, cp_roleAllianceAbbreviation,
                     cp_roleAllianceId, cp_roleAllianceName, cp_roleBaseAtlasKey, cp_roleBaseName,
                     cp_roleBaseServerSequence)
};

struct CsdkFriendApplyUserBase {
    std::shared_ptr<CsdkChatUserProfile> base;

    VORN_JSON_FIELDS(CsdkFriendApplyUserBase, base)
};

struct CsdkFriendApplyUserProfile {
    std::shared_ptr<CsdkFriendApplyUserProfileExtra> extra;

    VORN_JSON_FIELDS(CsdkFriendApplyUserProfile, extra)
};

// One pending friend application.
struct CsdkFriendApplyListResp {
    std::string actToken;
    int64_t createdTime = 0;
    int64_t expiredTime = 0;
    std::shared_ptr<CsdkFriendApplyUserBase> applyUser;
    std::shared_ptr<CsdkFriendApplyUserProfile> profile;

    VORN_JSON_FIELDS(CsdkFriendApplyListResp, actToken, createdTime, expiredTime, applyUser,
                     profile)
};

struct CsdkFriendApplyRespone {
    // A null element in the JSON array is kept as a null pointer, so entries need a check when
    // iterating.
    std::vector<std::shared_ptr<CsdkFriendApplyListResp>> list;

    VORN_JSON_FIELDS(CsdkFriendApplyRespone, list)
};

}  // namespace vorn::chat
