#pragma once

#include <optional>
#include <string>

namespace vorn::platform {

// The project settings text asset "Configs/VornUProject": a JSON object of the shape below.
// The client reads its members by name.
struct VornUProject {
    static constexpr const char* kAsset = "Configs/VornUProject";

    std::string ProjectJson;
    std::string productId;
    std::string productKey;
    int platform = 0;
    std::string SteamAppid;
    bool isDebug = false;
    bool isPublishPackage = false;
    std::string mirroring;
    std::string vorngpc;

    // The text of a member (a string as it is, true/false, a number's digits); nothing when
    // the asset, the member or the JSON is missing.
    static std::optional<std::string> Member(const std::string& name);
    // True when the member's text is "True" or "true".
    static bool Flag(const std::string& name);
};

}  // namespace vorn::platform
