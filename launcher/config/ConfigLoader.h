#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "launcher/config/UpdaterConfig.h"

namespace vorn::launcher {

// Fetches the remote launcher configuration. Main thread.
class ConfigLoader {
public:
    // Walks the URLs in turn (the built-in pair when none are given), one GET each, until a
    // host answers with a 2xx status and a readable document; between attempts it waits 1 s
    // on the frame clock. An attempt that takes longer than the configured time-out is
    // abandoned and the next host follows. Never fails on the network or the document; no
    // configuration (the JSON literal null) completes with nothing.
    static engine::Task<std::optional<UpdaterConfig>> LoadConfig(
        std::vector<std::string> configUrls = {});
};

}  // namespace vorn::launcher
