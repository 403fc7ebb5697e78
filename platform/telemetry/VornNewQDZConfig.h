#pragma once

#include <string>

namespace vorn::platform {

// The telemetry settings asset "Vorn-New-QDZ" (a JSON object of six texts). The access key
// secret is a setting like the others: it is passed to the library and never logged.
class VornNewQDZConfig {
public:
    static constexpr const char* kAsset = "Vorn-New-QDZ";

    // The asset's values; a missing asset or member gives empty texts (reported once per load,
    // without any value).
    static VornNewQDZConfig Load();

    const std::string& getAppKey() const { return qdz_app_key; }
    const std::string& getEndpoint() const { return qdz_endpoint; }
    const std::string& getAccesskeyID() const { return qdz_accesskey_id; }
    const std::string& getAccessKeySecret() const { return qdz_access_key_secret; }
    const std::string& getLogProjectName() const { return qdz_project_name; }
    const std::string& getLogStoreName() const { return qdz_store_name; }

private:
    std::string qdz_app_key;
    std::string qdz_endpoint;
    std::string qdz_accesskey_id;
    std::string qdz_access_key_secret;
    std::string qdz_project_name;
    std::string qdz_store_name;
};

}  // namespace vorn::platform
