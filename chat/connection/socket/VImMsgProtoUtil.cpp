/*
 * Builds outgoing frame records and runs the shared front half of reading a JSON reply. Data,
 * DataByte and String start from Auto's record and attach a body only when there is something to
 * send. On the way in, ReplyText checks the reply and yields its text before the header's ParseRep
 * or ParseMsg maps it, and ParseFailed or NotSucceeded handles what went wrong. No state is kept
 * between calls.
 */
#include "chat/connection/socket/VImMsgProtoUtil.h"

#include "chat/connection/socket/SocketBodyText.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/foundation/utils/ChatTime.h"
#include "engine/core/Debug.h"
#include "runtime/bytes/VBitConverter.h"

namespace vorn::chat {
namespace {

std::string Num(long long v) {
    return std::to_string(v);
}

// "HH:mm:ss" and the milliseconds, as the diagnostic lines print the local time.
std::string LocalTime() {
    const auto now = ChatTime::LocalNow();
    // Eight characters and the terminator fit; 9:05:03 prints as 09:05:03.
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour, now.minute, now.second);
    return text;
}

std::string LocalTimeMs() {
    return LocalTime() + "." + Num(ChatTime::LocalNow().millisecond);
}

}  // namespace

VImMsgProto VImMsgProtoUtil::Default(int32_t op, int32_t seq, std::string productId) {
    return VImMsgProto(ProtoVersion, op, seq, std::move(productId));
}

VImMsgProto VImMsgProtoUtil::Auto(int32_t op, int32_t seq, std::string productId) {
    return VImMsgProto(ProtoVersion, op, seq, std::move(productId));
}

Result<VImMsgProto> VImMsgProtoUtil::Data(int32_t op, int32_t seq, std::string productId,
                                          const std::optional<std::string>& json,
                                          const BodyEncryptor& encrypt, bool sendDebug) {
    VImMsgProto proto = Auto(op, seq, std::move(productId));
    // Missing JSON is a success with no body and does not reach the encryptor, whereas present but
    // empty JSON is passed to it.
    if (!json) return proto;
    if (sendDebug) {
        engine::Debug::Log("Socket => OpCode [ " + Num(op) + ":" + Num(seq) +
                           " ] [ t:" + Num(VImThreadId()) + " ] " + LocalTime() + " send -> " +
                           SocketBodyText::Json(op, *json));
    }
    // An unset encryptor is treated like one that returns nothing. Both, and an empty result, end
    // in the error below, so plain JSON never takes the place of the encrypted body.
    auto body = encrypt ? encrypt(*json) : std::nullopt;
    if (!body || body->empty()) {
        return Error{static_cast<int>(CsdkChatCode::CODE_ERROR),
                     "socket body of op " + Num(op) + " not encrypted: key error"};
    }
    proto.Body = std::move(body);
    return proto;
}

VImMsgProto VImMsgProtoUtil::DataByte(int32_t op, int32_t seq, std::string productId,
                                      std::optional<std::vector<uint8_t>> bytes) {
    VImMsgProto proto = Auto(op, seq, std::move(productId));
    // An empty but present vector is still assigned; only nullopt leaves the body alone.
    if (bytes) proto.Body = std::move(bytes);
    return proto;
}

VImMsgProto VImMsgProtoUtil::String(int32_t op, int32_t seq, std::string productId,
                                    std::string_view text, bool sendDebug) {
    VImMsgProto proto = Auto(op, seq, std::move(productId));
    if (text.empty()) return proto;
    if (sendDebug) {
        engine::Debug::LogWarning("Socket -> OpCode[ " + Num(op) + " ] [ t:" + Num(VImThreadId()) +
                                  " ] " + LocalTime() + " send -> " +
                                  SocketBodyText::Json(op, text));
    }
    // Unlike in Data, the text goes in as plain UTF-8 with no encryption step.
    proto.Body = runtime::VBitConverter::GetUTF8StrBytes(text);
    return proto;
}

// On true, code and msg are still untouched and the caller must set them; on false, they hold the
// error and text is unchanged.
bool VImMsgProtoUtil::ReplyText(int32_t repCode, const IVImMsg* message, CsdkChatCode& code,
                                std::string& msg, bool sendDebug, std::string& text) {
    if (!message) {
        code = CsdkChatCode::CODE_ERROR;
        msg = "data is null";
        return false;
    }
    if (message->RepType() != repCode) {
        code = CsdkChatCode::CODE_ERROR;
        msg = "rep code not " + Num(repCode) + ", now is " + Num(message->RepType());
        return false;
    }
    const auto& data = message->Data();
    // A reply without data gives an empty text and still passes here; the JSON mapper decides
    // about it.
    text = data ? runtime::VBitConverter::ToUTF8String(*data) : std::string();
    if (sendDebug) {
        engine::Debug::Log("Socket => RepCode [ " + Num(message->RepType()) + ":" +
                           Num(message->Seq()) + " ] [ t:" + Num(VImThreadId()) + " ] " +
                           LocalTimeMs() + " resp <- " +
                           SocketBodyText::Json(message->RepType(), text));
    }
    return true;
}

void VImMsgProtoUtil::ParseFailed(const std::string& why, CsdkChatCode& code, std::string& msg) {
    LogHelper::LogError([&] { return "ParseRep Error: " + why; });
    code = CsdkChatCode::CODE_ERROR;
    msg = "ParseRep Error: " + why;
}

// Only logs: ParseRep has already put the mapped code and the whole reply text in the caller's
// code and msg.
void VImMsgProtoUtil::NotSucceeded(int32_t op, CsdkChatCode code, const std::string& replyMsg,
                                   const std::string& text) {
    LogHelper::LogError([&] {
        return "code " + ToString(code) + " msg: " + replyMsg +
               " resp: " + SocketBodyText::Json(op, text);
    });
}

}  // namespace vorn::chat
