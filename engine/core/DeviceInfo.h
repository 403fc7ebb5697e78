/*
 * Static access to one shared set of device facts, where a value that is set replaces what its
 * getter answers for the whole process until it is reset.
 */
#pragma once

#include <string>

namespace vorn::engine {

// Device facts, settable for tests. Any thread.
class DeviceInfo {
public:
    static std::string deviceModel();
    static void SetDeviceModel(const std::string& model);
    static std::string deviceName();
    static void SetDeviceName(const std::string& name);
    static std::string deviceUniqueIdentifier();
    static void SetDeviceUniqueIdentifier(const std::string& id);
    static std::string graphicsDeviceName();
    static void SetGraphicsDeviceName(const std::string& name);
    static std::string operatingSystem();
    static void SetOperatingSystem(const std::string& os);
    static int systemMemorySize();  // MB
    static void SetSystemMemorySize(int mb);
    static int graphicsMemorySize();  // MB
    static void SetGraphicsMemorySize(int mb);
    static int processorCount();
    static void SetProcessorCount(int count);

    // Puts all the facts back to their defaults at once; tests that change them can call it to
    // avoid affecting later ones.
    static void Reset();
};

}  // namespace vorn::engine
