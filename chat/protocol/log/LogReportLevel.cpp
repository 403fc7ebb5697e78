/*
 * Translates a log store level into the report protocol's severity with a fixed switch.
 */
#include "chat/protocol/log/LogReportLevel.h"

namespace vorn::chat {

logtracer::client::v1::LogLevel LogReportLevel::FromSdkLevel(int sdkLevel) {
    using namespace logtracer::client::v1;
    // The numbers do not rise with severity: 2 is an error, yet 3 reports as debug and 4 as info,
    // so a range comparison would not do.
    switch (sdkLevel) {
        case kInfo:
        case kAll:
            return LEVEL_INFO;
        case kWarning:
            return LEVEL_WARN;
        case kError:
            return LEVEL_ERROR;
        case kTrack:
        default:
            return LEVEL_DEBUG;
    }
}

}  // namespace vorn::chat
