#pragma once

#include <string>

#include "platform/telemetry/VornQDZJson.h"

namespace vorn::platform {

// The log adapter behind Adapter::Log: telemetry events and user events.
class ILogAdapter {
public:
    virtual ~ILogAdapter() = default;
    virtual void RecordTrackByDict(const std::string& eventName, QDZObject input) = 0;
    virtual void RecordUserByDict(int userEventType, QDZObject properties, int userType) = 0;
    virtual std::string GetInfo() = 0;
};

}  // namespace vorn::platform
