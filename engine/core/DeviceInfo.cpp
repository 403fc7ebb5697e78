/*
 * Keeps one process-wide record of device facts that starts from built-in defaults and can be
 * overwritten field by field. The public getters and setters go through two small templates that
 * pick the field by member pointer and hold the lock for that one access. Two separate getter
 * calls are therefore not one consistent snapshot.
 */
#include "engine/core/DeviceInfo.h"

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
    // hardware_concurrency may answer 0 when the count is unknown, so the default is at least 1.
    int processorCount = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
};

vorn::Mutex g_mutex;
// Built on first use. The reference is good only while g_mutex is held, so it must not leave the
// locked scope.
State& TheState() REQUIRES(g_mutex) {
    static State s;
    return s;
}

// Returns by value: the copy is made before the lock is released, so a later Set cannot change it.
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

std::string DeviceInfo::deviceModel() {
    return Get(&State::deviceModel);
}
void DeviceInfo::SetDeviceModel(const std::string& v) {
    Set(&State::deviceModel, v);
}
std::string DeviceInfo::deviceName() {
    return Get(&State::deviceName);
}
void DeviceInfo::SetDeviceName(const std::string& v) {
    Set(&State::deviceName, v);
}
std::string DeviceInfo::deviceUniqueIdentifier() {
    return Get(&State::deviceUniqueIdentifier);
}
void DeviceInfo::SetDeviceUniqueIdentifier(const std::string& v) {
    Set(&State::deviceUniqueIdentifier, v);
}
std::string DeviceInfo::graphicsDeviceName() {
    return Get(&State::graphicsDeviceName);
}
void DeviceInfo::SetGraphicsDeviceName(const std::string& v) {
    Set(&State::graphicsDeviceName, v);
}
std::string DeviceInfo::operatingSystem() {
    return Get(&State::operatingSystem);
}
void DeviceInfo::SetOperatingSystem(const std::string& v) {
    Set(&State::operatingSystem, v);
}
int DeviceInfo::systemMemorySize() {
    return Get(&State::systemMemorySize);
}
void DeviceInfo::SetSystemMemorySize(int v) {
    Set(&State::systemMemorySize, v);
}
int DeviceInfo::graphicsMemorySize() {
    return Get(&State::graphicsMemorySize);
}
void DeviceInfo::SetGraphicsMemorySize(int v) {
    Set(&State::graphicsMemorySize, v);
}
int DeviceInfo::processorCount() {
    return Get(&State::processorCount);
}
void DeviceInfo::SetProcessorCount(int v) {
    Set(&State::processorCount, v);
}

void DeviceInfo::Reset() {
    vorn::MutexLock lock(g_mutex);
    // A fresh State restores the defaults and asks the system for the processor count again.
    TheState() = State{};
}

}  // namespace vorn::engine
