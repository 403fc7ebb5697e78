/*
 * Defines the records for logging in, by role or by auth code, and for querying and updating user
 * profiles. The two login requests are filled through constructors that take the required parts,
 * with the rest set afterwards. Profile and uid requests extend CsdkChatBaseReq and map its fields
 * together with their own.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "chat/foundation/entities/CsdkChatBaseReq.h"
#include "chat/foundation/entities/CsdkChatResp.h"
#include "chat/foundation/entities/CsdkChatUserProfile.h"
#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::chat {

// Login and profile requests and their replies.

struct CsdkUserLoginReq {
    std::string RoleID;
    std::string ServerID;
    std::string RoleName;
    std::string AvatarUrl;
    CsdkMap<std::string> Extra;
    int32_t FriendshipVersion = 1;

    // Server first, then role, the reverse of CsdkUserKeyArg; both are strings, so a swap compiles
    // unnoticed.
    CsdkUserLoginReq(std::string serverID, std::string roleID)
        : RoleID(std::move(roleID)), ServerID(std::move(serverID)) {}
};

struct CsdkUserTokenLoginReq {
    bool isSupportReLogin = false;
    std::string ServerID;
    // Secret: never in a text form.
    std::string AuthCode;
    std::string AvatarUrl;
    CsdkMap<std::string> Extra;
    int32_t FriendshipVersion = 1;

    CsdkUserTokenLoginReq(std::string serverID, std::string authCode)
        : ServerID(std::move(serverID)), AuthCode(std::move(authCode)) {}
    // Leaves ServerID empty. With two strings the first is the server, so the auth code moves to
    // second place.
    explicit CsdkUserTokenLoginReq(std::string authCode) : AuthCode(std::move(authCode)) {}
};

struct CsdkUserReqAuthCodeArg {
    std::string productId;
    std::string serverId;
    std::string roleId;
    std::string roleName;
    std::string avatarUrl;
    int32_t gender = 0;
    CsdkMap<std::string> Extra;
};

struct CsdkChatLoginData {
    std::string productId;
    // Secret: travels, never printed.
    std::string productKey;
    std::string roleId;
    std::string roleName;
    std::string nickName;
    std::string serverId;
    std::string deviceId;

    // productKey is in the list and so is part of the mapped form; keep that output out of logs.
    VORN_JSON_FIELDS(CsdkChatLoginData, productId, productKey, roleId, roleName, nickName, serverId,
                     deviceId)
};

struct CsdkChatLoginResp {
    std::string uid;
    // Null until a reply supplies it, so uid can be present without login data.
    std::shared_ptr<CsdkChatLoginData> loginData;

    VORN_JSON_FIELDS(CsdkChatLoginResp, uid, loginData)
};

struct CsdkChatUserProfileReq : CsdkChatBaseReq {
    std::string uid;

    VORN_JSON_FIELDS_WITH_BASE(CsdkChatUserProfileReq, CsdkChatBaseReq, uid)
};

// Nothing here records which fields were set: a gender of 0 may be a choice or just the default.
// Only profile can show its absence, by being null.
struct CsdkChatUserProfileUpdateReq : CsdkChatBaseReq {
    std::string uid;
    int64_t version = 0;
    std::string roleName;
    std::string avatarUrl;
    int64_t fsv = 0;
    int32_t gender = 0;
    std::shared_ptr<CsdkChatProfile> profile;

    VORN_JSON_FIELDS_WITH_BASE(CsdkChatUserProfileUpdateReq, CsdkChatBaseReq, uid, version,
                               roleName, avatarUrl, fsv, gender, profile)
};

// Gives this instance of CsdkChatResp a name of its own and adds no fields.
struct CsdkChatUserProfileResp : CsdkChatResp<CsdkChatUserProfile> {};

struct CsdkChatQueryUidArgs : CsdkChatBaseReq {
    bool isCrossServer = false;
    std::string roleId;

    VORN_JSON_FIELDS_WITH_BASE(CsdkChatQueryUidArgs, CsdkChatBaseReq, isCrossServer, roleId)
};

struct CsdkChatQueryUidResp {
    std::string uid;

    VORN_JSON_FIELDS(CsdkChatQueryUidResp, uid)
};

}  // namespace vorn::chat
