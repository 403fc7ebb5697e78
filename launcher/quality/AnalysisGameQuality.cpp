/*
 * Picks quality presets for the device by looking up its GPU name, or on iOS its model name, in a
 * device table. Process keeps the table and classifies; UpdateQuality repeats that with the kept
 * table. Presets 0 to 2 come from the platform's common row, then presets 3 (recommended) and 5
 * (maximum) from a matched row or, failing that, the common one. The results go straight to
 * CustomQualityManager, and preset 4 is left alone.
 */
#include "launcher/quality/AnalysisGameQuality.h"

#include <optional>

#include "engine/core/Debug.h"
#include "engine/core/DeviceInfo.h"
#include "engine/core/MainThreadCheck.h"
#include "launcher/quality/CustomQualityManager.h"
#include "launcher/quality/DeviceGpuInfoType.h"

namespace vorn::launcher {
namespace {

using engine::Debug;
// The least number of values a row's recommended and maximum lists must hold to be used.
constexpr size_t kAspects = static_cast<size_t>(DeviceGpuInfoType::Max);

// Returns at least one part, even for empty text, so taking the front is valid. Neighbouring
// separators give empty parts: two spaces between a and b yield a, an empty part and b.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// Changes ASCII letters only, whatever the locale. The Android model names in the table are
// compared with this output as they stand, so an entry with a capital letter can't match.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

void FillFixedPresets(const DeviceGpuInfo& common) {
    CustomQualityManager::InitQuality(common.LowValues, 0);
    CustomQualityManager::InitQuality(common.MiddleValues, 1);
    CustomQualityManager::InitQuality(common.HighValues, 2);
}

// The index of the first model name equal to one of the tokens after the first.
std::optional<size_t> SearchModel(const std::vector<std::string>& models,
                                  const std::vector<std::string>& tokens) {
    // The order of the table decides, not the order of the words. For "adreno (tm) 640" the tokens
    // tried are "(tm)" and "640", so a model "640" matches.
    for (size_t i = 0; i < models.size(); ++i)
        for (size_t t = 1; t < tokens.size(); ++t)
            if (models[i] == tokens[t]) return i;
    return std::nullopt;
}

// The Mali rule: a model matches a token, or that token and the next joined by a space (the
// pair is kept from the step before at the last token, and is empty with only two tokens).
std::optional<size_t> SearchMali(const std::vector<std::string>& models,
                                 const std::vector<std::string>& tokens) {
    // The caller splits at hyphens: "mali-g78-mc4" gives mali, g78 and mc4, so a model "g78" or
    // "g78 mc4" matches. A name without a hyphen has a single token and matches nothing.
    for (size_t i = 0; i < models.size(); ++i) {
        std::string pair;
        for (size_t t = 1; t < tokens.size(); ++t) {
            if (t + 1 < tokens.size()) pair = tokens[t] + " " + tokens[t + 1];
            if (models[i] == tokens[t] || models[i] == pair) return i;
        }
    }
    return std::nullopt;
}

// The row of a matched model, when it is there and has a value for every aspect in its
// recommended and maximum lists; otherwise logged.
const DeviceGpuInfo* UsableRow(const std::vector<DeviceGpuInfo>& rows, size_t index,
                               const std::string& family) {
    // Names and rows are separate lists paired by index, so the row list can be shorter than the
    // name list.
    if (index >= rows.size()) {
        Debug::LogError("AnalysisGameQuality: " + family + " model " + std::to_string(index) +
                        " has no row; the common rows are used");
        return nullptr;
    }
    const DeviceGpuInfo& row = rows[index];
    if (row.RecValues.size() < kAspects || row.MaxValues.size() < kAspects) {
        Debug::LogError("AnalysisGameQuality: the row of " + family + " model " +
                        std::to_string(index) + " is short; the common rows are used");
        return nullptr;
    }
    return &row;
}

}  // namespace

// A null table leaves the one kept earlier in place, and UpdateQuality goes on using that.
void AnalysisGameQuality::Process(std::shared_ptr<const DeviceGPUAsset> asset) {
    VORN_MAIN_THREAD_ONLY("AnalysisGameQuality::Process");
    if (!asset) {
        Debug::LogError("AnalysisGameQuality.Process: no device table");
        return;
    }
    asset_ = std::move(asset);
    AnalysisAndroidDevice();
}

void AnalysisGameQuality::UpdateQuality() {
    VORN_MAIN_THREAD_ONLY("AnalysisGameQuality::UpdateQuality");
    if (!asset_) {
        Debug::LogError("AnalysisGameQuality.UpdateQuality: no device table before Process");
        return;
    }
    AnalysisAndroidDevice();
}

void AnalysisGameQuality::AnalysisAndroidDevice() {
    VORN_MAIN_THREAD_ONLY("AnalysisGameQuality::AnalysisAndroidDevice");
    if (!asset_) return;
    const DeviceGPUAsset& table = *asset_;
    const std::string reported = engine::DeviceInfo::graphicsDeviceName();
    const std::string name = Lower(reported);
    Debug::LogError("::::" + reported);
    const auto tokens = Split(name, ' ');
    const DeviceGpuInfo& common = table.AndroidCommonQuality;
    FillFixedPresets(common);

    // False covers both no match and an unusable row, and in either case no preset has been
    // written, so the caller can try another table or the common row.
    const auto apply = [&](const std::vector<DeviceGpuInfo>& rows, std::optional<size_t> hit,
                           const std::string& family) -> bool {
        if (!hit) return false;
        const DeviceGpuInfo* row = UsableRow(rows, *hit, family);
        if (!row) return false;
        InitAndroidRec(row->RecValues);
        InitAndroidMax(row->MaxValues);
        Debug::LogError("Analysis" + family);
        if (family == "Adreno") {
            Debug::LogError("::::" + std::to_string(*hit));
            for (int v : row->RecValues) Debug::LogError("aaa:::" + std::to_string(v));
            // Reads preset 3 back after the write, so the log shows the row's values and then the
            // stored ones.
            for (int v :
                 CustomQualityManager::GetQualityValueListByQuality(3).value_or(std::vector<int>{}))
                Debug::LogError("bbb:::" + std::to_string(v));
        }
        return true;
    };

    const std::string& family = tokens.front();
    bool matched = false;
    // This family has no model table; it gets the common Low values as recommended.
    if (family == "vivante") {
        InitAndroidRec(common.LowValues);
        InitAndroidMax(common.MaxValues);
        Debug::Log("AnalysisVivante");
        return;
    }
    if (family == "adreno") {
        matched = apply(table.AdrnoQuality, SearchModel(table.AdrnoModelNames, tokens), "Adreno");
    } else if (family == "tegra" || family == "nvidia") {
        matched = apply(table.TegraQuality, SearchModel(table.TegraModelNames, tokens), "Tegra");
    } else if (family == "powervr" || family == "imagination" || family == "sgx") {
        // The second table is tried only when the first gives no usable row.
        matched =
            apply(table.PowerVRQuality, SearchModel(table.PowerVRModelNames, tokens), "PowerVR") ||
            apply(table.PowerVR_SGXQuality, SearchModel(table.PowerVR_SGXModelNames, tokens),
                  "PowerVR_SGX");
    } else if (name.find("arm") != std::string::npos || name.find("mali") != std::string::npos) {
        // Looked for anywhere in the name, because in a name like "mali-g78" the first word is not
        // just "mali". The name is split again, at hyphens this time.
        matched =
            apply(table.MaliQuality, SearchMali(table.MaliModelNames, Split(name, '-')), "Mali");
    }
    if (matched) return;
    InitAndroidRec(common.MiddleValues);
    InitAndroidMax(common.MaxValues);
}

// Differs from the Android path in its fallback: an unlisted model gets the common High values as
// recommended, not Middle. The model name is compared with its case unchanged.
void AnalysisGameQuality::AnalysisIOSGpuDevice() {
    VORN_MAIN_THREAD_ONLY("AnalysisGameQuality::AnalysisIOSGpuDevice");
    if (!asset_) return;
    const DeviceGPUAsset& table = *asset_;
    const DeviceGpuInfo& common = table.IosCommonQuality;
    FillFixedPresets(common);
    std::string model = engine::DeviceInfo::deviceModel();
    const auto blank = " \t\r\n";
    model.erase(0, model.find_first_not_of(blank) == std::string::npos
                       ? model.size()
                       : model.find_first_not_of(blank));
    // For an all-blank name find_last_not_of returns npos, and adding 1 wraps to 0, so the string
    // simply stays empty.
    model.erase(model.find_last_not_of(blank) + 1);
    for (size_t i = 0; i < table.IOSModelNames.size(); ++i) {
        if (table.IOSModelNames[i] != model) continue;
        if (const DeviceGpuInfo* row = UsableRow(table.IOSQuality, i, "iOS")) {
            InitIosRec(row->RecValues);
            InitIosMax(row->MaxValues);
            return;
        }
        // The first entry with this name decides; if its row is unusable, later duplicates are not
        // tried.
        break;
    }
    InitIosRec(common.HighValues);
    InitIosMax(common.MaxValues);
}

void AnalysisGameQuality::InitAndroidRec(const std::vector<int>& values) {
    VORN_MAIN_THREAD_ONLY("AnalysisGameQuality::InitAndroidRec");
    CustomQualityManager::InitQuality(values, 3);
}

void AnalysisGameQuality::InitIosRec(const std::vector<int>& values) {
    VORN_MAIN_THREAD_ONLY("AnalysisGameQuality::InitIosRec");
    CustomQualityManager::InitQuality(values, 3);
}

// Preset 5 is the ceiling that GetMaxQuality reads, not one a player selects by level.
void AnalysisGameQuality::InitAndroidMax(const std::vector<int>& values) {
    VORN_MAIN_THREAD_ONLY("AnalysisGameQuality::InitAndroidMax");
    CustomQualityManager::InitQuality(values, 5);
}

void AnalysisGameQuality::InitIosMax(const std::vector<int>& values) {
    VORN_MAIN_THREAD_ONLY("AnalysisGameQuality::InitIosMax");
    CustomQualityManager::InitQuality(values, 5);
}

}  // namespace vorn::launcher
