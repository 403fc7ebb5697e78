/*
 * Holds the render settings in use in one shared slot, filled with a default-made object on first
 * access.
 */
#include "engine/rendering/RenderSettingsAsset.h"

#include "engine/core/MainThreadCheck.h"

namespace vorn::engine {
namespace {

// The reference lets callers replace the pointer; anyone who kept the earlier settings still sees
// those, not the new ones.
std::shared_ptr<RenderSettingsAsset>& Slot() {
    static auto current = std::make_shared<RenderSettingsAsset>();  // main thread only
    return current;
}

}  // namespace

std::shared_ptr<RenderSettingsAsset> RenderSettingsAsset::Current() {
    VORN_MAIN_THREAD_ONLY("RenderSettingsAsset::Current");
    return Slot();
}

void RenderSettingsAsset::SetCurrent(std::shared_ptr<RenderSettingsAsset> asset) {
    VORN_MAIN_THREAD_ONLY("RenderSettingsAsset::SetCurrent");
    Slot() = std::move(asset);
}

void RenderSettingsAsset::Reset() {
    VORN_MAIN_THREAD_ONLY("RenderSettingsAsset::Reset");
    Slot() = std::make_shared<RenderSettingsAsset>();
}

}  // namespace vorn::engine
