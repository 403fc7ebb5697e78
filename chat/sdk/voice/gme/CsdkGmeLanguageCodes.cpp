/*
 * Translates between system languages and speech codes from one array in which the position is the
 * language number, so its order must not change. The reverse map is built from the same array on
 * the first lookup.
 */
#include "chat/sdk/voice/gme/CsdkGmeLanguageCodes.h"

#include <array>
#include <map>

namespace vorn::chat {
namespace {

using engine::SystemLanguage;

// By system-language number, 0 to 41.
constexpr std::array<const char*, 42> kCodes = {
    "af-ZA",       "ar-SA",       "eu-ES", "ru-RU", "bg-BG", "ca-ES", "cmn-Hans-CN", "cs-CZ",
    "da-DK",       "nl-NL",       "en-US", "et-EE", "",      "fi-FI", "fr-FR",       "de-DE",
    "el-GR",       "he-IL",       "hu-HU", "is-IS", "jv-ID", "it-IT", "ja-JP",       "ko-KR",
    "lv-LV",       "lt-LT",       "nb-NO", "pl-PL", "pt-BR", "ro-RO", "ru-RU",       "hr-HR",
    "sk-SK",       "sl-SI",       "es-ES", "sv-SE", "th-TH", "tr-TR", "uk-UA",       "vi-VN",
    "cmn-Hans-CN", "cmn-Hant-TW",
};

}  // namespace

std::string CsdkGmeLanguageCodes::IsoCode(SystemLanguage language) {
    const int n = static_cast<int>(language);
    // The range test comes before the index. Number 12 is inside the range but has an empty entry,
    // so it looks the same to callers as a number outside.
    return n >= 0 && n < static_cast<int>(kCodes.size()) ? kCodes[static_cast<size_t>(n)] : "";
}

SystemLanguage CsdkGmeLanguageCodes::Language(std::string_view code) {
    static const std::map<std::string, SystemLanguage, std::less<>> kByCode = [] {
        std::map<std::string, SystemLanguage, std::less<>> m;
        // Empty entries are left out, so an empty code is Unknown. emplace keeps the first
        // language of a shared code: without the assignments below, "ru-RU" would read as number 3
        // and "cmn-Hans-CN" as number 6.
        for (size_t i = 0; i < kCodes.size(); ++i)
            if (*kCodes[i]) m.emplace(kCodes[i], static_cast<SystemLanguage>(i));
        // The codes two languages share read as these.
        m["ru-RU"] = SystemLanguage::Russian;
        m["cmn-Hans-CN"] = SystemLanguage::ChineseSimplified;
        return m;
    }();
    auto it = kByCode.find(code);
    return it == kByCode.end() ? SystemLanguage::Unknown : it->second;
}

}  // namespace vorn::chat
