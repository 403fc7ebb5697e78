#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chat/connection/frame/VImMsgProto.h"
#include "chat/connection/socket/IVImMsg.h"
#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkChatResp.h"
#include "chat/foundation/entities/CsdkJsonMapper.h"
#include "engine/core/Result.h"

namespace vorn::chat {

// Builders of outgoing frame records (version 0, the configuration's product id) and the
// readers of JSON socket replies. Pure apart from their diagnostic lines; any thread.
class VImMsgProtoUtil {
public:
    static constexpr int32_t ProtoVersion = 0;
    static constexpr int32_t DefaultSeq = 0;

    // The JSON body's encryption with the product key: the bytes to send, or nothing when the
    // key cannot encrypt.
    using BodyEncryptor = std::function<std::optional<std::vector<uint8_t>>(std::string_view)>;

    static VImMsgProto Default(int32_t op, int32_t seq, std::string productId);
    static VImMsgProto Auto(int32_t op, int32_t seq, std::string productId);
    // The model's JSON text, encrypted, as body (no body when there is no JSON). A body that
    // cannot be encrypted is an error (-99): such a request is not sent at all.
    static Result<VImMsgProto> Data(int32_t op, int32_t seq, std::string productId,
                                    const std::optional<std::string>& json,
                                    const BodyEncryptor& encrypt, bool sendDebug = false);
    static VImMsgProto DataByte(int32_t op, int32_t seq, std::string productId,
                                std::optional<std::vector<uint8_t>> bytes);
    static VImMsgProto String(int32_t op, int32_t seq, std::string productId, std::string_view text,
                              bool sendDebug = false);

    // A JSON reply {code, msg, data, meta}: data on 2000 (code 2000, msg the whole text);
    // otherwise the mapped code, msg the whole text, nothing.
    template <class T>
    static std::shared_ptr<T> ParseRep(int32_t repCode, const IVImMsg* message, CsdkChatCode& code,
                                       std::string& msg, bool sendDebug = false);
    // A JSON body that is the object itself.
    template <class T>
    static std::shared_ptr<T> ParseMsg(int32_t repCode, const IVImMsg* message, CsdkChatCode& code,
                                       std::string& msg, bool sendDebug = false);

private:
    // Steps shared by both readers: the checks and the body text; false when done.
    static bool ReplyText(int32_t repCode, const IVImMsg* message, CsdkChatCode& code,
                          std::string& msg, bool sendDebug, std::string& text);
    static void ParseFailed(const std::string& why, CsdkChatCode& code, std::string& msg);
    static void NotSucceeded(int32_t op, CsdkChatCode code, const std::string& replyMsg,
                             const std::string& text);
};

template <class T>
std::shared_ptr<T> VImMsgProtoUtil::ParseRep(int32_t repCode, const IVImMsg* message,
                                             CsdkChatCode& code, std::string& msg, bool sendDebug) {
    std::string text;
    if (!ReplyText(repCode, message, code, msg, sendDebug, text)) return nullptr;
    auto mapped = CsdkJsonMapper::FromJson<CsdkChatResp<T>>(text);
    if (!mapped) {
        ParseFailed(mapped.message(), code, msg);
        return nullptr;
    }
    auto& resp = *mapped;
    // A wider code must not be cut down to another one (4294969296 is no 2000).
    if (resp.code < std::numeric_limits<int32_t>::min() ||
        resp.code > std::numeric_limits<int32_t>::max()) {
        ParseFailed("member 'code': number out of range", code, msg);
        return nullptr;
    }
    code = CsdkChatCodeTool::GetEnum(static_cast<int32_t>(resp.code));
    msg = text;
    if (code == CsdkChatCode::CODE_SUCCEED) return resp.data;
    NotSucceeded(message->OpType(), code, resp.msg, text);
    return nullptr;
}

template <class T>
std::shared_ptr<T> VImMsgProtoUtil::ParseMsg(int32_t repCode, const IVImMsg* message,
                                             CsdkChatCode& code, std::string& msg, bool sendDebug) {
    std::string text;
    if (!ReplyText(repCode, message, code, msg, sendDebug, text)) return nullptr;
    auto mapped = CsdkJsonMapper::FromJson<T>(text);
    if (!mapped) {
        ParseFailed(mapped.message(), code, msg);
        return nullptr;
    }
    code = CsdkChatCode::CODE_SUCCEED;
    msg = text;
    return std::make_shared<T>(std::move(mapped).value());
}

}  // namespace vorn::chat
