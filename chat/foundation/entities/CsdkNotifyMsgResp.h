#pragma once

#include <memory>
#include <string>

#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::chat {

// Push envelope of a system notify: the server event or command name ("VTE:", "VTC:").
template <class T>
struct CsdkNotifyMsgResp {
    std::string eventType;
    std::shared_ptr<T> data;

    VORN_JSON_FIELDS(CsdkNotifyMsgResp, eventType, data)
};

template <class T>
struct CsdkEventMsgResp {
    std::string productId;
    std::shared_ptr<T> data;

    VORN_JSON_FIELDS(CsdkEventMsgResp, productId, data)
};

}  // namespace vorn::chat
