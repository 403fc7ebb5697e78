/*
 * Keeps a main-thread register of actions that destroy singletons, next to a separate can-create
 * flag that starts as false. Push adds an action, and DestroyAll empties the register and runs the
 * actions newest first. The flag is only stored and returned here: Push does not consult it.
 */
#include "launcher/util/ComponentCreateSwitch.h"

#include "engine/core/MainThreadCheck.h"

namespace vorn::launcher {
namespace {

// Main thread only.
bool g_canCreate = false;
std::vector<std::function<void()>>& DestroySingletons() {
    static std::vector<std::function<void()>> actions;
    return actions;
}

}  // namespace

bool ComponentCreateSwitch::CanCreate() {
    VORN_MAIN_THREAD_ONLY("ComponentCreateSwitch::CanCreate");
    return g_canCreate;
}

void ComponentCreateSwitch::SetCanCreate(bool canCreate) {
    VORN_MAIN_THREAD_ONLY("ComponentCreateSwitch::SetCanCreate");
    g_canCreate = canCreate;
}

void ComponentCreateSwitch::Push(std::function<void()> destroySingleton) {
    VORN_MAIN_THREAD_ONLY("ComponentCreateSwitch::Push");
    DestroySingletons().push_back(std::move(destroySingleton));
}

void ComponentCreateSwitch::DestroyAll() {
    VORN_MAIN_THREAD_ONLY("ComponentCreateSwitch::DestroyAll");
    // Taken out first: an action may create (and so push) again.
    auto actions = std::move(DestroySingletons());
    // A moved-from vector has unspecified contents, so it is emptied explicitly.
    DestroySingletons().clear();
    // Calling an empty std::function would throw, so such entries are skipped.
    for (auto it = actions.rbegin(); it != actions.rend(); ++it)
        if (*it) (*it)();
}

size_t ComponentCreateSwitch::Count() {
    VORN_MAIN_THREAD_ONLY("ComponentCreateSwitch::Count");
    return DestroySingletons().size();
}

}  // namespace vorn::launcher
