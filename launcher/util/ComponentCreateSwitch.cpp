#include "launcher/util/ComponentCreateSwitch.h"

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
    return g_canCreate;
}

void ComponentCreateSwitch::SetCanCreate(bool canCreate) {
    g_canCreate = canCreate;
}

void ComponentCreateSwitch::Push(std::function<void()> destroySingleton) {
    DestroySingletons().push_back(std::move(destroySingleton));
}

void ComponentCreateSwitch::DestroyAll() {
    // Taken out first: an action may create (and so push) again.
    auto actions = std::move(DestroySingletons());
    DestroySingletons().clear();
    for (auto it = actions.rbegin(); it != actions.rend(); ++it)
        if (*it) (*it)();
}

size_t ComponentCreateSwitch::Count() {
    return DestroySingletons().size();
}

}  // namespace vorn::launcher
