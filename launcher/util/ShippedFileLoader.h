#pragma once

#include <optional>
#include <string>

#include "launcher/util/LauncherComponentSingleton.h"

namespace vorn::launcher {

// Reads files shipped with the app (below the app's folder of shipped files). The read
// completes on the calling thread and never waits for a frame. A path that would leave the
// folder is refused like a missing file. Main thread (it is a component singleton).
class ShippedFileLoader : public LauncherComponentSingleton<ShippedFileLoader> {
public:
    // The file as text; "" when it cannot be read (logged at error level).
    std::string LoadText(const std::string& path);
    // The file's bytes; nothing when it cannot be read (logged at error level).
    std::optional<std::string> LoadBinary(const std::string& path);

private:
    std::optional<std::string> Read(const std::string& path);
};

}  // namespace vorn::launcher
