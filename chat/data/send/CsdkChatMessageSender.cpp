/*
 * Turns a built message into a request, hands it to the connection and reports the outcome through
 * the caller's callback. The message itself rides along as the request's extra value, so the reply
 * handler can give it back without keeping state here. A successful reply also goes through
 * MarkSendSuccess, which stamps the session's last send time. System messages take another road:
 * they get their place from the local history and are written into it without touching the
 * connection.
 */
#include "chat/data/send/CsdkChatMessageSender.h"

#include <utility>

#include "chat/connection/managers/CsdkManagerLog.h"
#include "chat/data/store/CsdkChatConversationTopic.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/foundation/utils/ChatTime.h"
#include "runtime/threading/VSLoom.h"

namespace vorn::chat {

CsdkChatMessageSender::CsdkChatMessageSender(std::weak_ptr<ICsdkDataContext> hub, bool resend)
    : m_hub(std::move(hub)), _resend(resend) {}

void CsdkChatMessageSender::Send(std::shared_ptr<CsdkMessage> message,
                                 CsdkMsgSendDp::MsgSendCall callback, bool /*resend*/) {
    if (!message) {
        if (callback) callback(CsdkChatCode::CODE_FAIL, "send message is null", nullptr);
        return;
    }
    if (!message->BizSendReq) {
        if (callback) callback(CsdkChatCode::CODE_FAIL, "send message.BizSendReq is null", message);
        return;
    }
    // The reference stays valid because message, held by this call, owns BizSendReq; the request
    // receives copies of its fields.
    const auto& biz = *message->BizSendReq;
    SendRequest request;
    request.set_content(biz.content);
    request.set_targetid(biz.targetId);
    request.set_sessiontype(biz.sessionType);
    request.set_msgtype(biz.msgType);
    request.set_clientmsgid(biz.clientMsgId);
    // Only voice messages carry a translation, so the cast doubles as the type test; for other
    // kinds sdkextra gets no such entry.
    if (auto voice = std::dynamic_pointer_cast<CsdkVoiceMessage>(message))
        (*request.mutable_sdkextra())["translation"] = voice->translation;
    for (const auto& [key, value] : biz.payload) (*request.mutable_payload())[key] = value;

    auto hub = Hub();
    auto connection = hub ? hub->Connection() : nullptr;
    if (!connection) {
        if (callback)
            callback(CsdkChatCode::CODE_ERROR, "CsdkMessageMrg is not available", message);
        return;
    }
    // The pending reply holds the sender weakly, so a request in flight does not prolong its life.
    // If the sender is gone by then, only the time stamp is skipped; the callback still runs.
    std::weak_ptr<CsdkChatMessageSender> weak = weak_from_this();
    connection->MessageSend(
        std::move(request), "CsdkChatMessageSender.Send",
        [weak, callback](
            CsdkChatCode code, std::string text,
            std::shared_ptr<zezedu::client::v2::dto::message::MessageSendResponse> reply,
            std::shared_ptr<SendRequest> sent, std::any extra) {
            LogHelper::LogTrack([&] {
                return "[5]------ CsdkChatMessageSender.Send=> code:" + ToString(code) +
                       " | msg:" + text + " |resp:" + (reply ? reply->ShortDebugString() : "") +
                       " | extra:" + CsdkManagerLog::ExtraText(extra);
            });
            // The pointer form of any_cast gives null instead of throwing when extra holds another
            // type. The match is exact: a shared_ptr to a derived message type would not be found
            // here.
            const auto* sentMessage = std::any_cast<std::shared_ptr<CsdkMessage>>(&extra);
            if (!sentMessage || !*sentMessage) return;
            if (code == CsdkChatCode::CODE_SUCCEED) {
                if (auto self = weak.lock(); self && sent) self->MarkSendSuccess(*sent);
                if (callback) callback(code, "", *sentMessage);
                return;
            }
            if (callback) callback(code, text, *sentMessage);
        },
        std::shared_ptr<CsdkMessage>(message));
}

void CsdkChatMessageSender::MarkSendSuccess(const SendRequest& request) {
    const int64_t now = ChatTime::UtcNowMs() / 1000;
    // Session type 1 and target "42" give "1:42".
    const std::string key = std::to_string(request.sessiontype()) + ":" + request.targetid();
    auto hub = Hub();
    if (auto connection = hub ? hub->Connection() : nullptr)
        connection->SessionMarkSendTimeStamp(key, now);
}

void CsdkChatMessageSender::SendSystemMessage(std::shared_ptr<CsdkMessage> message,
                                              LocalMessageCall callback) {
    if (!message || !message->MsgStruct) {
        if (callback) callback(CsdkChatCode::CODE_FAIL, "message is null");
        return;
    }
    auto hub = Hub();
    auto history = hub ? hub->MsgHistory() : nullptr;
    const auto& conversation = message->ChatConversation();
    const std::string sessionMark = conversation ? conversation->SessionMark() : std::string();
    auto record = message->MsgStruct;
    if (history) {
        // The local record borrows the sequence and id of the last stored message, so it sorts
        // beside it: after a last message with sequence 41 the record also gets 41. With an empty
        // history it keeps its own values.
        if (auto last = history->GetLastSeq(sessionMark)) {
            record->sequence = last->sequence;
            record->msgId = last->clientMsgId;
        }
    }
    record->m_messageType = CsdkMsgFromEnum::Local;
    // A non-null history implies a live hub, which is why hub is used here without another test.
    if (history) {
        // The store's own record of the conversation takes the newest message.
        auto topic = hub->Topic();
        auto cached = topic ? topic->RecentConversationBySessionMark(sessionMark) : nullptr;
        history->HistoryCachePopSelf(sessionMark, cached, record);
    }
    // The callback is captured by value because it runs after this method has returned.
    runtime::VSLoom::QueueOnMainThread([callback] {
        if (callback) callback(CsdkChatCode::CODE_SUCCEED, "");
    });
}

}  // namespace vorn::chat
