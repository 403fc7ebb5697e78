#pragma once

// The connection layer's JSON reply envelopes under arbitrary reply bytes, as an HTTP body and
// as a socket reply body, and the gzip reader of HTTP bodies: nothing escapes as an exception,
// a reply counts as a success only when its code is 2000 (never a wider
// integer cut down to it), and no body inflates past
// the settings' cap. Used by the fuzz target and, over the committed corpus, by an ordinary
// test.

#include <cstdint>
#include <exception>
#include <span>
#include <string>

#include "chat/connection/api/CsdkChatConnApiUtil.h"
#include "chat/connection/config/CsdkChatConnSettings.h"
#include "chat/connection/socket/VImMsgBase.h"
#include "chat/connection/socket/VImMsgProtoUtil.h"
#include "chat/foundation/entities/CsdkChatUserProfile.h"
#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::chat::fuzz {

inline constexpr size_t kReplyHarnessBodyCap = 256 * 1024;

// What the text's "code" member says: 1 the integer 2000, -1 another integer (a wider one too,
// which must never be cut down to 2000), 0 no integer code (the record mapper may still convert
// a text or a whole floating value).
inline int IntegerCode(const std::string& text) {
    const auto object = CsdkJsonMapper::Parse(text);
    if (!object || !object->is_object()) return 0;
    const auto code = object->find("code");
    if (code == object->end() || !code->is_number_integer()) return 0;
    return *code == 2000 ? 1 : -1;
}

inline std::string RunReplyEnvelopesHarness(std::span<const uint8_t> bytes) {
    const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    try {
        const int integerCode = IntegerCode(text);
        auto http = CsdkChatConnApiUtil::RespDataParse(text, "http://127.0.0.1/x", "fuzz");
        if (http.code == CsdkChatCode::CODE_SUCCEED && integerCode != 1)
            return "an HTTP reply without code 2000 read as a success";
        if (http.code == CsdkChatCode::CODE_SUCCEED && !(http.data && http.data->is_object()))
            return "an HTTP success without its data";

        VImMsgBase message(18, 19, 7);
        message.Data(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        CsdkChatCode code = CsdkChatCode::CODE_ERROR;
        std::string msg;
        auto record = VImMsgProtoUtil::ParseRep<CsdkChatUserProfile>(19, &message, code, msg);
        if (code == CsdkChatCode::CODE_SUCCEED && integerCode == -1)
            return "a socket reply with another integer code read as a success";
        if (code != CsdkChatCode::CODE_SUCCEED && record) return "a socket record without success";

        const size_t cap = CsdkChatConnSettings::MaxBodyBytes();
        CsdkChatConnSettings::SetMaxBodyBytes(kReplyHarnessBodyCap);
        auto plain = CsdkChatConnApiUtil::Decompress(text);
        CsdkChatConnSettings::SetMaxBodyBytes(cap);
        if (plain && plain->size() > kReplyHarnessBodyCap) return "a body inflated past the cap";
        return {};
    } catch (const std::exception& e) {
        return std::string("threw: ") + e.what();
    }
}

}  // namespace vorn::chat::fuzz
