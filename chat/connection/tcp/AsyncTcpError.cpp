/*
 * Turns a transport error code into log text, a handling kind and, for two kinds, a realtime chat
 * code.
 */
#include "chat/connection/tcp/AsyncTcpError.h"

#include <asio/error.hpp>

namespace vorn::chat {

// A zero code means no transport error, so the message stands alone without the bracketed part.
std::string AsyncTcpError::ToText() const {
    if (!code) return message;
    return message + " (" + code.category().name() + ": " + code.message() + ")";
}

// The kinds are tested in turn and the rest falls to Other, as does a zero code.
AsyncTcpErrorKind AsyncTcpErrors::Classify(const std::error_code& code) {
    if (code == asio::error::operation_aborted || code == asio::error::interrupted ||
        code == asio::error::bad_descriptor || code == asio::error::shut_down)
        return AsyncTcpErrorKind::Ignored;
    if (code == asio::error::connection_refused) return AsyncTcpErrorKind::Refused;
    if (code == asio::error::connection_reset || code == asio::error::broken_pipe)
        return AsyncTcpErrorKind::Reset;
    return AsyncTcpErrorKind::Other;
}

// An empty result tells the caller that the kind has no chat code of its own.
std::optional<CsdkChatCode> AsyncTcpErrors::RealtimeCode(AsyncTcpErrorKind kind) {
    switch (kind) {
        case AsyncTcpErrorKind::Refused:
            return CsdkChatCode::CODE_REALTIME_CONNECT_REFUSED;
        case AsyncTcpErrorKind::Reset:
            return CsdkChatCode::CODE_REALTIME_CONNECT_RESET_BY_PEER;
        default:
            return std::nullopt;
    }
}

}  // namespace vorn::chat
