/*
 * Turns protobuf chat messages of either protocol generation into CsdkMsgStruct records. Both
 * single-message overloads and the list version run through the one Convert template, which copies
 * the fields, asks CsdkMsgStructUtil whether the local user is the sender and fills in a client id
 * where a custom message has none. Nothing is shared between calls, and each message becomes a new
 * record.
 */
#include "chat/data/convert/CsdkMsgStructConvert.h"

#include "chat/data/convert/CsdkMsgStructUtil.h"
#include "chat/foundation/entities/CsdkChatSession.h"
#include "runtime/ids/ObjectId.h"

namespace vorn::chat {
namespace {

constexpr int32_t kCustomSessionType = 3;

// Both generations' messages carry the same fields under the same names.
template <class Message>
std::shared_ptr<CsdkMsgStruct> Convert(const Message& message, const std::string& localUserMark) {
    auto msg = std::make_shared<CsdkMsgStruct>();
    msg->sessionType = message.sessiontype();
    msg->targetId = message.targetid();
    msg->status = message.status();
    msg->sequence = message.sequence();
    msg->msgId = message.msgid();
    msg->prevMsgId = message.prevmsgid();
    msg->clientMsgId = message.clientmsgid();
    msg->time = message.time();
    msg->msgType = message.msgtype();
    msg->content = message.content();
    // session and fromUser stay null unless the message carries them, so code that reads the
    // record has to test both.
    if (message.has_session()) {
        msg->session = std::make_shared<CsdkChatSession>();
        msg->session->sessionId = message.session().sessionid();
    }
    if (message.has_fromuser()) {
        const auto& from = message.fromuser();
        auto user = std::make_shared<CsdkCharUserBaseInfo>();
        user->uid = from.uid();
        user->roleId = from.roleid();
        user->roleName = from.rolename();
        user->avatarUrl = from.avatarurl();
        user->gender = from.gender();
        user->version = from.version();
        user->serverId = from.serverid();
        msg->fromUser = std::move(user);
    }
    for (const auto& [key, value] : message.payload()) msg->payload[key] = value;
    // Runs after fromUser is filled, since the check compares the sender's mark. The result can be
    // ignored because a match also sets IsSelfMsg on the record.
    CsdkMsgStructUtil::IsMsgSelfSend(*msg, localUserMark);
    // Park keys its buffer by msgId, or else by clientMsgId, and refuses a message with neither;
    // the new id keeps such a custom message deliverable.
    if (msg->sessionType == kCustomSessionType && msg->clientMsgId.empty())
        msg->clientMsgId = runtime::ObjectId::NewObjectId().ToString();
    return msg;
}

}  // namespace

std::shared_ptr<CsdkMsgStruct> CsdkMsgStructConvert::PbMessage2CsdkMsgStruct(
    const zezedu::client::v2::dto::message::model::Message& message,
    const std::string& localUserMark) {
    return Convert(message, localUserMark);
}

std::shared_ptr<CsdkMsgStruct> CsdkMsgStructConvert::PbMessage2CsdkMsgStruct(
    const zezedu::client::v3beta::dto::message::model::Message& message,
    const std::string& localUserMark) {
    return Convert(message, localUserMark);
}

CsdkMsgStructConvert::MsgList CsdkMsgStructConvert::PbMessageList2CsdkMsgStruct(
    const google::protobuf::RepeatedPtrField<zezedu::client::v2::dto::message::model::Message>&
        messages,
    const std::string& localUserMark) {
    MsgList list;
    list.reserve(static_cast<size_t>(messages.size()));
    for (const auto& message : messages) list.push_back(Convert(message, localUserMark));
    return list;
}

}  // namespace vorn::chat
