#pragma once

#include <cstdint>
#include <string>

namespace vorn::chat {

enum class CsdkChatMsgContentType : int32_t {
    Text = 0,
    Struct = 1,
    Voice = 2,
};

struct CsdkChatMsgContentDesc {
    static constexpr const char* Text = "text";
    static constexpr const char* Struct = "struct";
    static constexpr const char* Voice = "voice";
};

class CsdkChatMsgContentTypeUtil {
public:
    // "text", "struct", "voice"; the empty text for a value that is no member.
    static std::string Name(CsdkChatMsgContentType type);
};

}  // namespace vorn::chat
