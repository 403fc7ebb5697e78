#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Result.h"
#include "launcher/localization/LocalizationConfig.h"
#include "launcher/util/LauncherComponentSingleton.h"
#include "runtime/common/CompositeFormat.h"

namespace vorn::launcher {

// The launcher's own texts, looked up by key for one language chosen at start: the language
// stored under "localization" when there is one, else the device's. A key without a text in
// that language shows the key itself, so a missing entry is visible but never breaks a
// screen. Main thread only.
class LaunchLocalizationMgr : public LauncherComponentSingleton<LaunchLocalizationMgr> {
public:
    static constexpr const char* LocalizationKey = "localization";
    static constexpr const char* kConfigPath = "Assets/Launcher/Configs/localization.txt";

    // Chooses the language and loads the table from the launcher package, replacing the
    // previous one. A missing file is an error (the table stays as it was); a file that does
    // not parse is reported and leaves the table empty, so every lookup shows its key.
    Result<void> Init();
    // The text of key in the current language, its placeholders ("{0}", "{1:0.##}") filled
    // from args; the key itself when there is no text, or when the text does not format with
    // these arguments (logged).
    std::string Get(const std::string& key, const std::vector<runtime::FormatArg>& args = {}) const;

    engine::SystemLanguage curLang() const { return curLang_; }
    const std::map<std::string, LocalizationConfig::Texts>& localizationDic() const {
        return localizationDic_;
    }

private:
    engine::SystemLanguage curLang_ = engine::SystemLanguage::Unknown;
    std::map<std::string, LocalizationConfig::Texts> localizationDic_;
};

}  // namespace vorn::launcher
