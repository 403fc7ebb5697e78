/*
 * Reads replies for request models in two shapes, protobuf envelopes and JSON text, after checking
 * that the reply op is the one the model expects. ParsePb does the decoding and reports through
 * its code and text without posting back, so its callers do that themselves. ParsePbDebug wraps it
 * with the post-back, while ParseMsgDebug only checks, logs and posts back. Most log lines depend
 * on the current host's debug switch, but a wrong reply op is reported regardless.
 */
#include "chat/connection/socket/BizModel.h"

#include "chat/connection/socket/SocketBodyText.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/protocol/text/ProtoText.h"
#include "engine/core/Debug.h"

namespace vorn::chat {
namespace {

std::string Num(long long v) {
    return std::to_string(v);
}

std::string Mark(const IVImMsg& m) {
    return "Socket => RepMark [ " + Num(m.RepType()) + ":" + Num(m.Seq()) + " ]";
}

// A missing body and an empty one both give an empty span. The span points into the message, so it
// must not outlive it.
std::span<const uint8_t> BodyOf(const IVImMsg& m) {
    const auto& data = m.Data();
    return data ? std::span<const uint8_t>(*data) : std::span<const uint8_t>();
}

constexpr auto kReceiveError = CsdkChatCode::CODE_REALTIME_RECEIVE_ERROR;

}  // namespace

bool BizModel::SendDebug() const {
    auto host = CsdkSocketModelHost::Current();
    return host && host->IsSendDebug();
}

void BizModel::WrongReply(const IVImMsg& message, bool asHex) const {
    LogHelper::LogError([&] {
        const auto body = BodyOf(message);
        return "want RepCode " + Num(RepCode()) + ", but get " + Num(message.RepType()) +
               (asHex ? ", ctx hex: " + SocketBodyText::Hex(message.RepType(), body)
                      : ", ctx: " + SocketBodyText::Text(message.RepType(), body));
    });
}

std::optional<BizModel::APIResult> BizModel::ParsePb(google::protobuf::Message& payload,
                                                     const IVImMsg& message, CsdkChatCode& code,
                                                     std::string& msg) const {
    if (message.RepType() != RepCode()) {
        WrongReply(message, true);
        code = kReceiveError;
        msg = "want RepCode " + Num(RepCode()) + ", but get " + Num(message.RepType());
        return std::nullopt;
    }
    const auto body = BodyOf(message);
    if (body.empty()) {
        if (SendDebug()) engine::Debug::LogWarning(Mark(message) + " resp body ise empty");
        code = kReceiveError;
        msg = "resp body ise empty";
        return std::nullopt;
    }
    APIResult envelope;
    if (!envelope.ParseFromArray(body.data(), static_cast<int>(body.size()))) {
        code = kReceiveError;
        msg = "resp body is not an envelope";
        return std::nullopt;
    }
    // A refusal still returns the envelope, so a result with a value does not mean success;
    // callers must check code too.
    code = CsdkChatCodeTool::GetEnum(envelope.code());
    msg = envelope.msg();
    if (code == CsdkChatCode::CODE_SUCCEED) {
        if (!payload.ParseFromString(envelope.data())) {
            code = kReceiveError;
            msg = "resp data does not parse as " + payload.GetTypeName();
            // A failed parse can leave some fields filled, so they are wiped before the caller
            // sees the payload.
            payload.Clear();
            return std::nullopt;
        }
        // ToJson prints the payload itself, so ops whose bodies are withheld are left out here.
        if (SendDebug() && !SocketBodyText::IsWithheld(message.RepType()))
            engine::Debug::Log(Mark(message) + " resp: " + ProtoText::ToJson(payload));
    } else if (SendDebug()) {
        engine::Debug::LogWarning(Mark(message) + " resp code not 2000 : " + Num(envelope.code()) +
                                  " " + envelope.msg());
    }
    return envelope;
}

std::optional<BizModel::APIResult> BizModel::ParsePbDebug(google::protobuf::Message& payload,
                                                          const VImMsgPtr& message,
                                                          const VImMsgPostBack& postBack) {
    if (!message) return std::nullopt;
    // ParsePb makes this check too, but without a post-back; doing it first lets a wrong reply op
    // end in Fail.
    if (message->RepType() != RepCode()) {
        WrongReply(*message, true);
        ImMsgPostBackFail(*message, postBack);
        return std::nullopt;
    }
    CsdkChatCode code;
    std::string msg;
    auto envelope = ParsePb(payload, *message, code, msg);
    // An empty or undecodable body ends here with no post-back, so this call does not remove the
    // handler.
    if (!envelope) return std::nullopt;
    // The raw code, unmapped.
    if (envelope->code() == static_cast<int32_t>(CsdkChatCode::CODE_SUCCEED)) {
        ImMsgPostBackSuccess(*message, postBack);
    } else if (SendDebug()) {
        engine::Debug::LogWarning(Mark(*message) + " resp code not 2000: " + Num(envelope->code()) +
                                  " " + envelope->msg());
    }
    return envelope;
}

void BizModel::ParseMsgDebug(const VImMsgPtr& message, const VImMsgPostBack& postBack) {
    if (!message) return;
    if (message->RepType() != RepCode()) {
        WrongReply(*message, false);
        ImMsgPostBackFail(*message, postBack);
        return;
    }
    if (SendDebug()) {
        engine::Debug::LogWarning(Mark(*message) + " resp: " +
                                  SocketBodyText::Text(message->RepType(), BodyOf(*message)));
    }
    // Success means only that the reply op matched; the body has not been parsed.
    ImMsgPostBackSuccess(*message, postBack);
}

}  // namespace vorn::chat
