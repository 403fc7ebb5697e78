/*
 * Sends a request and cleans up after its reply. Send checks on the calling thread that a host
 * exists and the login has passed, then hands over to the worker, where SendSteps registers the
 * reply handler and writes the frame. The post-back methods later remove that handler by building
 * an equal one. A failure at either stage goes to OnSendFailed, so an override may run on the
 * caller's thread or on the worker.
 */
#include "chat/connection/socket/OpModel.h"

#include <typeindex>

#include "chat/connection/socket/ProtoOpDic.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/foundation/utils/ChatTime.h"

namespace vorn::chat {

void OpModel::OnSendFailed(CsdkChatCode code, const std::string& message) {
    LogHelper::LogWarning([&] {
        return "socket op " + std::to_string(OpCode()) + " not sent: " + ToString(code) + " " +
               message;
    });
}

void OpModel::Send(int32_t seq) {
    auto host = CsdkSocketModelHost::Current();
    if (!host) {
        OnSendFailed(CsdkChatCode::CODE_ERROR, "the realtime connection is not set up");
        return;
    }
    if (!IsNoAuthOp() && !host->IsPassAuth()) {
        if (host->IsSendDebug()) {
            LogHelper::LogError([&] {
                const auto now = ChatTime::LocalNow();
                return "OpCode " + std::to_string(OpCode()) + " " + now.ToText() + "." +
                       std::to_string(now.millisecond);
            });
        }
        OnSendFailed(CsdkChatCode::CODE_AUTH_NOT_PASS, "not pass auth");
        return;
    }
    auto self = shared_from_this();
    // The job holds the model and the host that was checked, so both outlive the wait even if
    // another host is registered meanwhile.
    host->RunAsync([self, host, seq] {
        self->Seq(seq);
        self->SendSteps(host);
    });
}

void OpModel::SendSteps(const std::shared_ptr<CsdkSocketModelHost>& host) {
    // The op is accepted and the handler in place before the request goes out, so its reply
    // can never arrive first.
    ProtoOpDic::Instance().AddProtoOpType(OpCode(), std::type_index(typeid(*this)));
    const VImMsgHandler handler = OnVImMsg();
    // Reply op 8 with sequence number 5 gives the key 8:5.
    const std::string key = VImMsgKey(RepCode(), Seq());
    if (handler) {
        auto self = shared_from_this();
        host->AddRequestHandler(key, handler, [self](CsdkChatCode code, const std::string& text) {
            self->OnSendFailed(code, text);
        });
    }
    if (host->IsSocketDebug()) LogHelper::LogError([] { return "send start"; });

    Result<void> sent;
    if (auto body = OnPbUp()) {
        sent = host->SendMsgPb(*this, *body);
    } else {
        sent = host->SendImMessage(*this);
    }
    if (!sent.ok()) {
        // No reply will come for an unsent frame, so its handler would otherwise stay in the
        // table.
        if (handler) host->RemoveHandler(key, handler);
        OnSendFailed(static_cast<CsdkChatCode>(sent.code()), sent.message());
    }
}

void OpModel::ImMsgPostBackSuccess(const IVImMsg& message, const VImMsgPostBack& postBack) {
    if (postBack)
        postBack(message.OpType(), message.RepType(), message.Seq(), VImMsgPostType::Success);
    RemoveOwnHandler(message);
}

void OpModel::ImMsgPostBackFail(const IVImMsg& message, const VImMsgPostBack& postBack) {
    // Fail names the model's own numbers, since the message may carry another reply op.
    if (postBack) postBack(OpCode(), RepCode(), Seq(), VImMsgPostType::Fail);
    RemoveOwnHandler(message);
}

void OpModel::RemoveOwnHandler(const IVImMsg& message) {
    auto host = CsdkSocketModelHost::Current();
    if (!host) return;
    const VImMsgHandler handler = OnVImMsg();
    if (handler) host->RemoveHandler(VImMsgKey(message.RepType(), message.Seq()), handler);
}

}  // namespace vorn::chat
