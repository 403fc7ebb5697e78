#pragma once

namespace vorn::chat {

struct CsdkChatVersion {
    static constexpr const char* SDKVersionMark = "2.18.0.1";
    // The source revision of this SDK build.
    static constexpr const char* SDKResourceMark = "5d0c3e9a7b41f2c86e10a4d93b7f25c1e8a6d042";
};

}  // namespace vorn::chat
