/*
 * Models the payloads of server notifications as JSON-mapped records, built from small user, group
 * and status parts. An event holds its parts through shared pointers that start null, so a handler
 * has to test each one before use. Several parts look alike but differ in members or integer
 * widths, and each event names the variant it carries. Choose the record by event type, since
 * member names such as user, fromUser and distUser vary between them.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "chat/foundation/entities/CsdkChatGroupResp.h"
#include "chat/foundation/entities/CsdkJsonMapper.h"
#include "chat/foundation/entities/CsdkMsgResp.h"

namespace vorn::chat {

// The data of the system-notify pushes and their parts, by their wire member names.

// roleId and RoleID are separate members, each filled from the member of exactly that name.
struct UserSimpleStruct {
    std::string uid;
    std::string roleId;
    std::string RoleID;
    std::string roleName;
    std::string avatarUrl;
    // 16 bits here and 32 in UserSimpleData, while version is 64 bits here and 32 there; copying
    // between the two can narrow a value.
    int16_t gender = 0;
    int64_t version = 0;
    std::string serverId;
    CsdkMap<std::string> extra;

    VORN_JSON_FIELDS(UserSimpleStruct, uid, roleId, RoleID, roleName, avatarUrl, gender, version,
                     serverId, extra)
};

struct GroupSimpleStruct {
    std::string groupId;
    std::string customId;
    std::string title;
    std::string type;
    std::string owner;
    std::string iconUrl;

    VORN_JSON_FIELDS(GroupSimpleStruct, groupId, customId, title, type, owner, iconUrl)
};

// Adds no members, but is a type of its own, so templates and overloads can tell it from its base.
struct GroupSimpleData : GroupSimpleStruct {};

// Repeats the members of GroupSimpleStruct instead of deriving from it, so the two do not convert
// to each other; serverId and extra are the additions.
struct CsdkGroupSimple {
    std::string groupId;
    std::string customId;
    std::string title;
    std::string type;
    std::string owner;
    std::string iconUrl;
    std::string serverId;
    CsdkMap<std::string> extra;

    VORN_JSON_FIELDS(CsdkGroupSimple, groupId, customId, title, type, owner, iconUrl, serverId,
                     extra)
};

// Smaller than UserSimpleStruct: it has neither the second role id spelling nor the extra map.
struct UserSimpleData {
    std::string uid;
    std::string roleId;
    std::string roleName;
    std::string avatarUrl;
    int32_t gender = 0;
    int32_t version = 0;
    std::string serverId;

    VORN_JSON_FIELDS(UserSimpleData, uid, roleId, roleName, avatarUrl, gender, version, serverId)
};

// This and the next type share all members of UserSimpleData, yet neither converts to the other.
struct UserBasesicData : UserSimpleData {};
struct CsdkGroupUserSimple : UserSimpleData {};

// The same pair, in the same order, from which CsdkChatUserProfile builds its mark, so it can lead
// to a cached user.
struct UserKeyStruct {
    std::string serverId;
    std::string roleId;

    VORN_JSON_FIELDS(UserKeyStruct, serverId, roleId)
};

struct UserStatusStruct {
    // A bool here but an int32_t in CsdkChatUserProfile, so applying this status to a profile
    // converts true to 1.
    bool isOnline = false;
    int64_t lastOnlineTime = 0;
    CsdkMap<std::string> extra;

    VORN_JSON_FIELDS(UserStatusStruct, isOnline, lastOnlineTime, extra)
};

// The user's message and talk control states.
struct UserControlStatus {
    int32_t message = 0;
    int32_t talk = 0;

    VORN_JSON_FIELDS(UserControlStatus, message, talk)
};

// "VTE:RSFriendAdd", "VTE:RSFriendAdded", "VTE:RSFriendDeleted", friend notify 3001 and 3002.
struct CsdkEventMsgData {
    std::string productId;
    // Two users of the same type take part, so the member name is all that tells them apart.
    std::shared_ptr<UserSimpleStruct> fromUser;
    std::shared_ptr<UserSimpleStruct> distUser;
    // Secret: never in a text form.
    std::string actToken;

    VORN_JSON_FIELDS(CsdkEventMsgData, productId, fromUser, distUser, actToken)
};

// "VTE:GroupQuited", "VTE:GroupJoinApply", "VTE:GroupJoinInvite".
struct CsdkEventGroupData {
    std::string productId;
    // A single user, unlike CsdkEventMsgData, which has two.
    std::shared_ptr<UserSimpleStruct> user;
    std::shared_ptr<GroupSimpleStruct> group;

    VORN_JSON_FIELDS(CsdkEventGroupData, productId, user, group)
};

// "VTE:GroupMemberRemoved".
struct GroupMemberRemovedEventStruct {
    std::string productId;
    // A removal involves two users besides the group, so CsdkEventGroupData, with its one user
    // member, cannot stand in for this record.
    std::shared_ptr<UserSimpleStruct> fromUser;
    std::shared_ptr<UserSimpleStruct> distUser;
    std::shared_ptr<GroupSimpleStruct> group;

    VORN_JSON_FIELDS(GroupMemberRemovedEventStruct, productId, fromUser, distUser, group)
};

// "VTE:UserConnected", "VTE:UserDisconnected".
struct CsdkUserConnectStatusData {
    std::string productId;
    std::shared_ptr<UserBasesicData> user;

    VORN_JSON_FIELDS(CsdkUserConnectStatusData, productId, user)
};

// "VTE:UserStatusChanged".
struct CsdkUserStatusChangedEventData {
    std::string productId;
    std::string uid;
    // The user is named twice, by uid above and by server and role here; this pointer can be null
    // while uid is filled.
    std::shared_ptr<UserKeyStruct> userKey;
    std::shared_ptr<UserStatusStruct> status;

    VORN_JSON_FIELDS(CsdkUserStatusChangedEventData, productId, uid, userKey, status)
};

// "VTE:UserProfileChanged".
struct CsdkUserProfileChangedEventData {
    std::string productId;
    std::string uid;
    // Carries the user's basic fields alone, so profile data such as friend state is not part of
    // this event.
    std::shared_ptr<UserSimpleData> user;

    VORN_JSON_FIELDS(CsdkUserProfileChangedEventData, productId, uid, user)
};

// "VTE:UserControlChanged".
struct CsdkEventUserControlStatus {
    std::string productId;
    std::string uid;
    // Null means no status was given, which differs from a status whose two states are both 0.
    std::shared_ptr<UserControlStatus> status;

    VORN_JSON_FIELDS(CsdkEventUserControlStatus, productId, uid, status)
};

// "VTE:GroupDismissed".
struct CsdkGroupDismissedEventData {
    std::string productId;
    // This group type has no serverId, unlike the one in CsdkGroupProfileChangedData.
    std::shared_ptr<GroupSimpleData> group;
    std::shared_ptr<UserSimpleData> user;

    VORN_JSON_FIELDS(CsdkGroupDismissedEventData, productId, group, user)
};

// "VTE:GroupProfileChanged".
struct CsdkGroupProfileChangedData {
    std::string productId;
    // The fuller group type, with serverId and extra beside the basic fields.
    std::shared_ptr<CsdkGroupSimple> group;
    std::shared_ptr<CsdkGroupUserSimple> user;

    VORN_JSON_FIELDS(CsdkGroupProfileChangedData, productId, group, user)
};

// "VTE:Custom".
struct UserCustomEventData {
    // Kept as plain text; a handler that expects structure inside has to parse it itself.
    std::string content;

    VORN_JSON_FIELDS(UserCustomEventData, content)
};

// Uses the fuller CsdkChatUser and CsdkChatGroupResp in place of the simple parts above, so code
// written for those parts does not take these pointers.
struct CsdkNotityMsgData {
    std::string productId;
    int16_t source = 0;
    std::shared_ptr<CsdkChatUser> user;
    std::shared_ptr<CsdkChatGroupResp> group;

    VORN_JSON_FIELDS(CsdkNotityMsgData, productId, source, user, group)
};

}  // namespace vorn::chat
