#pragma once

namespace vorn::launcher {

// The game's return-to-login prompt, which the platform bridge shows when the platform kicks
// the player off: an instance of the template "ReturnToLogin" of the package "default"
// (kept at kLocation there). Main thread.
class ReturnToLoginPrompt {
public:
    static constexpr const char* kPackage = "default";
    static constexpr const char* kLocation = "Assets/Templates/ReturnToLogin.template";

    // Creates the prompt; false when the package, the asset or its template is missing
    // (logged).
    static bool Show();
    // Hands Show to the platform bridge.
    static void Install();
};

}  // namespace vorn::launcher
