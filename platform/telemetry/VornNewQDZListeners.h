#pragma once

#include <string>

#include "platform/telemetry/VornQDZJson.h"

namespace vorn::platform {

// What the user of the telemetry wrapper implements: the init result (heard on the
// library's own Java thread), the dynamic attributes, and an optional log sink.
class VornNewQDZInitListener {
public:
    virtual ~VornNewQDZInitListener() = default;
    virtual void onVornNewQDZSDKInitSuccess() = 0;
    virtual void onVornNewQDZSDKInitFailed(const std::string& msg) = 0;
};

class VornNewQDZDynamicCallback {
public:
    virtual ~VornNewQDZDynamicCallback() = default;
    virtual QDZObject GetDynamicProperties() = 0;
};

class VornNewQDZLog {
public:
    virtual ~VornNewQDZLog() = default;
    virtual void logMessage(const std::string& msg) = 0;
};

// The implementation's side of the init result.
class VornNewQDZCallbackListener {
public:
    virtual ~VornNewQDZCallbackListener() = default;
    virtual void onVornNewQDZSDKInitSuccess() {}
    virtual void onVornNewQDZSDKInitFailed(const std::string& /*msg*/) {}
};

}  // namespace vorn::platform
