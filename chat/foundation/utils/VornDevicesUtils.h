#pragma once

#include <string>

namespace vorn::chat {

// The chat SDK's device id: made once per installation from the engine's device identifier
// and kept in the player preferences, so it never changes for an installation once written.
// Any thread (one lock); the connection service reads it during start-up.
class VornDevicesUtils {
public:
    static constexpr const char* KeyDevicesID = "vorn:devicesutils:devicesID";
    static constexpr const char* kDefaultDeviceIdFrom = "VCS";
    static constexpr const char* kDefaultDeviceIdTo = "#.2187";

    // The cached id; else the stored preference; else 16 hex characters of
    // MD5(DeviceIdFrom + identifier + DeviceIdTo) followed by the identifier (a new UUID when
    // the engine has none), stored and saved at once.
    static std::string DevicesID();

    // The salts shape new ids only; a stored id is read back whatever they are.
    static std::string DeviceIdFrom();
    static void DeviceIdFrom(const std::string& salt);
    static std::string DeviceIdTo();
    static void DeviceIdTo(const std::string& salt);

    // Drops the id kept in memory, as a restart does.
    static void ForgetCachedId();
};

}  // namespace vorn::chat
