#pragma once

#include <optional>
#include <string>
#include <system_error>

#include "chat/foundation/codes/CsdkChatCode.h"

namespace vorn::chat {

// A failure of the TCP client, as its events carry it: the transport's error code and a text.
struct AsyncTcpError {
    std::error_code code;
    std::string message;

    // "message (category: code text)".
    std::string ToText() const;
};

// How the socket manager treats a socket error.
enum class AsyncTcpErrorKind {
    Ignored,  // the client's own close or an interrupted call: logged only
    Refused,  // -198
    Reset,    // reset by the peer or a broken pipe: -197
    Other,    // reported with the Error status
};

class AsyncTcpErrors {
public:
    static AsyncTcpErrorKind Classify(const std::error_code& code);
    // -198 or -197 for those kinds; nothing for the others.
    static std::optional<CsdkChatCode> RealtimeCode(AsyncTcpErrorKind kind);
};

}  // namespace vorn::chat
