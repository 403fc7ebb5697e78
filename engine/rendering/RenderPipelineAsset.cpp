/*
 * Holds the pipeline asset in use in one shared slot, which starts with a default-made asset.
 */
#include "engine/rendering/RenderPipelineAsset.h"

#include "engine/core/MainThreadCheck.h"

namespace vorn::engine {
namespace {

// Returned by reference so that SetCurrent() and Reset() can replace the pointer itself. Holders
// of the earlier asset keep it alive.
std::shared_ptr<RenderPipelineAsset>& Slot() {
    static auto current = std::make_shared<RenderPipelineAsset>();  // main thread only
    return current;
}

}  // namespace

std::shared_ptr<RenderPipelineAsset> RenderPipelineAsset::Current() {
    VORN_MAIN_THREAD_ONLY("RenderPipelineAsset::Current");
    return Slot();
}

void RenderPipelineAsset::SetCurrent(std::shared_ptr<RenderPipelineAsset> asset) {
    VORN_MAIN_THREAD_ONLY("RenderPipelineAsset::SetCurrent");
    Slot() = std::move(asset);
}

void RenderPipelineAsset::Reset() {
    VORN_MAIN_THREAD_ONLY("RenderPipelineAsset::Reset");
    Slot() = std::make_shared<RenderPipelineAsset>();
}

}  // namespace vorn::engine
