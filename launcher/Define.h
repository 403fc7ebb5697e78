#pragma once

namespace vorn::launcher {

// Names the launcher shares with the rest of the client.
struct Define {
    // The launcher's own package, built into the app: launch screens, configuration files,
    // the ship showcase scene.
    static constexpr const char* PackageName = "launcher";
};

}  // namespace vorn::launcher
