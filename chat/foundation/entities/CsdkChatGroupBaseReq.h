/*
 * Groups the argument records for group and room requests, which hold values and do no checking.
 * Some extend CsdkChatBaseReq and so carry its common fields, such as productId and serverId;
 * others stand alone and hold only what is declared here. Where a type has no default constructor,
 * it cannot be built without its type and id strings.
 */
#pragma once

#include <string>
#include <vector>

#include "chat/foundation/entities/CsdkChatBaseReq.h"

namespace vorn::chat {

// Arguments of the group and chat-room requests.

struct CsdkChatGroupBaseReq : CsdkChatBaseReq {
    std::string groupType;
    std::string groupId;
    std::string customId;
};
struct CsdkChatGroupCreateReq : CsdkChatGroupBaseReq {
    std::string title;
};
struct CsdkChatGroupJoinReq : CsdkChatGroupBaseReq {
    std::string title;
};
// This and the next two add no fields; as separate types they let signatures tell quit, data and
// find requests apart.
struct CsdkChatGroupQuitReq : CsdkChatGroupBaseReq {};
struct CsdkChatGroupDataReq : CsdkChatGroupBaseReq {};
struct CsdkChatGroupFindReq : CsdkChatGroupBaseReq {};

struct CsdkChatGroupsArgs : CsdkChatBaseReq {
    std::string groupId;

    CsdkChatGroupsArgs() = default;
    explicit CsdkChatGroupsArgs(std::string groupIdValue) : groupId(std::move(groupIdValue)) {}
    // Two strings fill the inherited product and server and leave groupId empty; one string fills
    // groupId instead.
    CsdkChatGroupsArgs(std::string productIdValue, std::string serverIdValue) {
        productId = std::move(productIdValue);
        serverId = std::move(serverIdValue);
    }
};

// Extends CsdkChatBaseReq directly, so it has no customId: the group is named by groupId and
// groupType.
struct CsdkChatGroupMemberArgs : CsdkChatBaseReq {
    std::string groupId;
    std::string groupType;
};

struct CsdkChatGroupUpdateReq : CsdkChatBaseReq {
    std::string deviceId;
    std::string groupId;
    std::string iconUrl;
    std::string title;
};

struct CsdkGroupCheckRoleInArgs : CsdkChatBaseReq {
    std::string GroupType;
    std::string GroupCustomId;
    std::string GroupId;
};

struct CsdkChatGroupRevMArgs {
    std::string groupId;
    std::string groupType;
    std::string toUid;
    std::vector<std::string> uids;
};

struct CsdkChatGroupRoomReq {
    std::string roomId;
};

struct CsdkChatRoomGroupArgs {
    std::string groupType;
    std::string customId;
    std::vector<std::string> uids;
    std::string groupName;
};

struct CsdkGroupIntoReq {
    std::string GroupType;
    std::string CustomId;
    std::string GroupName;

    CsdkGroupIntoReq(std::string groupType, std::string customId)
        : GroupType(std::move(groupType)), CustomId(std::move(customId)) {}
};

struct CsdkGroupOutReq {
    std::string GroupType;
    std::string CustomId;

    CsdkGroupOutReq(std::string groupType, std::string customId)
        : GroupType(std::move(groupType)), CustomId(std::move(customId)) {}
};

struct CsdkGroupUsersReq {
    std::string GroupType;
    std::string GroupId;

    CsdkGroupUsersReq(std::string groupType, std::string groupID)
        : GroupType(std::move(groupType)), GroupId(std::move(groupID)) {}
};

// Type and custom id have no setters; only the name can be changed on its own after construction.
class CsdkGroupProfile {
public:
    CsdkGroupProfile(std::string groupType, std::string customID)
        : m_groupType(std::move(groupType)), m_customID(std::move(customID)) {}

    const std::string& GroupType() const { return m_groupType; }
    const std::string& CustomID() const { return m_customID; }
    std::string GroupName;

private:
    std::string m_groupType;
    std::string m_customID;
};

class CsdkCleanMsgGroupEntry {
public:
    CsdkCleanMsgGroupEntry(std::string type, std::string id)
        : m_type(std::move(type)), m_id(std::move(id)) {}

    const std::string& Type() const { return m_type; }
    const std::string& ID() const { return m_id; }
    std::string RedDotPath;

private:
    std::string m_type;
    std::string m_id;
};

struct CsdkChatEnableJoinRoomReq {
    std::string GroupID;
    std::string GroupType;

    // The id comes before the type, the opposite of CsdkGroupUsersReq; both are strings, so a swap
    // compiles.
    CsdkChatEnableJoinRoomReq(std::string groupID, std::string groupType)
        : GroupID(std::move(groupID)), GroupType(std::move(groupType)) {}
};

// Numbered separately from CsdkChatConversationAction: Create and Join agree, but Quit is 4 here
// and 6 there, so a cast between the two changes the meaning.
enum class CsdkChatGroupOperator : int32_t {
    Create = 0,
    Join = 1,
    Into = 2,
    Exit = 3,
    Quit = 4,
};

}  // namespace vorn::chat
