#pragma once

#include <string>

namespace vorn::runtime {

// The device mark: made once per installation and kept in the player preferences. It is
// the digest of the engine's device identifier between two salts (16 hex characters)
// followed by the identifier itself. Any thread (one lock); the preferences and device
// facts it reads are the engine's thread-safe stand-ins.
class DevicesUtils {
public:
    static constexpr const char* KeyDevicesID = "vorn:devicesutils:devices-mark";

    static std::string DevicesID();

    // The salts only shape new marks; a stored mark is read back whatever they are.
    static std::string DeviceIdFrom();
    static void DeviceIdFrom(const std::string& salt);
    static std::string DeviceIdTo();
    static void DeviceIdTo(const std::string& salt);

    // The mark the preferences hold, or would hold, for an identifier under the current salts.
    static std::string MakeMark(const std::string& deviceIdentifier);
    // Drops the mark kept in memory, as a restart does; the next DevicesID reads the
    // preferences again.
    static void ForgetCachedMark();
};

}  // namespace vorn::runtime
