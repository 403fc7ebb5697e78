/*
 * Brings up graphics quality at launch and restores the player's saved choice. InitQualityConfig
 * loads the tables, classifies the GPU and registers the effects before InitCurQuality selects a
 * preset. The saved custom list is checked against the Recommend preset and the device maxima,
 * then either installed as the Custom list or deleted.
 */
#include "launcher/quality/QualityStartup.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/PlayerPreferences.h"
#include "launcher/quality/AnalysisGameQuality.h"
#include "launcher/quality/CustomQualityManager.h"
#include "launcher/quality/QualitySetEffective.h"
#include "launcher/util/LauncherLoadMgr.h"
#include "runtime/common/VornCommon.h"

namespace vorn::launcher {
namespace {

using ConfigQuality = CustomQualityManager::ConfigQuality;

// Empty pieces are kept, so "1,,2" gives three parts and an empty text gives one. The views point
// into the caller's text, which must outlive them.
std::vector<std::string_view> SplitAtComma(std::string_view text) {
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t at = text.find(',');
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// The Custom list from the stored text, or nothing when it does not fit the presets.
std::optional<std::vector<int>> StoredCustomList(const std::string& saved) {
    // The Recommend list sets the expected length. If there is none, the length is 0, and as a
    // split gives at least one part, no stored list fits.
    const auto reference = CustomQualityManager::GetQualityValueListByQuality(
                               static_cast<int>(ConfigQuality::Recommend))
                               .value_or(std::vector<int>{});
    const auto parts = SplitAtComma(saved);
    if (parts.size() != reference.size()) return std::nullopt;
    std::vector<int> custom;
    custom.reserve(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto value = runtime::VornCommon::ParseInt32(parts[i]);
        if (!value) {
            engine::Debug::LogError(std::string("InitCurQuality: stored custom quality entry \"") +
                                    std::string(parts[i]) +
                                    "\" is not an integer; the list is "
                                    "deleted");
            return std::nullopt;
        }
        // An aspect without a known maximum keeps its stored level.
        const auto max = CustomQualityManager::GetMaxQuality(static_cast<int>(i));
        // Only the upper side is limited: with a maximum of 2, a stored 3 becomes 2 while -1 stays
        // -1.
        custom.push_back(max ? std::min(*value, *max) : *value);
    }
    return custom;
}

}  // namespace

void QualityStartup::InitQualityConfig() {
    VORN_MAIN_THREAD_ONLY("QualityStartup::InitQualityConfig");
    CustomQualityManager::LoadQualityManager();
    auto config = LauncherLoadMgr::LoadConfigAsset(kQualityConfigAssetPath);
    auto gpu = LauncherLoadMgr::LoadGpuAsset(kDeviceGpuAssetPath);
    AnalysisGameQuality::Process(gpu);
    // The callbacks are registered before InitCurQuality picks the preset, so they are already in
    // place when the levels are set.
    QualitySetEffective::Inst().Init(config);
    InitCurQuality();
}

void QualityStartup::InitCurQuality() {
    VORN_MAIN_THREAD_ONLY("QualityStartup::InitCurQuality");
    int cur = engine::PlayerPreferences::GetInt(CustomQualityManager::kCurQualityKey,
                                                static_cast<int>(ConfigQuality::Recommend));
    const std::string saved =
        engine::PlayerPreferences::GetString(CustomQualityManager::kCustomQualityValueListKey);
    if (!saved.empty()) {
        if (auto custom = StoredCustomList(saved)) {
            // The Custom list is installed before the preset is selected, since cur may be Custom.
            // It is restored for other presets too, so the player's values remain available.
            CustomQualityManager::InitQuality(*custom, static_cast<int>(ConfigQuality::Custom));
            // Writes the list back, so the stored text holds the capped values.
            CustomQualityManager::SaveCustomQualityValueList();
            CustomQualityManager::SetCurQuality(cur);
            return;
        }
        engine::PlayerPreferences::DeleteKey(CustomQualityManager::kCustomQualityValueListKey);
    }
    // Custom has no usable list at this point, whether none was stored or it was just deleted.
    if (cur == static_cast<int>(ConfigQuality::Custom))
        cur = static_cast<int>(ConfigQuality::Recommend);
    CustomQualityManager::SetCurQuality(cur);
}

}  // namespace vorn::launcher
