#pragma once

#include <string>

#include "engine/net/HttpLog.h"

namespace vorn::chat {

// Routes the HTTP client's own log into the SDK log: All, Information and unknown levels as
// INFO, Warning as WARNING, Error and Exception as ERROR shown on the console.
class CsdkHttpLoggerOut final : public engine::HttpLogOutput {
public:
    void Write(engine::HttpLogLevel level, const std::string& logEntry) override;
    // Holds nothing to release.
    void Dispose() {}
};

}  // namespace vorn::chat
