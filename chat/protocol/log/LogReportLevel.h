#pragma once

#include "api/logtracer/client/v1/tracer.pb.h"

namespace vorn::chat {

// Severity of a log-report item for a level of the SDK's log store.
class LogReportLevel {
public:
    // The log store's own numbering.
    static constexpr int kInfo = 0;
    static constexpr int kWarning = 1;
    static constexpr int kError = 2;
    static constexpr int kTrack = 3;
    static constexpr int kAll = 4;

    // INFO and ALL report as info, TRACK and any unknown level as debug.
    static logtracer::client::v1::LogLevel FromSdkLevel(int sdkLevel);
};

}  // namespace vorn::chat
