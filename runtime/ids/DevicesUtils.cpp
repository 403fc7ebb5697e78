#include "runtime/ids/DevicesUtils.h"

#include "engine/core/PlayerPrefs.h"
#include "engine/core/SystemInfo.h"
#include "engine/core/ThreadSafety.h"
#include "runtime/digest/VornBinUtility.h"
#include "runtime/ids/VUuidUtils.h"

namespace vorn::runtime {

namespace {

struct State {
    vorn::Mutex mutex;  // guards every field, and the first making of the mark
    std::string mark GUARDED_BY(mutex);
    std::string from GUARDED_BY(mutex) = "vornq";
    std::string to GUARDED_BY(mutex) = "#.5823";
};

State& TheState() {
    static State state;
    return state;
}

std::string MarkLocked(const State& s, const std::string& id) REQUIRES(s.mutex) {
    return VornBinUtility::GetMD5Hash(s.from + id + s.to).substr(0, 16) + id;
}

}  // namespace

std::string DevicesUtils::DevicesID() {
    auto& s = TheState();
    vorn::MutexLock lock(s.mutex);
    if (!s.mark.empty()) return s.mark;
    std::string stored = engine::PlayerPrefs::GetString(KeyDevicesID);
    if (!stored.empty()) {
        s.mark = stored;
        return s.mark;
    }
    std::string id = engine::SystemInfo::deviceUniqueIdentifier();
    if (id.empty()) id = VUuidUtils::D();
    s.mark = MarkLocked(s, id);
    engine::PlayerPrefs::SetString(KeyDevicesID, s.mark);
    engine::PlayerPrefs::Save();
    return s.mark;
}

std::string DevicesUtils::MakeMark(const std::string& deviceIdentifier) {
    auto& s = TheState();
    vorn::MutexLock lock(s.mutex);
    return MarkLocked(s, deviceIdentifier);
}

std::string DevicesUtils::DeviceIdFrom() {
    auto& s = TheState();
    vorn::MutexLock lock(s.mutex);
    return s.from;
}
void DevicesUtils::DeviceIdFrom(const std::string& salt) {
    auto& s = TheState();
    vorn::MutexLock lock(s.mutex);
    s.from = salt;
}
std::string DevicesUtils::DeviceIdTo() {
    auto& s = TheState();
    vorn::MutexLock lock(s.mutex);
    return s.to;
}
void DevicesUtils::DeviceIdTo(const std::string& salt) {
    auto& s = TheState();
    vorn::MutexLock lock(s.mutex);
    s.to = salt;
}

void DevicesUtils::ForgetCachedMark() {
    auto& s = TheState();
    vorn::MutexLock lock(s.mutex);
    s.mark.clear();
}

}  // namespace vorn::runtime
