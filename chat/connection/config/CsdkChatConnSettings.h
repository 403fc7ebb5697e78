#pragma once

#include <cstddef>
#include <string>

namespace vorn::chat {

// Settings of the connection layer that the product ships with and a host may change before
// the chat SDK starts. Any thread.
class CsdkChatConnSettings {
public:
    // Scheme and host of the log tracer; the log-report address is this, "/logtracer" and
    // "/api/client/v1/log/report".
    static std::string LogTracerHost();
    static void SetLogTracerHost(std::string host);
    // The 16-character key the log-report endpoint shares for its "Sign" header. Secret.
    static std::string LogUploadSignKey();
    static void SetLogUploadSignKey(std::string key);
    // The most bytes a reply body may have after gzip decoding, and the most the gzip helpers
    // inflate; past it the exchange fails as a transport failure.
    static size_t MaxBodyBytes();
    static void SetMaxBodyBytes(size_t bytes);

    // Back to the shipped values (tests).
    static void ResetToDefaults();
};

}  // namespace vorn::chat
