/*
 * Declares the method tables of two static Java classes and registers both with the VM, backed by
 * one simulator object. No method has a body, so a call is only logged and then returns null, a
 * scripted value or a scripted exception.
 */
#include "engine/java/sim/SimulatedCrashReport.h"

#include "engine/java/JavaVM.h"

namespace vorn::engine::java {

std::shared_ptr<SimulatedCrashReport> SimulatedCrashReport::Install() {
    // Register reaches shared_from_this through Define, so the object must already be owned by a
    // shared_ptr.
    auto sim = std::shared_ptr<SimulatedCrashReport>(new SimulatedCrashReport());
    sim->Register();
    return sim;
}

void SimulatedCrashReport::Register() {
    using T = JavaType;
    const auto S = T::String, O = T::Object;
    auto report = JavaClass::Create(kCrashReport);
    for (const char* m : {"setDeviceId", "setDeviceModel", "setAppVersion", "setAppChannel",
                          "setAppPackage", "setUserId"})
        Define(*report, m, T::Void, {O, S}, nullptr, true);
    Define(*report, "initCrashReport", T::Void, {O, S, T::Bool}, nullptr, true);
    Define(*report, "setUserSceneTag", T::Void, {O, T::Int}, nullptr, true);
    Define(*report, "putUserData", T::Void, {O, S, S}, nullptr, true);
    Define(*report, "setIsDevelopmentDevice", T::Void, {O, T::Bool}, nullptr, true);
    Define(*report, "postCatchedException", T::Void, {O}, nullptr, true);

    auto log = JavaClass::Create(kBuglyLog);
    Define(*log, "setCache", T::Void, {T::Int}, nullptr, true);
    for (const char* m : {"v", "d", "i", "w", "e"}) Define(*log, m, T::Void, {S, S}, nullptr, true);

    // Registering replaces a class of the same name, so after a second Install new calls go to the
    // new simulator's log.
    JavaVM::RegisterClass(report);
    JavaVM::RegisterClass(log);
}

}  // namespace vorn::engine::java
