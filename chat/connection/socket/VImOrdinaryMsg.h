#pragma once

#include <cstdint>
#include <string>

#include "chat/connection/socket/BizModel.h"

namespace vorn::chat {

// A hand-built outgoing message: its body is OnPbUp's protobuf, or else StrData as UTF-8.
// The socket manager writes it at once on the caller's thread (the heartbeat is one).
class VImOrdinaryMsg : public BizModel {
public:
    VImOrdinaryMsg(int32_t opType, int32_t repType);

    int32_t OpCode() const override { return opType_; }
    int32_t RepCode() const override { return repType_; }

    std::string StrData;
};

}  // namespace vorn::chat
