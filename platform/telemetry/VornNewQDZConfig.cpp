/*
 * Loads the telemetry settings from a JSON asset into six text fields, which init then hands to
 * the library. Loading does not throw on malformed JSON.
 */
#include "platform/telemetry/VornNewQDZConfig.h"

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/resources/Resources.h"

namespace vorn::platform {

VornNewQDZConfig VornNewQDZConfig::Load() {
    VornNewQDZConfig c;
    auto text = engine::Resources::LoadText(kAsset);
    // With exceptions turned off, bad JSON gives a discarded value and missing text gives null;
    // neither is an object, so one check below covers both.
    auto j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!j.is_object()) {
        engine::Debug::LogWarning(std::string("VornNewQDZConfig: the settings asset ") + kAsset +
                                  " is missing or not a JSON object");
        return c;
    }
    auto read = [&](const char* name, std::string& field) {
        auto it = j.find(name);
        // A member of another type, such as the number 5, leaves its field empty.
        if (it != j.end() && it->is_string()) field = it->get<std::string>();
    };
    read("qdz_app_key", c.qdz_app_key);
    read("qdz_endpoint", c.qdz_endpoint);
    read("qdz_accesskey_id", c.qdz_accesskey_id);
    read("qdz_access_key_secret", c.qdz_access_key_secret);
    read("qdz_project_name", c.qdz_project_name);
    read("qdz_store_name", c.qdz_store_name);
    return c;
}

}  // namespace vorn::platform
