#pragma once

#include <string>

#include "platform/sdk/FunctionType.h"

namespace vorn::platform {

// Hands one platform result to its callback slot, on the main thread: turns the message
// into the slot's payload (the kept user record, the payment order, one JSON member, the
// attribution event name) and writes the "End:" line.
class PlatformCallbackDispatch {
public:
    static void Dispatch(FunctionType kind, int code, const std::string& msg);
    // The slot of the kind hears Failed with the text: for a result whose message could not be
    // read, and for a call the Java side refused.
    static void DispatchFailure(FunctionType kind, const std::string& msg);
};

}  // namespace vorn::platform
