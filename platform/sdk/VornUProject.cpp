/*
 * Looks up single project settings by name. Nothing is cached: each Member call loads and parses
 * the asset again, and Flag goes through Member.
 */
#include "platform/sdk/VornUProject.h"

#include <nlohmann/json.hpp>

#include "engine/resources/Resources.h"

namespace vorn::platform {

std::optional<std::string> VornUProject::Member(const std::string& name) {
    auto text = engine::Resources::LoadText(kAsset);
    if (!text) return std::nullopt;
    auto j = nlohmann::json::parse(*text, nullptr, false);
    // A failed parse gives a discarded value, which is not an object and ends here.
    if (!j.is_object() || !j.contains(name)) return std::nullopt;
    const auto& v = j[name];
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return std::nullopt;
    return v.dump();
}

bool VornUProject::Flag(const std::string& name) {
    auto v = Member(name);
    // A JSON true arrives as "true" through dump; "TRUE" or 1 counts as false.
    return v && (*v == "True" || *v == "true");
}

}  // namespace vorn::platform
