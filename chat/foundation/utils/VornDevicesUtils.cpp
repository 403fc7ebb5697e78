/*
 * Gives access to one device id and its two salts through a single shared SaltedDeviceMark, which
 * the methods all reach by way of Mark. DevicesID also starts the runtime's own id check when Get
 * doesn't report a cached id.
 */
#include "chat/foundation/utils/VornDevicesUtils.h"

#include "runtime/ids/ObjectId.h"
#include "runtime/ids/SaltedDeviceMark.h"

namespace vorn::chat {
namespace {

runtime::SaltedDeviceMark& Mark() {
    // Built on the first call; C++ makes that initialization thread-safe, and later calls get the
    // same object.
    static runtime::SaltedDeviceMark mark(VornDevicesUtils::KeyDevicesID,
                                          VornDevicesUtils::kDefaultDeviceIdFrom,
                                          VornDevicesUtils::kDefaultDeviceIdTo);
    return mark;
}

}  // namespace

std::string VornDevicesUtils::DevicesID() {
    bool cached = false;
    std::string id = Mark().Get(&cached);
    // Outside the mark's lock: the object-id generator reads the runtime's own mark.
    if (!cached) runtime::ObjectId::DevicesIdCheck();
    return id;
}

std::string VornDevicesUtils::DeviceIdFrom() {
    return Mark().From();
}

void VornDevicesUtils::DeviceIdFrom(const std::string& salt) {
    Mark().SetFrom(salt);
}

std::string VornDevicesUtils::DeviceIdTo() {
    return Mark().To();
}

void VornDevicesUtils::DeviceIdTo(const std::string& salt) {
    Mark().SetTo(salt);
}

void VornDevicesUtils::ForgetCachedId() {
    Mark().Forget();
}

}  // namespace vorn::chat
