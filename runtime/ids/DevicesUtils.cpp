/*
 * Forwards each static call to one process-wide SaltedDeviceMark, which holds the lock, the salts
 * and the cached mark. Salts must be set before the first DevicesID to shape a newly made mark.
 */
#include "runtime/ids/DevicesUtils.h"

#include "runtime/ids/SaltedDeviceMark.h"

namespace vorn::runtime {

namespace {

SaltedDeviceMark& Mark() {
    // Built on the first call; C++ lets one thread construct it while others wait.
    static SaltedDeviceMark mark(DevicesUtils::KeyDevicesID, "vornq", "#.5823");
    return mark;
}

}  // namespace

std::string DevicesUtils::DevicesID() {
    return Mark().Get();
}

std::string DevicesUtils::MakeMark(const std::string& deviceIdentifier) {
    return Mark().Make(deviceIdentifier);
}

std::string DevicesUtils::DeviceIdFrom() {
    return Mark().From();
}
void DevicesUtils::DeviceIdFrom(const std::string& salt) {
    Mark().SetFrom(salt);
}
std::string DevicesUtils::DeviceIdTo() {
    return Mark().To();
}
void DevicesUtils::DeviceIdTo(const std::string& salt) {
    Mark().SetTo(salt);
}

void DevicesUtils::ForgetCachedMark() {
    Mark().Forget();
}

}  // namespace vorn::runtime
