/*
 * Routes the library's init answer to the listener by Java method name: success carries no
 * argument, failure one string, and other names go to NoSuchMethod.
 */
#include "platform/telemetry/NewQDZSDKInitCallback.h"

namespace vorn::platform {

using engine::java::JavaType;

engine::java::JavaValue NewQDZSDKInitCallback::Invoke(const std::string& method,
                                                      const engine::java::JavaArgs& args) {
    if (method == "qdzSuccess") {
        Expect(method, args, {});
        newVornQDZCallbackListener->onVornNewQDZSDKInitSuccess();
    } else if (method == "qdzFail") {
        // Expect comes before args[0] is read, because the failure text is the sole argument.
        Expect(method, args, {JavaType::String});
        newVornQDZCallbackListener->onVornNewQDZSDKInitFailed(args[0].AsString());
    } else {
        NoSuchMethod(method, args);
    }
    return {};
}

}  // namespace vorn::platform
