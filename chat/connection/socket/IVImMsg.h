#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/connection/socket/VImMsgPostType.h"
#include "chat/foundation/events/Delegate.h"

namespace vorn::chat {

// Every message on the realtime connection: the thread that made it, its sequence number,
// request op, reply op and body.
class IVImMsg {
public:
    virtual ~IVImMsg() = default;
    virtual int32_t Tid() const = 0;
    virtual int32_t Seq() const = 0;
    virtual int32_t OpType() const = 0;
    virtual int32_t RepType() const = 0;
    virtual const std::optional<std::vector<uint8_t>>& Data() const = 0;
};

using VImMsgPtr = std::shared_ptr<const IVImMsg>;

// A reply or push handler; comparable, so that one model's handler can be taken out of a
// key's combined entry.
using VImMsgHandler = Delegate<VImMsgPtr, VImMsgPostBack>;

// The handler table's key of a reply: "{rep}:{seq}".
inline std::string VImMsgKey(int32_t rep, int32_t seq) {
    return std::to_string(rep) + ":" + std::to_string(seq);
}

// A small number naming the calling thread in messages and diagnostic lines (1 for the
// first thread that asks, and so on).
int32_t VImThreadId();

}  // namespace vorn::chat
