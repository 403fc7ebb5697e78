#include "chat/foundation/utils/VornDevicesUtils.h"

#include <cctype>

#include "chat/foundation/utils/VornMd5Encipher.h"
#include "chat/foundation/utils/VornUuidUtils.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SystemInfo.h"
#include "engine/core/ThreadSafety.h"
#include "runtime/ids/ObjectId.h"

namespace vorn::chat {
namespace {

struct State {
    vorn::Mutex mutex;
    std::string cached GUARDED_BY(mutex);
    std::string from GUARDED_BY(mutex) = VornDevicesUtils::kDefaultDeviceIdFrom;
    std::string to GUARDED_BY(mutex) = VornDevicesUtils::kDefaultDeviceIdTo;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

std::string VornDevicesUtils::DevicesID() {
    auto& s = S();
    std::string id;
    {
        vorn::MutexLock lock(s.mutex);
        if (!s.cached.empty()) return s.cached;
        id = engine::PlayerPrefs::GetString(KeyDevicesID);
        if (id.empty()) {
            std::string identifier = engine::SystemInfo::deviceUniqueIdentifier();
            if (identifier.empty()) identifier = VornUuidUtils::Default();
            std::string digest =
                VornMd5Encipher::GetMD5Hash(s.from + identifier + s.to).substr(0, 16);
            for (char& c : digest)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            id = digest + identifier;
            engine::PlayerPrefs::SetString(KeyDevicesID, id);
            engine::PlayerPrefs::Save();
        }
        s.cached = id;
    }
    // Outside the lock: the object-id generator may read device facts of its own.
    runtime::ObjectId::DevicesIdCheck();
    return id;
}

std::string VornDevicesUtils::DeviceIdFrom() {
    vorn::MutexLock lock(S().mutex);
    return S().from;
}

void VornDevicesUtils::DeviceIdFrom(const std::string& salt) {
    vorn::MutexLock lock(S().mutex);
    S().from = salt;
}

std::string VornDevicesUtils::DeviceIdTo() {
    vorn::MutexLock lock(S().mutex);
    return S().to;
}

void VornDevicesUtils::DeviceIdTo(const std::string& salt) {
    vorn::MutexLock lock(S().mutex);
    S().to = salt;
}

void VornDevicesUtils::ForgetCachedId() {
    vorn::MutexLock lock(S().mutex);
    S().cached.clear();
}

}  // namespace vorn::chat
