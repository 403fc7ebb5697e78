#include "launcher/boot/ReturnToLoginPrompt.h"

#include "engine/assets/AssetPackages.h"
#include "engine/assets/TemplateAsset.h"
#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"
#include "platform/adapter/SDK.h"

namespace vorn::launcher {

bool ReturnToLoginPrompt::Show() {
    VORN_MAIN_THREAD_ONLY("ReturnToLoginPrompt::Show");
    auto package = engine::assets::AssetPackages::TryGetPackage(kPackage);
    if (!package) {
        engine::Debug::LogError(std::string("ReturnToLogin: no package ") + kPackage);
        return false;
    }
    auto instance = engine::assets::TemplateAsset::CreateInstance(*package, kLocation);
    // The instance lives in the scene; its asset's bytes are not needed once it is made.
    if (instance.handle) instance.handle->Release();
    return instance.object != nullptr;
}

void ReturnToLoginPrompt::Install() {
    VORN_MAIN_THREAD_ONLY("ReturnToLoginPrompt::Install");
    platform::SDK::SetReturnToLoginPrompt(&Show);
}

}  // namespace vorn::launcher
