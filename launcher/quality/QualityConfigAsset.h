#pragma once

#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "launcher/quality/QualityBaseConfigAsset.h"

namespace vorn::launcher {

struct TextureInfo {
    bool m_LowTurnOn = true;
    bool m_MiddleTurnOn = true;
    bool m_HighTurnOn = true;
};

// The launcher's global quality table ("Assets/Launcher/Configs/QualityConfigAsset.data" in
// the launcher package), in the stored form of QualityBaseConfigAsset with these members too.
struct QualityConfigAsset : QualityBaseConfigAsset {
    // Percentages, indexed by render-scale level + 1.
    std::vector<int> m_RenderScaleInfos = {100, 100, 100, 100};
    // Indexed by frame level.
    std::vector<FrameQualityType> m_FrameTypes = {FrameQualityType::Low, FrameQualityType::Middle,
                                                  FrameQualityType::High,
                                                  FrameQualityType::NoLimit};
    // Frame rates, indexed by frame type.
    std::vector<int> m_FrameInfos = {30, 45, 60, 90};
    // Indexed by texture level.
    std::vector<TextureQualityType> m_TextureTypes = {
        TextureQualityType::Low, TextureQualityType::Middle, TextureQualityType::High};
    std::vector<TextureInfo> m_TextureInfos = std::vector<TextureInfo>(3);
    RenderScaleQualityType curRenderScaleType = RenderScaleQualityType::Low;  // editor only
    FrameQualityType curFrameType = FrameQualityType::Low;                    // editor only
    TextureQualityType curTextureType = TextureQualityType::Low;              // editor only

    // A text that is not a JSON object, or a member of the wrong kind, is an error.
    static Result<QualityConfigAsset> FromJson(const std::string& text);
    std::string ToJson() const;
};

}  // namespace vorn::launcher
