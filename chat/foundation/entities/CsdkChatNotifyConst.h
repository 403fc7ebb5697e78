/*
 * Gathers the text constants that name events and commands, so that senders and receivers share
 * one spelling. They are C string pointers, and == between two of them compares addresses; compare
 * through std::string or std::string_view, as CsdkCommandTypeUtil::Decode does. The prefixes
 * differ in punctuation as well as letters: "VTE:" and "VTC:" end in a colon, "VCE." in a dot.
 */
#pragma once

namespace vorn::chat {

// Event-bus keys, server event types and server commands.
struct CsdkChatNotifyConst {
    static constexpr const char* OnMsgObserverRt = "VCE.RT.MsgObserverRt";
    static constexpr const char* EventUserConnected = "VTE:UserConnected";
    static constexpr const char* EventUserDisconnected = "VTE:UserDisconnected";
    static constexpr const char* EventUserProfileChanged = "VTE:UserProfileChanged";
    static constexpr const char* EventUserStatusChanged = "VTE:UserStatusChanged";
    static constexpr const char* EventUserControlChanged = "VTE:UserControlChanged";
    // This text begins with the whole of EventRSFriendAdd, so a prefix test for the shorter one
    // would match both; compare full texts.
    static constexpr const char* EventRSFriendAdded = "VTE:RSFriendAdded";
    static constexpr const char* EventRSFriendAdd = "VTE:RSFriendAdd";
    static constexpr const char* EventRSFriendDeleted = "VTE:RSFriendDeleted";
    static constexpr const char* EventRSChanged = "VTE:RSChanged";
    static constexpr const char* EventGroupJoinApply = "VTE:GroupJoinApply";
    static constexpr const char* EventGroupJoinInvite = "VTE:GroupJoinInvite";
    static constexpr const char* EventGroupQuited = "VTE:GroupQuited";
    static constexpr const char* EventGroupJoined = "VTE:GroupJoined";
    static constexpr const char* EventGroupMemberRemoved = "VTE:GroupMemberRemoved";
    static constexpr const char* EventGroupDismissed = "VTE:GroupDismissed";
    // The text has no "User" in it, so it cannot be derived from the constant's name.
    static constexpr const char* EventUserCustom = "VTE:Custom";
    static constexpr const char* EventGroupProfileChanged = "VTE:GroupProfileChanged";
    // CsdkCommandTypeUtil::Decode recognises this command and the next two.
    static constexpr const char* CommandKickOff = "VTC:KickOff";
    static constexpr const char* CommandRoomQuit = "VTC:RoomQuit";
    static constexpr const char* CommandMessageClean = "VTC:MsgClean";
    // From here on the commands start with "VCE." and Decode gives VTC_Unknown for them.
    static constexpr const char* CommandFriendRefusedOpModel = "VCE.FriendRefusedOpModel";
    static constexpr const char* CommandREFRESH_FRIEND_ADD_DELETE_PUSH_NOTIFY =
        "VCE.REFRESH_FRIEND_ADD_DELETE_PUSH_NOTIFY";
    static constexpr const char* CommandREFRESH_DELETE_FRIEND_MSG_NOTIFY =
        "VCE.REFRESH_DELETE_FRIEND_MSG_NOTIFY";
    static constexpr const char* CommandREFRESH_FRIEND_NOTIFY = "VCE.REFRESH_FRIEND_NOTIFY";
    static constexpr const char* CommandADD_FRIEND_NOTIFY = "VCE.ADD_FRIEND_NOTIFY";
};

}  // namespace vorn::chat
