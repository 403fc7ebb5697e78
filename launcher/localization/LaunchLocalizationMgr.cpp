/*
 * Serves text lookups from a table in memory. Init settles the language, reads the raw file from
 * the launcher package, parses it and swaps the new table in; Get searches by key, then by
 * language, and formats last. Until Init has succeeded once the table is empty, so each lookup
 * returns its key.
 */
#include "launcher/localization/LaunchLocalizationMgr.h"

#include "engine/assets/AssetPackages.h"
#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/PlayerPreferences.h"
#include "launcher/Define.h"

namespace vorn::launcher {

Result<void> LaunchLocalizationMgr::Init() {
    VORN_MAIN_THREAD_ONLY("LaunchLocalizationMgr::Init");
    // Chosen before the steps that can fail, so the language may change even when Init returns an
    // error and the old table stays.
    curLang_ = engine::PlayerPreferences::HasKey(LocalizationKey)
                   ? static_cast<engine::SystemLanguage>(
                         engine::PlayerPreferences::GetInt(LocalizationKey))
                   : engine::Application::systemLanguage();
    auto package = engine::assets::AssetPackages::TryGetPackage(Define::PackageName);
    if (!package)
        return Result<void>::Fail(
            1, std::string("no package ") + Define::PackageName + " for the launch texts");
    auto handle = package->LoadAssetSync(kConfigPath);
    if (!handle->IsValid())
        return Result<void>::Fail(2, std::string("launch texts unreadable: ") + handle->error());
    // text is a string of its own, so parsing needs nothing from the handle after its release.
    const std::string text = handle->GetRawFileText();
    handle->Release();
    auto config = LocalizationConfig::FromJson(text);
    if (!config) {
        engine::Debug::LogError(config.message() + "; every launch text shows its key");
        localizationDic_.clear();
        return Ok();
    }
    localizationDic_ = std::move(config->localizationDic);
    return Ok();
}

std::string LaunchLocalizationMgr::Get(const std::string& key,
                                       const std::vector<runtime::FormatArg>& args) const {
    VORN_MAIN_THREAD_ONLY("LaunchLocalizationMgr::Get");
    auto entry = localizationDic_.find(key);
    if (entry == localizationDic_.end()) return key;
    auto text = entry->second.find(curLang_);
    if (text == entry->second.end()) return key;
    // Without arguments the text bypasses the formatter, so a "{0}" in it is returned as written.
    if (args.empty()) return text->second;
    auto formatted = runtime::CompositeFormat::Format(text->second, args);
    if (formatted) return *formatted;
    engine::Debug::LogError(
        "launcher format error, key = " + key + ", lang = " + engine::SystemLanguageName(curLang_) +
        ", value = " + text->second + ", args = " + runtime::CompositeFormat::Describe(args) +
        ", error = " + formatted.message());
    return key;
}

}  // namespace vorn::launcher
