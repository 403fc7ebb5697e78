#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/ThreadSafety.h"
#include "engine/java/JavaObject.h"
#include "engine/java/JavaProxy.h"
#include "engine/java/sim/SimulatedJavaClass.h"

namespace vorn::engine::java {

// The makers' telemetry library: the singleton "com.qdzvorn.data.VornQDZ" with its init call
// (answered on a Java thread through the init callback: success, failure or silence, after a
// delay), events and user events (recorded), public attributes (kept), and the dynamic
// attribute callback, which a test asks on a Java thread as the library would.
class SimulatedTelemetry final : public SimulatedJavaClass {
public:
    static constexpr const char* kClass = "com.qdzvorn.data.VornQDZ";
    static constexpr const char* kInitCallBack = "com.qdzvorn.data.callback.InitCallBack";
    static constexpr const char* kDynamicAttribute =
        "com.qdzvorn.data.callback.DynamicPublicAttributeValue";

    enum class InitOutcome { Success, Fail, Silent };

    static std::shared_ptr<SimulatedTelemetry> Install();

    void SetInitOutcome(InitOutcome outcome, std::string failMessage = "init failed",
                        int delayMs = 0);
    // Asks the registered dynamic-attribute callback on a Java thread; nothing without one or
    // when it fails.
    std::optional<std::string> RequestDynamicProperties(double timeoutSeconds = 5.0);
    // The public attributes as the library holds them (a JSON object).
    std::string publicAttributes() const;

private:
    SimulatedTelemetry() = default;
    void Register();

    JavaObjectPtr instance_;
    mutable vorn::Mutex mutex_;
    InitOutcome outcome_ GUARDED_BY(mutex_) = InitOutcome::Success;
    std::string failMessage_ GUARDED_BY(mutex_);
    int delayMs_ GUARDED_BY(mutex_) = 0;
    JavaProxyPtr initCallback_ GUARDED_BY(mutex_);
    JavaProxyPtr dynamic_ GUARDED_BY(mutex_);
    std::string attributes_ GUARDED_BY(mutex_) = "{}";
};

}  // namespace vorn::engine::java
