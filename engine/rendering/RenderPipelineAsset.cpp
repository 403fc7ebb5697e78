#include "engine/rendering/RenderPipelineAsset.h"

namespace vorn::engine {
namespace {

std::shared_ptr<RenderPipelineAsset>& Slot() {
    static auto current = std::make_shared<RenderPipelineAsset>();  // main thread only
    return current;
}

}  // namespace

std::shared_ptr<RenderPipelineAsset> RenderPipelineAsset::Current() {
    return Slot();
}

void RenderPipelineAsset::SetCurrent(std::shared_ptr<RenderPipelineAsset> asset) {
    Slot() = std::move(asset);
}

void RenderPipelineAsset::Reset() {
    Slot() = std::make_shared<RenderPipelineAsset>();
}

}  // namespace vorn::engine
