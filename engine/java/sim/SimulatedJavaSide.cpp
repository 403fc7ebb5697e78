/*
 * Publishes the Android version fields as a Java class and installs the four simulated libraries,
 * which register themselves with the process-wide JavaVM.
 */
#include "engine/java/sim/SimulatedJavaSide.h"

#include "engine/java/JavaVM.h"

namespace vorn::engine::java {

SimulatedJavaSide SimulatedJavaSide::Install(int sdkInt) {
    auto version = JavaClass::Create(kBuildVersion);
    version->StaticField("SDK_INT", JavaType::Int, JavaValue(int32_t{sdkInt}));
    // Derived by subtraction: sdkInt 33 gives the string "13".
    version->StaticField("RELEASE", JavaType::String, JavaValue(std::to_string(sdkInt - 20)));
    JavaVM::RegisterClass(version);
    return {SimulatedPlatformSdk::Install(), SimulatedTelemetry::Install(),
            SimulatedCrashReport::Install(), SimulatedDownloadPlugin::Install()};
}

void SimulatedJavaSide::SetSdkInt(int sdkInt) {
    JavaVM::FindClass(kBuildVersion)->SetStatic("SDK_INT", JavaValue(int32_t{sdkInt}));
}

}  // namespace vorn::engine::java
