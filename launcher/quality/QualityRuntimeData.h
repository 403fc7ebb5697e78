#pragma once

#include <vector>

#include "launcher/quality/QualityConfigAsset.h"

namespace vorn::launcher {

// The launcher's working copy of the global quality table's render-scale, frame and texture
// arrays: the table's defaults until Init copies a loaded table over them.
struct QualityRuntimeData {
    std::vector<int> m_RenderScaleInfos = QualityConfigAsset{}.m_RenderScaleInfos;
    std::vector<FrameQualityType> m_FrameTypes = QualityConfigAsset{}.m_FrameTypes;
    std::vector<int> m_FrameInfos = QualityConfigAsset{}.m_FrameInfos;
    std::vector<TextureQualityType> m_TextureTypes = QualityConfigAsset{}.m_TextureTypes;
    std::vector<TextureInfo> m_TextureInfos = QualityConfigAsset{}.m_TextureInfos;
};

}  // namespace vorn::launcher
