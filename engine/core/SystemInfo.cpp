/*
 * Answers device facts from one process-wide State that starts with fixed values and can be
 * overridden field by field. The public getters and setters pass a member pointer to Get or Set,
 * which take the lock and reach the state through TheState.
 */
#include "engine/core/SystemInfo.h"

#include <thread>

#include "engine/core/ThreadSafety.h"

namespace vorn::engine {
namespace {

struct State {
    std::string deviceModel = "Vorn Phone X1";
    std::string deviceName = "vorn-device";
    std::string deviceUniqueIdentifier = "0123456789abcdef0123456789abcdef";
    std::string graphicsDeviceName = "Adreno (TM) 740";
    std::string operatingSystem = "Android OS 14 / API-34";
    int systemMemorySize = 8192;
    int graphicsMemorySize = 2048;
    // hardware_concurrency() may return 0 when the count is unknown; the floor keeps the default
    // at 1 or more.
    int processorCount = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
};

vorn::Mutex g_mutex;
// Built on the first call. The reference is to be used only while g_mutex is held.
State& TheState() REQUIRES(g_mutex) {
    static State s;
    return s;
}

// Returns a copy, made before the lock is released, so the caller never holds a reference into the
// shared state.
template <class T>
T Get(T State::*field) {
    vorn::MutexLock lock(g_mutex);
    return TheState().*field;
}

template <class T>
void Set(T State::*field, T value) {
    vorn::MutexLock lock(g_mutex);
    TheState().*field = std::move(value);
}

}  // namespace

std::string SystemInfo::deviceModel() {
    return Get(&State::deviceModel);
}
void SystemInfo::SetDeviceModel(const std::string& v) {
    Set(&State::deviceModel, v);
}
std::string SystemInfo::deviceName() {
    return Get(&State::deviceName);
}
void SystemInfo::SetDeviceName(const std::string& v) {
    Set(&State::deviceName, v);
}
std::string SystemInfo::deviceUniqueIdentifier() {
    return Get(&State::deviceUniqueIdentifier);
}
void SystemInfo::SetDeviceUniqueIdentifier(const std::string& v) {
    Set(&State::deviceUniqueIdentifier, v);
}
std::string SystemInfo::graphicsDeviceName() {
    return Get(&State::graphicsDeviceName);
}
void SystemInfo::SetGraphicsDeviceName(const std::string& v) {
    Set(&State::graphicsDeviceName, v);
}
std::string SystemInfo::operatingSystem() {
    return Get(&State::operatingSystem);
}
void SystemInfo::SetOperatingSystem(const std::string& v) {
    Set(&State::operatingSystem, v);
}
int SystemInfo::systemMemorySize() {
    return Get(&State::systemMemorySize);
}
void SystemInfo::SetSystemMemorySize(int v) {
    Set(&State::systemMemorySize, v);
}
int SystemInfo::graphicsMemorySize() {
    return Get(&State::graphicsMemorySize);
}
void SystemInfo::SetGraphicsMemorySize(int v) {
    Set(&State::graphicsMemorySize, v);
}
int SystemInfo::processorCount() {
    return Get(&State::processorCount);
}
void SystemInfo::SetProcessorCount(int v) {
    Set(&State::processorCount, v);
}

// Replaces all fields under one lock, so no reader sees a half-reset state. The new State asks for
// the processor count again.
void SystemInfo::Reset() {
    vorn::MutexLock lock(g_mutex);
    TheState() = State{};
}

}  // namespace vorn::engine
