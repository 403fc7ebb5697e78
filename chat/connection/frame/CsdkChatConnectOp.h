#pragma once

#include <cstdint>

namespace vorn::chat {

// The operation codes of the realtime connection. A reply is always its request plus 1; the
// four pushes arrive unasked with sequence number 0, and their "request" codes are never
// sent: they exist so that a push is accepted like a reply.
enum class CsdkChatConnectOp : int32_t {
    OpHandshake = 0,
    OpHandshakeReply = 1,
    OpHeartbeat = 2,
    OpHeartbeatReply = 3,
    OpSendMsg = 4,
    OpSendMsgReply = 5,
    OpDisconnectReply = 6,
    OpAuth = 7,
    OpAuthReply = 8,
    OpMessage = 9,
    OpProtoReady = 10,
    OpProtoFinish = 11,
    OpChangeRoom = 12,
    OpChangeRoomReply = 13,
    OpSub = 14,
    OpSubReply = 15,
    OpUnsub = 16,
    OpUnsubReply = 17,
    OpJoinRoom = 18,
    OpJoinRoomReply = 19,
    OpQuitRoom = 20,
    OpQuitRoomReply = 21,
    OpFriendAdd = 22,
    OpFriendAddReply = 23,
    OpFriendAddAgree = 24,
    OpFriendAddAgreeReply = 25,
    OpUserBlock = 26,
    OpUserBlockReply = 27,
    OpUserUnBlock = 28,
    OpUserUnBlockReply = 29,
    OpGroupCreate = 30,
    OpGroupCreateReply = 31,
    OpGroupJoin = 32,
    OpGroupJoinReply = 33,
    OpGroupInviteJoin = 36,
    OpGroupInviteJoinReply = 37,
    OpGroupInviteJoinAgree = 38,
    OpGroupInviteJoinAgreeReply = 39,
    OpGroupQuit = 40,
    OpGroupQuitReply = 41,
    OpGroupDismiss = 42,
    OpGroupDismissReply = 43,
    OpGroupJoinApply = 44,
    OpGroupJoinApplyReply = 45,
    OpGroupJoinApplyAgree = 46,
    OpGroupJoinApplyAgreeReply = 47,
    OpGroupCreateInvite = 48,
    OpGroupCreateInviteReply = 49,
    OpGroupCreateInviteAgree = 50,
    OpGroupCreateInviteAgreeReply = 51,
    OpGroupRemoveMember = 52,
    OpGroupRemoveMemberReply = 53,
    OpDeleteFriend = 54,
    OpDeleteFriendReply = 55,
    OpFriendRefused = 56,
    OpFriendRefusedReply = 57,
    OpSysNotifyCom = 999,
    OpSysNotify = 1000,
    OpCommandOp = 1001,
    OpCommandNotify = 1002,
    OpMsgNotify = 1002,
    OpMsgNotifyRep = 1003,
    UserSessionRes = 1004,
    UserSessionRep = 1005,
};

constexpr int32_t ToInt(CsdkChatConnectOp op) {
    return static_cast<int32_t>(op);
}

}  // namespace vorn::chat
