#pragma once

namespace vorn::chat {

// The request flavours of the HTTP API layer: the envelope a request is stamped with, how its
// reply is read and which log lines it writes.
enum class ApiFlavour {
    V2,                // ApiMessageCallAsync
    V2ChatRoom,        // ApiMessageCallAsyncChatRoom
    ReportLog,         // ApiMessageCallAsync_ReportLog
    V3ChatRoom,        // ApiMessageCallAsyncV3ChatRoom
    V3,                // ApiMessageCallAsyncV3
    V3History,         // ApiMessageCallAsyncV3, history form
    V2History,         // ApiMessageCallAsync, history form
    V2ServerOverride,  // ApiMessageCallAsync2
    V2GZip,            // ApiGZipMessageCallAsync
};

}  // namespace vorn::chat
