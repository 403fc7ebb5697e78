#pragma once

#include <memory>

#include "engine/java/sim/SimulatedCrashReport.h"
#include "engine/java/sim/SimulatedDownloadPlugin.h"
#include "engine/java/sim/SimulatedPlatformSdk.h"
#include "engine/java/sim/SimulatedTelemetry.h"

namespace vorn::engine::java {

// Everything the client reaches on the simulated Java side: the platform SDK's activity, the
// telemetry library, the crash reporter, the download service's plug-in and
// "android.os.Build$VERSION" ("SDK_INT").
struct SimulatedJavaSide {
    static constexpr const char* kBuildVersion = "android.os.Build$VERSION";

    std::shared_ptr<SimulatedPlatformSdk> platform;
    std::shared_ptr<SimulatedTelemetry> telemetry;
    std::shared_ptr<SimulatedCrashReport> crash;
    std::shared_ptr<SimulatedDownloadPlugin> download;

    static SimulatedJavaSide Install(int sdkInt = 33);
    static void SetSdkInt(int sdkInt);
};

}  // namespace vorn::engine::java
