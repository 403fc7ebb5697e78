#pragma once

#include <string>
#include <string_view>

namespace vorn::chat {

class CsdkMsgDescUtil {
public:
    // The short text shown for a conversation's newest message: "[text]", "[custom]",
    // "[voice]", "[notify]", "[event]", or "[unknown]" for any other type text.
    static std::string ConvertByMsgType(std::string_view msgType);
};

}  // namespace vorn::chat
