/*
 * Parses the launch texts into typed tables. A wrong structure ends the parse with an error and
 * drops what was gathered so far, while an unknown language costs only its own entry. Both kinds
 * of language value share one range check against the enumeration.
 */
#include "launcher/localization/LocalizationConfig.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/Debug.h"

namespace vorn::launcher {
namespace {

using engine::SystemLanguage;
using nlohmann::json;

// Treats Unknown as the highest value: an enumerator placed after it would be refused by number
// and never found by name.
constexpr int kLanguageCount = static_cast<int>(SystemLanguage::Unknown) + 1;

std::optional<SystemLanguage> LanguageFromName(const std::string& name) {
    int number = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), number);
    // Counts as a number only when from_chars consumes the whole string: "40" selects value 40,
    // "-1" is refused by the range check, and "40x" falls through to the search by name.
    if (ec == std::errc() && end == name.data() + name.size() && !name.empty())
        return number >= 0 && number < kLanguageCount
                   ? std::optional(static_cast<SystemLanguage>(number))
                   : std::nullopt;
    for (int i = 0; i < kLanguageCount; ++i)
        if (name == engine::SystemLanguageName(static_cast<SystemLanguage>(i)))
            return static_cast<SystemLanguage>(i);
    return std::nullopt;
}

std::optional<SystemLanguage> LanguageFromJson(const json& value) {
    if (value.is_string()) return LanguageFromName(value.get<std::string>());
    // A number written as 40.0 is a float to the parser, so it names no language.
    if (value.is_number_integer()) {
        const auto n = value.get<int64_t>();
        if (n >= 0 && n < kLanguageCount) return static_cast<SystemLanguage>(n);
    }
    return std::nullopt;
}

Result<LocalizationConfig> Fail(const std::string& why) {
    return Result<LocalizationConfig>::Fail(1, "localization: " + why);
}

}  // namespace

Result<LocalizationConfig> LocalizationConfig::FromJson(const std::string& text) {
    // The false argument turns parse exceptions off; bad input yields a discarded value instead,
    // which the next line tests.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) return Fail("the text is not JSON");
    if (!doc.is_object()) return Fail("the text is not a JSON object");
    LocalizationConfig config;
    if (auto it = doc.find("languages"); it != doc.end() && !it->is_null()) {
        if (!it->is_array()) return Fail("languages is not a list");
        // Unreadable items are skipped without a log line, unlike the texts below.
        for (const auto& l : *it)
            if (auto language = LanguageFromJson(l)) config.languages.push_back(*language);
    }
    auto dic = doc.find("localizationDic");
    if (dic == doc.end() || dic->is_null()) return config;
    if (!dic->is_object()) return Fail("localizationDic is not an object");
    for (const auto& [key, texts] : dic->items()) {
        if (!texts.is_object()) return Fail("the texts of " + key + " are not an object");
        // Creates the entry before its texts are read, so a key whose texts are all left out stays
        // in the table with an empty map.
        Texts& entry = config.localizationDic[key];
        for (const auto& [languageName, value] : texts.items()) {
            if (!value.is_string()) return Fail("a text of " + key + " is not a text");
            const auto language = LanguageFromName(languageName);
            if (!language) {
                engine::Debug::LogWarning("localization: " + key + " names no language " +
                                          languageName + "; the text is left out");
                continue;
            }
            // If a number and a name stand for the same language, the later one overwrites. json
            // iterates its keys in sorted order and digits sort before letters, so the name wins.
            entry[*language] = value.get<std::string>();
        }
    }
    return config;
}

}  // namespace vorn::launcher
