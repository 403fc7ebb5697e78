/*
 * Turns the JSON text of the launcher configuration into typed values. Parse works from the
 * outside in, reading strings through TextMember and the package lists through ReadList; the first
 * member of the wrong kind ends it with an Error, and no partial result is returned. A refused
 * package name does not fail the parse: both lists append such names to one shared vector, those
 * of "Packages" before those of "Extern".
 */
#include "launcher/config/UpdaterConfig.h"

#include <nlohmann/json.hpp>

#include "engine/assets/ContentNames.h"

namespace vorn::launcher {
namespace {

using Json = nlohmann::json;

// An absent key and a null both give an empty string, just as "" does; a number such as 3 is an
// error and is not converted.
Result<std::string> TextMember(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::string();
    if (!it->is_string()) return Error{-1, std::string("\"") + key + "\" is not a text"};
    return it->get<std::string>();
}

// The Result carries a wrong kind, the optional inside it tells absent from empty: a missing key
// gives no vector, [] gives a vector of size 0.
Result<std::optional<std::vector<PackageConfig>>> ReadList(const Json& doc, const char* key,
                                                           std::vector<std::string>& refused) {
    auto it = doc.find(key);
    if (it == doc.end() || it->is_null()) return std::optional<std::vector<PackageConfig>>();
    if (!it->is_array()) return Error{-1, std::string("\"") + key + "\" is not a list"};
    std::vector<PackageConfig> list;
    for (const auto& entry : *it) {
        if (!entry.is_object())
            return Error{-1, std::string("an entry of \"") + key + "\" is not an object"};
        PackageConfig p;
        auto name = TextMember(entry, "PackageName");
        auto main = TextMember(entry, "DefaultURL");
        auto fallback = TextMember(entry, "FallBackURL");
        for (auto* r : {&name, &main, &fallback})
            if (!*r) return r->error();
        p.PackageName = *name;
        p.DefaultURL = *main;
        p.FallBackURL = *fallback;
        // The members were read first, so an entry with a refused name still fails the whole parse
        // when one of its URLs is not a text.
        if (!engine::assets::ContentNames::IsSafeName(p.PackageName)) {
            refused.push_back(p.PackageName);
            continue;
        }
        list.push_back(std::move(p));
    }
    return std::optional<std::vector<PackageConfig>>(std::move(list));
}

}  // namespace

Result<ParsedUpdaterConfig> UpdaterConfig::Parse(const std::string& text) {
    // The false turns exceptions off: malformed text comes back as a discarded value, which the
    // next line tests.
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) return Error{-1, "the configuration is not JSON"};
    ParsedUpdaterConfig parsed;
    if (doc.is_null()) return parsed;
    if (!doc.is_object()) return Error{-1, "the configuration is not a JSON object"};
    UpdaterConfig config;
    if (auto app = doc.find("App"); app != doc.end() && !app->is_null()) {
        if (!app->is_object()) return Error{-1, "\"App\" is not an object"};
        auto version = TextMember(*app, "Version");
        auto url = TextMember(*app, "Url");
        if (!version) return version.error();
        if (!url) return url.error();
        config.App = AppConfig{*version, *url};
    }
    auto packages = ReadList(doc, "Packages", parsed.refused);
    if (!packages) return packages.error();
    config.Packages = std::move(*packages);
    auto externs = ReadList(doc, "Extern", parsed.refused);
    if (!externs) return externs.error();
    config.Extern = std::move(*externs);
    parsed.config = std::move(config);
    return parsed;
}

}  // namespace vorn::launcher
