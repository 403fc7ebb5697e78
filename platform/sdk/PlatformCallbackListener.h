#pragma once

#include <functional>
#include <string>

#include "engine/java/JavaProxy.h"

namespace vorn::platform {

// The platform SDK's Java listener, implemented in C++. The Java side calls its one method
// with a result kind, a code and a message on any of its threads. Each accepted result hops
// through the thread pool into the main-thread dispatcher; results keep the order in which
// they arrived here. Stateless per instance; the hop queue is process-wide behind its lock.
class PlatformCallbackListener final : public engine::java::JavaProxy {
public:
    static constexpr const char* kInterface = "com.vorn.usdk.IVornUSDKListener";
    static constexpr const char* kMethod = "onCallBack";

    PlatformCallbackListener() : JavaProxy(kInterface) {}

    engine::java::JavaValue Invoke(const std::string& method,
                                   const engine::java::JavaArgs& args) override;

    // The listener method. A kind that is no member is thrown back to the Java thread
    // (java.lang.IllegalArgumentException) and nothing is queued.
    void onCallBack(const std::string& funtype, int code, const std::string& msg);

    // Queues an action for the main thread behind every result received so far, through the
    // same hop (a refused call's failure must not overtake an earlier result). Any thread.
    static void Hop(std::function<void()> action);

    // Results still in the hop, and dropping them (tests, and a bridge started afresh).
    static size_t pendingCount();
    static void ClearPending();
};

}  // namespace vorn::platform
