/*
 * Answers the library's request for dynamic attributes with JSON text built from the callback that
 * VornNewQDZImpl holds.
 */
#include "platform/telemetry/VornNewQDZDynamic.h"

#include "platform/telemetry/VornNewQDZImpl.h"
#include "platform/telemetry/VornQDZJson.h"

namespace vorn::platform {

engine::java::JavaValue VornNewQDZDynamic::Invoke(const std::string& method,
                                                  const engine::java::JavaArgs& args) {
    if (method != "getDynamicProperties") NoSuchMethod(method, args);
    Expect(method, args, {});
    return engine::java::JavaValue(getDynamicProperties());
}

std::string VornNewQDZDynamic::getDynamicProperties() {
    // Fetched anew on each request, so a replaced callback takes effect at the next one; the
    // shared pointer keeps it alive during the call.
    auto callback = VornNewQDZImpl::mVornNewQDZDynamicCallback();
    if (!callback) return "{}";
    return VornQDZJson::Serialize(callback->GetDynamicProperties());
}

}  // namespace vorn::platform
