/*
 * Forwards each entry unchanged to the SDK logger, with the log call picked by the entry's level.
 */
#include "chat/connection/http/CsdkHttpLoggerOut.h"

#include "chat/foundation/logging/LogHelper.h"

namespace vorn::chat {

void CsdkHttpLoggerOut::Write(engine::HttpLogLevel level, const std::string& logEntry) {
    switch (level) {
        case engine::HttpLogLevel::Warning:
            // The lambda holds the entry by reference, so it is valid only until Write returns.
            LogHelper::LogWarning([&] { return logEntry; });
            break;
        case engine::HttpLogLevel::Error:
        case engine::HttpLogLevel::Exception:
            LogHelper::LogError([&] { return logEntry; });
            break;
        default:
            LogHelper::Log([&] { return logEntry; });
            break;
    }
}

}  // namespace vorn::chat
