#pragma once

// The record mapper and the JSON reply envelope under arbitrary reply bytes: the mapper never
// throws and answers a failure as its Error, a record it read writes a text that reads to the same
// text again, and the envelope never throws, gives data only on success and always says why not.
// Used by the fuzz target and, over the committed corpus, by an ordinary test.

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>

#include "chat/foundation/entities/CsdkChatConnEntryUtil.h"
#include "chat/foundation/entities/CsdkChatResp.h"
#include "chat/foundation/entities/CsdkFriendApplyListResp.h"
#include "chat/foundation/entities/CsdkJsonMapper.h"
#include "chat/foundation/entities/CsdkUserLoginReq.h"

namespace vorn::chat::fuzz {

template <class T>
std::string CheckRecord(std::string_view text) {
    try {
        const auto record = CsdkJsonMapper::FromJson<T>(text);
        if (!record) return {};
        const std::string written = CsdkJsonMapper::ToJson(*record);
        const auto back = CsdkJsonMapper::FromJson<T>(written);
        if (!back) return "a written record does not read back: " + back.message();
        if (CsdkJsonMapper::ToJson(*back) != written)
            return "writing the record is not stable: " + written;
    } catch (const std::exception& e) {
        return std::string("the mapper threw: ") + e.what();
    }
    return {};
}

template <class TResp>
std::string CheckEnvelope(std::span<const uint8_t> bytes) {
    CsdkRespParseResult<typename TResp::DataType> result;
    try {
        result = CsdkChatConnEntryUtil::RespDataParseObj<TResp>(bytes);
    } catch (const std::exception& e) {
        return std::string("the envelope threw: ") + e.what();
    }
    if (result.code != CsdkChatCode::CODE_SUCCEED) {
        if (result.obj) return "data without success";
        if (result.info.empty()) return "no reason for a failed reply";
    }
    return {};
}

inline std::string RunJsonRepliesHarness(std::span<const uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (auto fault : {CheckRecord<CsdkChatResp<CsdkFriendApplyRespone>>(text),
                       CheckRecord<CsdkChatUserProfileResp>(text),
                       CheckEnvelope<CsdkChatResp<CsdkFriendApplyRespone>>(bytes),
                       CheckEnvelope<CsdkChatUserProfileResp>(bytes)})
        if (!fault.empty()) return fault;
    return {};
}

}  // namespace vorn::chat::fuzz
