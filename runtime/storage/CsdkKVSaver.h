#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "runtime/common/NumberPatternFormat.h"
#include "runtime/storage/StringifyHelper.h"

namespace vorn::runtime {

// Named values in the engine's player preferences, stored as Base64 of AES-ECB over their
// text (or JSON) so they do not read as plain text. Every written name is remembered in one
// registry entry ("a,b" in first-save order) so DeleteAll can find them.
//
// An empty key means the default key, a setting whose default is "d0e1f7b3c4e8a6f1" (so data
// stored under the old built-in key still reads). Keys must be 16 bytes. Names may not be
// empty, contain the registry's separator "," nor be the registry's own key. Failures are written
// to the console (never the key) and answered with nothing or the caller's default.
// Main thread, as the preferences; the registry update is locked.
class CsdkKVSaver {
public:
    static constexpr const char* kDefaultKey = "d0e1f7b3c4e8a6f1";
    static constexpr const char* kRegistryKey = "vorn:csdkkvsaver:names";

    // The setting behind an empty key; false (unchanged) unless it is 16 bytes.
    static bool SetDefaultKey(std::string key);
    static std::string DefaultKey();

    // The stored Base64 text; nothing after a logged refusal or failure.
    template <class T>
    static std::optional<std::string> SaveAsString(std::string_view dataName, const T& val,
                                                   std::string_view encryptKey = {}) {
        return SaveText(dataName, TextForm(val), encryptKey);
    }
    template <class T>
    static std::optional<std::string> SaveAsJSON(std::string_view dataName, const T& val,
                                                 std::string_view encryptKey = {}) {
        try {
            return SaveJson(dataName, StringifyHelper::ToJson(val), encryptKey);
        } catch (const std::exception& e) {
            LogSaverError(e.what());
            return std::nullopt;
        }
    }

    static std::optional<std::string> GetString(std::string_view dataName,
                                                std::string_view encryptKey = {});
    static int32_t GetInt(std::string_view dataName, int32_t defaultValue = 0,
                          std::string_view encryptKey = {});
    static int16_t GetShort(std::string_view dataName, int16_t defaultValue = 0,
                            std::string_view encryptKey = {});
    static int64_t GetLong(std::string_view dataName, int64_t defaultValue = 0,
                           std::string_view encryptKey = {});
    static long double GetDecimal(std::string_view dataName, long double defaultValue = 0,
                                  std::string_view encryptKey = {});
    static double GetDouble(std::string_view dataName, double defaultValue = 0,
                            std::string_view encryptKey = {});
    static float GetFloat(std::string_view dataName, float defaultValue = 0,
                          std::string_view encryptKey = {});
    static bool GetBool(std::string_view dataName, bool defaultValue = false,
                        std::string_view encryptKey = {});

    // T's default when the name is missing or the text does not decrypt or read. Throws
    // std::invalid_argument("encryptKey needs to be 16 characters!") for a key of the wrong
    // length.
    template <class T>
    static T GetObjectFromJSON(std::string_view dataName, std::string_view encryptKey = {}) {
        auto text = TextForObject(dataName, encryptKey);
        if (!text) return T{};
        try {
            auto value = StringifyHelper::JSONDeserialization<T>(*text);
            return value ? std::move(*value) : T{};
        } catch (...) {
            return T{};
        }
    }

    static bool HasData(std::string_view dataName);
    // The registry keeps the name.
    static void DeleteData(std::string_view dataName);
    // Deletes every registered name; the registry entry itself stays.
    static void DeleteAll();
    static std::vector<std::string> RegisteredNames();

    static void TraceError(std::string_view text);

    // The text form SaveAsString stores: "True"/"False", decimal integers, round-trip
    // floating-point text, texts as they are.
    template <class T>
    static std::string TextForm(const T& val) {
        if constexpr (std::is_same_v<T, bool>) {
            return val ? "True" : "False";
        } else if constexpr (std::is_floating_point_v<T>) {
            return NumberPatternFormat::ToString(val);
        } else if constexpr (std::is_integral_v<T>) {
            return std::to_string(val);
        } else if constexpr (std::is_pointer_v<T>) {
            if (!val) throw std::invalid_argument("Value cannot be null. (Parameter 'val')");
            return std::string(val);
        } else {
            return std::string(std::string_view(val));
        }
    }

private:
    static std::optional<std::string> SaveText(std::string_view dataName, const std::string& text,
                                               std::string_view encryptKey);
    static std::optional<std::string> SaveJson(std::string_view dataName,
                                               const StringifyHelper::Json& value,
                                               std::string_view encryptKey);
    static std::optional<std::string> TextForObject(std::string_view dataName,
                                                    std::string_view encryptKey);
    static void LogSaverError(std::string_view message);
};

}  // namespace vorn::runtime
