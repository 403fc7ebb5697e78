#pragma once

#include "engine/java/JavaProxy.h"
#include "platform/telemetry/VornNewQDZListeners.h"

namespace vorn::platform {

// "com.qdzvorn.data.callback.InitCallBack": the library calls qdzSuccess () or qdzFail (msg)
// on its own thread.
class NewQDZSDKInitCallback final : public engine::java::JavaProxy {
public:
    static constexpr const char* kInterface = "com.qdzvorn.data.callback.InitCallBack";
    explicit NewQDZSDKInitCallback(VornNewQDZCallbackListener* listener)
        : JavaProxy(kInterface), newVornQDZCallbackListener(listener) {}
    engine::java::JavaValue Invoke(const std::string& method,
                                   const engine::java::JavaArgs& args) override;

    VornNewQDZCallbackListener* newVornQDZCallbackListener;  // the implementation; lives on
};

}  // namespace vorn::platform
