#pragma once

#include <memory>

#include "engine/java/sim/SimulatedJavaClass.h"

namespace vorn::engine::java {

// The crash-report SDK's two classes, "com.tencent.bugly.crashreport.CrashReport" and
// "com.tencent.bugly.crashreport.BuglyLog": static methods that record their calls (both
// classes share one call log) and can be scripted to throw.
class SimulatedCrashReport final : public SimulatedJavaClass {
public:
    static constexpr const char* kCrashReport = "com.tencent.bugly.crashreport.CrashReport";
    static constexpr const char* kBuglyLog = "com.tencent.bugly.crashreport.BuglyLog";

    static std::shared_ptr<SimulatedCrashReport> Install();

private:
    SimulatedCrashReport() = default;
    void Register();
};

}  // namespace vorn::engine::java
