#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "chat/foundation/entities/CsdkJsonMapper.h"

namespace vorn::chat {

// Kind of a server command push.
enum class CsdkCommandType : int32_t {
    VTC_Unknown = 0,
    VTC_KickOff = 1,
    VTC_MsgClean = 2,
    VTC_RoomQuit = 3,
};

class CsdkCommandTypeUtil {
public:
    // "VTC:KickOff", "VTC:MsgClean", "VTC:RoomQuit", compared exactly; anything else is
    // VTC_Unknown. Pure; any thread.
    static CsdkCommandType Decode(std::string_view code);
};

// A command as a record.
template <class T1, class T2>
struct CsdkCommandPrototype {
    std::string command;
    T1 sdkExtra{};
    T2 payload{};

    VORN_JSON_FIELDS(CsdkCommandPrototype, command, sdkExtra, payload)
};

struct CsdkCommandDebug : CsdkCommandPrototype<std::string, std::string> {};

}  // namespace vorn::chat
