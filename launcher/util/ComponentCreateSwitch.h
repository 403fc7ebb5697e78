#pragma once

#include <functional>
#include <vector>

namespace vorn::launcher {

// The register of the launcher's component singletons: one destroy action per creation, so
// that all of them can be destroyed at once (the downloaded game code does so). Main thread.
class ComponentCreateSwitch {
public:
    // A switch for the downloaded code; the launcher neither sets nor reads it.
    static bool CanCreate();
    static void SetCanCreate(bool canCreate);

    static void Push(std::function<void()> destroySingleton);
    // Calls every action from the last pushed to the first, then empties the register.
    static void DestroyAll();
    static size_t Count();
};

}  // namespace vorn::launcher
