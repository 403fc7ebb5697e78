#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Result.h"

namespace vorn::launcher {

// The launch texts ("Assets/Launcher/Configs/localization.txt" in the launcher package): a
// JSON object with `languages` (a list of languages, kept but unused) and `localizationDic`
// (text key -> language -> text). Languages are written by name ("ChineseSimplified") or by
// number ("40").
struct LocalizationConfig {
    using Texts = std::map<engine::SystemLanguage, std::string>;

    std::vector<engine::SystemLanguage> languages;
    std::map<std::string, Texts> localizationDic;

    // A text that is not such an object, or whose members are of another kind, is an error;
    // an entry naming no known language is left out (logged).
    static Result<LocalizationConfig> FromJson(const std::string& text);
};

}  // namespace vorn::launcher
