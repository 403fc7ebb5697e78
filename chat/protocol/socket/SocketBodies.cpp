/*
 * Gives the generated protobuf descriptor for an op of the realtime connection, using separate
 * switches for requests, replies and pushes. No op name stands in two of them, so the caller must
 * know which role a frame has before asking. The descriptors belong to the protobuf library and
 * must not be deleted.
 */
#include "chat/protocol/socket/SocketBodies.h"

#include "client/v2/dto/message/model/message_model.pb.h"
#include "client/v2/dto/operation.pb.h"
#include "client/v2/dto/protocol.pb.h"
#include "client/v2/dto/tcp.pb.h"

namespace vorn::chat {

namespace dto = zezedu::client::v2::dto;
using Op = dto::Proto;

const google::protobuf::Descriptor* SocketBodies::RequestBody(int op) {
    switch (op) {
        case Op::OpHeartbeat:
            return dto::HeartbeatRequest::descriptor();
        case Op::OpAuth:
            return dto::AuthRequest::descriptor();
        case Op::OpJoinRoom:
            return dto::RoomJoinRequest::descriptor();
        case Op::OpQuitRoom:
            return dto::RoomQuitRequest::descriptor();
        default:
            return nullptr;
    }
}

// Expects the reply's own op. A caller that holds only the request op converts it with ReplyOp
// first, which adds one.
const google::protobuf::Descriptor* SocketBodies::ReplyData(int replyOp) {
    switch (replyOp) {
        case Op::OpHeartbeatReply:
            return dto::HeartbeatResponse::descriptor();
        case Op::OpAuthReply:
            return dto::AuthResponse::descriptor();
        case Op::OpJoinRoomReply:
            return dto::RoomJoinResponse::descriptor();
        case Op::OpQuitRoomReply:
            // The generated type is spelled RoomQuiteResponse, unlike its request RoomQuitRequest,
            // so the name must stay as it is.
            return dto::RoomQuiteResponse::descriptor();
        default:
            return nullptr;
    }
}

const google::protobuf::Descriptor* SocketBodies::PushBody(int op) {
    switch (op) {
        case Op::OpSysNotify:
            return dto::message::model::Notify::descriptor();
        case Op::OpSysCommand:
            return dto::Command::descriptor();
        case Op::OpMsgRemind:
            return dto::message::model::MessageRemind::descriptor();
        case Op::OpMsgPackage:
            return dto::message::model::MessagePackage::descriptor();
        default:
            return nullptr;
    }
}

}  // namespace vorn::chat
