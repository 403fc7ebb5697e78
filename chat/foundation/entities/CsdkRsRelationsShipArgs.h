/*
 * Holds the arguments and results of friend and relationship operations. Many arguments extend
 * CsdkChatBaseReq, some only to give an operation its own type, while others are standalone
 * records filled through a constructor. Batch operations take lists of role and server pairs, and
 * their result records carry a code per role. The result records declare mapper fields; the
 * argument records declare none of their own.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkChatBaseReq.h"
#include "chat/foundation/entities/CsdkChatNotifyType.h"
#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::chat {

// Arguments and results of the relationship operations.

struct CsdkChatUserBaseArgs : CsdkChatBaseReq {
    int32_t plat = 0;
    std::string uid;
};
// Adds nothing but a distinct type, so arguments for one operation cannot be passed by mistake
// where another's are expected.
struct CsdkChatQueryProArgs : CsdkChatUserBaseArgs {};
struct CsdkFriendApplyListReq : CsdkChatUserBaseArgs {};
struct CsdkChatAccetAllFriendApplyReq : CsdkChatUserBaseArgs {
    std::string actToken;
};

struct CsdkChatAcceptFriendArgs : CsdkChatBaseReq {
    std::string actToken;
};
// Same shape as CsdkChatAcceptFriendArgs but unrelated to it, so accepting and refusing cannot be
// mixed up at compile time.
struct CsdkChatRefusedFriendArgs : CsdkChatBaseReq {
    std::string actToken;
};
struct CsdkChatFriendshipNotifyArgs : CsdkChatBaseReq {};

struct CsdkChatAddFriendOpArgs {
    std::string toRoleId;
    std::string fromRoleId;
    std::string actToken;
    std::string from;
};

struct CsdkChatFriendOpArgs {
    std::string toRoleId;
    std::string fromRoleId;
    std::string from;
    std::string toUid;
    std::string actToken;
};

struct CsdkChatAcceptAllFriendApplyItem {
    std::string actToken;
    std::string msg;
    // The cast starts the field at number 0 without relying on a named member.
    CsdkChatNotifyType result = static_cast<CsdkChatNotifyType>(0);

    VORN_JSON_FIELDS(CsdkChatAcceptAllFriendApplyItem, actToken, msg, result)
};

struct CsdkChatAccetAllFriendApplyRespone {
    // The entries are shared pointers, so an entry can be null as well as the list being empty.
    std::vector<std::shared_ptr<CsdkChatAcceptAllFriendApplyItem>> list;

    VORN_JSON_FIELDS(CsdkChatAccetAllFriendApplyRespone, list)
};

// Root of a chain in which each level adds one field: roleId here, then extra for applying, then
// distUid.
struct CsdkRsRelationsShipArgs : CsdkChatBaseReq {
    std::string roleId;
};
struct CsdkRsRelationShipApplyArgs : CsdkRsRelationsShipArgs {
    CsdkObject extra;
};
// The target once its uid is known.
struct CsdkRsRelationShipInnerArgs : CsdkRsRelationShipApplyArgs {
    std::string distUid;
};
// Delete, block and unblock derive from the root of the chain and not from the apply arguments, so
// they have no extra.
struct CsdkRsRelationShipDeleteFriendArgs : CsdkRsRelationsShipArgs {};
struct CsdkRsRelationShipBlockFriendArgs : CsdkRsRelationsShipArgs {};
struct CsdkRsRelationShipUnBlockFriendArgs : CsdkRsRelationsShipArgs {};

struct CsdkRsRelationShipCorssServerArgs {
    std::string RoleId;
    std::string ServerId;
    CsdkObject extra;

    // Role first, then server. Both are strings, so swapped arguments still compile;
    // CsdkUserLoginReq takes them in the opposite order.
    CsdkRsRelationShipCorssServerArgs(std::string roleId, std::string serverId)
        : RoleId(std::move(roleId)), ServerId(std::move(serverId)) {}
};

struct CsdkUserKeyArg {
    std::string roleId;
    std::string serverId;

    // The same order as above, role then server, and there is no default constructor, so a key is
    // made with both parts given.
    CsdkUserKeyArg(std::string m_Rold, std::string m_ServerId)
        : roleId(std::move(m_Rold)), serverId(std::move(m_ServerId)) {}
};

struct CsdkRelationShipBatchGetUserStatusArgs {
    std::vector<std::shared_ptr<CsdkUserKeyArg>> List;
};
struct CsdkReRelationShipBatchDeleteArgs {
    std::vector<std::shared_ptr<CsdkUserKeyArg>> List;
};

struct CsdkRelationShipFriendInfoUpdateArgs {
    std::string serverId;
    std::string roleId;
    CsdkMap<std::string> extra;
};

// One role's result of a batch operation.
struct CsdkRelationShipBatchCallbackData {
    // Held per role, so one batch can report different outcomes for different roles.
    CsdkChatCode code = static_cast<CsdkChatCode>(0);
    std::string msg;
    std::string roleId;
    std::string serverId;

    VORN_JSON_FIELDS(CsdkRelationShipBatchCallbackData, code, msg, roleId, serverId)
};

struct CsdkRelationShipUserStatusData {
    std::string roleId;
    std::string serverId;
    // The defaults look like a role that is offline, so read code before taking this as an answer.
    bool isOnline = false;
    int64_t lastOnlineTime = 0;
    CsdkMap<std::string> extra;
    CsdkChatCode code = static_cast<CsdkChatCode>(0);
    std::string msg;

    VORN_JSON_FIELDS(CsdkRelationShipUserStatusData, roleId, serverId, isOnline, lastOnlineTime,
                     extra, code, msg)
};

struct FriendAddReq {
    std::string ToRoleId;
    std::string FromNote;

    // Only the target role is required; FromNote stays empty unless set afterwards. Being
    // explicit, it keeps a bare string from turning into a request.
    explicit FriendAddReq(std::string toRoleId) : ToRoleId(std::move(toRoleId)) {}
};

struct FriendListReq {
    bool ContainBlock = false;

    // Explicit, so that a stray bool, or a pointer or number converting to one, does not silently
    // become a request.
    explicit FriendListReq(bool containBlock) : ContainBlock(containBlock) {}
};

struct AcceptAddFriendReq {
    // Secret: never in a text form.
    std::string ActionToken;

    explicit AcceptAddFriendReq(std::string actionToken) : ActionToken(std::move(actionToken)) {}
};

}  // namespace vorn::chat
