#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::chat {

struct CsdkChatMeta {
    std::string version;
    std::string traceId;

    VORN_JSON_FIELDS(CsdkChatMeta, version, traceId)
};

// The JSON reply envelope. data is read only when code is 2000; it stays null when the
// member is absent.
template <class T>
struct CsdkChatResp {
    using DataType = T;

    int64_t code = 0;
    std::string msg;
    std::shared_ptr<T> data;
    std::shared_ptr<CsdkChatMeta> meta;

    VORN_JSON_FIELDS(CsdkChatResp, code, msg, data, meta)
};

}  // namespace vorn::chat
