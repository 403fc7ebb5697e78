#pragma once

// The event names of the chat bus and their argument lists (text is std::string; a uid or a
// role id is text). Senders and handlers must use exactly these lists: the bus delivers only
// on an exact match of argument types.
namespace vorn::chat::VCEventKeys {

// CsdkChatCode, text
inline constexpr const char* SYSTEM_OnKicOff = "VCE.SYSTEM.OnKicOff";
// AsyncTcpClientStatus, key id text, message text
inline constexpr const char* SocketClientHandler = "VCE.SocketClientHandler";
// CsdkChatCode, int32 sequence, text
inline constexpr const char* RealtimeConnHandler = "VCE.RealtimeConnHandler";
// int32 sequence, int64 time stamp in milliseconds
inline constexpr const char* RealtimePong = "VCE.RealtimePong";
// no arguments
inline constexpr const char* ReveiceNotify = "VCE.ReveiceNotify";
// CsdkChatCode, text
inline constexpr const char* GetAllMessage = "VCE.GetAllMessage";
// CsdkChatCode, text
inline constexpr const char* MsgHandler = "VCE.MsgHandler";
// CsdkChatCode, v2.dto.message.model.MessagePackage, text (the new-message reminder is sent
// with a MessageRemind in its place and so reaches no package handler)
inline constexpr const char* RT_MsgObserverRt = "VCE.RT.MsgObserverRt";
// CsdkChatCode, text, room id text
inline constexpr const char* RT_RoomJoin = "VCE.RT.RoomJoin";
// CsdkChatCode, list of v2.dto.message.model.UserSession
inline constexpr const char* SessionList_load_After = "VCE.SessionList.load.After";
// CsdkChatCode, v2.dto.message.model.MessageGroup, text
inline constexpr const char* CsdkChatConnect_OnGroup_Into = "VCE.CsdkChatConnect.OnGroup.Into";
// CsdkChatCode, v2.dto.message.model.MessageGroup, text
inline constexpr const char* CsdkChatConnect_OnGroup_Quit = "VCE.CsdkChatConnect.OnGroup.Quit";
// CsdkChatCode, std::shared_ptr<CsdkChatGroupIntoResp> (null without a group), text
inline constexpr const char* CsdkChatConnectOp_OpGroupJoinReply =
    "VCE.CsdkChatConnectOp.OpGroupJoinReply";
// sent: CsdkChatCode, std::shared_ptr<CsdkChatGroupOutResp> (null without a group), text;
// handler: CsdkChatCode, text, v2.dto.group.model.event.GroupMemberRemovedEvent
inline constexpr const char* CsdkChatConnectOp_OpGroupQuitReply =
    "VCE.CsdkChatConnectOp.OpGroupQuitReply";
// CsdkChatCode, act token text, target role id, text
inline constexpr const char* FriendRefusedOpModel = "VCE.FriendRefusedOpModel";
// CsdkChatCode, text, RelationChangedReason, list of CsdkChatUserProfile
inline constexpr const char* REFRESH_FRIEND_NOTIFY = "VCE.REFRESH_FRIEND_NOTIFY";
// CsdkChatCode, text, act token text, role id
inline constexpr const char* REFRESH_DELETE_FRIEND_MSG_NOTIFY =
    "VCE.REFRESH_DELETE_FRIEND_MSG_NOTIFY";
// CsdkChatCode, text, uid, role id
inline constexpr const char* REFRESH_FRIEND_ADD_DELETE_PUSH_NOTIFY =
    "VCE.REFRESH_FRIEND_ADD_DELETE_PUSH_NOTIFY";
// CsdkChatCode, text, CsdkChatUserProfile
inline constexpr const char* ADD_FRIEND_NOTIFY = "VCE.ADD_FRIEND_NOTIFY";
// CsdkChatCode, text, blocked uid, unblocked uid
inline constexpr const char* NOTIFY_BLOCK_FRIEND_UID_UPDATE = "VCE.NOTIFY_BLOCK_FRIEND_UID_UPDATE";

// Server events, raised under the event type the server pushed. The JSON records travel as
// std::shared_ptr of the record, protocol messages by value.
// CsdkChatCode, text, CsdkUserConnectStatusData, UserConnectStatus
inline constexpr const char* VTE_UserConnected = "VTE:UserConnected";
inline constexpr const char* VTE_UserDisconnected = "VTE:UserDisconnected";
// CsdkChatCode, text, CsdkUserProfileChangedEventData
inline constexpr const char* VTE_UserProfileChanged = "VTE:UserProfileChanged";
// CsdkChatCode, text, CsdkUserStatusChangedEventData
inline constexpr const char* VTE_UserStatusChanged = "VTE:UserStatusChanged";
// CsdkChatCode, text, CsdkEventUserControlStatus
inline constexpr const char* VTE_UserControlChanged = "VTE:UserControlChanged";
// CsdkChatCode, text, CsdkEventMsgData
inline constexpr const char* VTE_RSFriendAdd = "VTE:RSFriendAdd";
// CsdkChatCode, text, v2.dto.relationship.event.RSFriendAddedEvent
inline constexpr const char* VTE_RSFriendAdded = "VTE:RSFriendAdded";
// CsdkChatCode, text, v2.dto.relationship.event.RSFriendDeletedEvent
inline constexpr const char* VTE_RSFriendDeleted = "VTE:RSFriendDeleted";
// CsdkChatCode, text, v2.dto.relationship.event.RSChangedEvent
inline constexpr const char* VTE_RSChanged = "VTE:RSChanged";
// CsdkChatCode, v2.dto.group.model.event.GroupQuitedEvent, text
inline constexpr const char* VTE_GroupQuited = "VTE:GroupQuited";
// CsdkChatCode, v2.dto.group.model.event.GroupMemberRemovedEvent, text
inline constexpr const char* VTE_GroupMemberRemoved = "VTE:GroupMemberRemoved";
// handler: CsdkChatCode, v2.dto.group.model.event.GroupJoinedEvent, text
inline constexpr const char* VTE_GroupJoinApply = "VTE:GroupJoinApply";
inline constexpr const char* VTE_GroupJoinInvite = "VTE:GroupJoinInvite";
// CsdkChatCode, v2.dto.message.model.MessageGroup, text
inline constexpr const char* VTE_GroupJoined = "VTE:GroupJoined";
// CsdkChatCode, text, CsdkGroupDismissedEventData
inline constexpr const char* VTE_GroupDismissed = "VTE:GroupDismissed";
// CsdkChatCode, text, CsdkGroupProfileChangedData
inline constexpr const char* VTE_GroupProfileChanged = "VTE:GroupProfileChanged";
// CsdkChatCode, text, UserCustomEventData
inline constexpr const char* VTE_Custom = "VTE:Custom";

// The UI bus's one event: CsdkChatCode, text, CsdkChatNotifyType, CsdkMsgResp<T>.
inline constexpr const char* VCUI_MsgSystemHandle_CsdkMsgResp = "VCUI.MsgSystemHandle.CsdkMsgResp";

}  // namespace vorn::chat::VCEventKeys
