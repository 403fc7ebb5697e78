#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkChatResp.h"
#include "chat/foundation/entities/CsdkJsonMapper.h"
#include "runtime/encoding/Utf8.h"

namespace vorn::chat {

template <class TData>
struct CsdkRespParseResult {
    CsdkChatCode code = CsdkChatCode::CODE_ERROR;
    // The envelope's data on 2000 (null when it had none); null otherwise.
    std::shared_ptr<TData> obj;
    std::string info;
};

class CsdkChatConnEntryUtil {
public:
    // The JSON envelope TResp (a CsdkChatResp of some data) from a reply text: 2000 gives the
    // data and the whole text; another code gives its CsdkChatCode; text that does not map
    // gives CODE_ERROR. Never throws.
    template <class TResp>
    static CsdkRespParseResult<typename TResp::DataType> RespDataParseObj(std::string_view data) {
        CsdkRespParseResult<typename TResp::DataType> result;
        auto failed = [&](std::string_view error) {
            result.code = CsdkChatCode::CODE_ERROR;
            result.info = ParseErrorInfo(data, error);
            return result;
        };
        auto mapped = CsdkJsonMapper::FromJson<TResp>(data);
        if (!mapped) return failed(mapped.message());
        TResp& resp = *mapped;
        // A wider code must not be cut down to another one (4294969296 is no 2000).
        if (resp.code < std::numeric_limits<int32_t>::min() ||
            resp.code > std::numeric_limits<int32_t>::max())
            return failed("member 'code': number out of range");
        if (resp.code != static_cast<int64_t>(CsdkChatCode::CODE_SUCCEED)) {
            result.code = CsdkChatCodeTool::GetEnum(static_cast<int32_t>(resp.code));
            result.info = NotSuccessInfo(resp.code, data);
            return result;
        }
        result.code = CsdkChatCode::CODE_SUCCEED;
        result.obj = std::move(resp.data);
        result.info = std::string(data);
        return result;
    }

    // The same from the reply bytes, read as UTF-8 (a malformed sequence becomes U+FFFD);
    // no bytes answer CODE_ERROR "resp is null".
    template <class TResp>
    static CsdkRespParseResult<typename TResp::DataType> RespDataParseObj(
        std::span<const uint8_t> data) {
        if (data.empty()) {
            CsdkRespParseResult<typename TResp::DataType> result;
            result.code = CsdkChatCode::CODE_ERROR;
            result.info = "resp is null";
            return result;
        }
        const std::string text = runtime::Utf8::Sanitize(
            std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
        return RespDataParseObj<TResp>(std::string_view(text));
    }

    static std::string NotSuccessInfo(int64_t code, std::string_view data);
    static std::string ParseErrorInfo(std::string_view data, std::string_view error);
};

}  // namespace vorn::chat
