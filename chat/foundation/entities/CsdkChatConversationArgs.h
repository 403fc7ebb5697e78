/*
 * Carries the game's choices for opening a conversation: a base holds the action, configuration
 * and extras, and derived classes add the identifiers. The constructors require those identifiers,
 * while names and titles are public fields that stay empty unless the game sets them later.
 * Nothing here checks a value, so an empty identifier is stored as given.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "chat/foundation/entities/CsdkChatConversationConf.h"
#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::chat {

enum class CsdkChatConversationAction : int32_t {
    Create = 0,
    Join = 1,
    InviteJoin = 2,
    InviteJoinAgree = 3,
    JoinApply = 4,
    JoinApplyAgree = 5,
    Quit = 6,
};

// How the game opens a conversation; every kind starts with the action Join.
class CsdkChatConversationArgs {
public:
    // Virtual so that an object of a derived class can be destroyed through a base pointer.
    virtual ~CsdkChatConversationArgs() = default;

    CsdkChatConversationAction ConversationAction = CsdkChatConversationAction::Join;
    // Null until set; a CsdkChatConversation built with a null configuration uses the shared
    // default.
    std::shared_ptr<CsdkChatConversationConf> Conf;
    CsdkMap<CsdkObject> Extra;
};

class CsdkSingleConversationArgs : public CsdkChatConversationArgs {
public:
    CsdkSingleConversationArgs(std::string roleID, std::string serverid)
        : m_roleID(std::move(roleID)), m_serverId(std::move(serverid)) {}

    std::string RoleName;
    const std::string& RoleID() const { return m_roleID; }
    const std::string& ServerId() const { return m_serverId; }

private:
    std::string m_roleID;
    std::string m_serverId;
};

class CsdkSingleConversationCrossServerArgs : public CsdkChatConversationArgs {
public:
    // The server comes first here and the role second, the reverse of CsdkSingleConversationArgs;
    // both are plain strings, so swapped arguments still compile.
    CsdkSingleConversationCrossServerArgs(std::string serverId, std::string roleId)
        : ServerId(std::move(serverId)), RoleId(std::move(roleId)) {}

    std::string ServerId;
    std::string RoleId;
};

class CsdkChatRoomConversationArgs : public CsdkChatConversationArgs {
public:
    CsdkChatRoomConversationArgs(std::string roomType, std::string customId)
        : roomType(std::move(roomType)), m_customId(std::move(customId)) {}

    std::string Title;
    // Writable after construction, unlike the custom id, and RoomType() returns its current value.
    std::string roomType;
    const std::string& RoomType() const { return roomType; }
    const std::string& CustomId() const { return m_customId; }

private:
    std::string m_customId;
};

class CsdkGroupConversationArgs : public CsdkChatConversationArgs {
public:
    CsdkGroupConversationArgs(std::string groupType, std::string customId)
        : m_groupType(std::move(groupType)), m_customId(std::move(customId)) {}

    std::string GroupName;
    const std::string& GroupType() const { return m_groupType; }
    const std::string& CustomId() const { return m_customId; }

private:
    std::string m_groupType;
    std::string m_customId;
};

}  // namespace vorn::chat
