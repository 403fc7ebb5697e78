#pragma once

#include <functional>
#include <optional>

#include "chat/foundation/logging/LogTypes.h"

namespace vorn::chat {

// Loads the settings asset "LogHelperData": the engine's built-in text asset of that name
// (JSON with the field names of LogHelperData) when there is one, else the settings built
// into the library. A malformed asset is reported on the console and gives nothing, which
// leaves logging off.
class LogHelperDataAsset {
public:
    static constexpr const char* kAssetName = "LogHelperData";

    static std::optional<LogHelperData> Load();
    // Replaces the loader (tests; null restores it).
    static void SetLoader(std::function<std::optional<LogHelperData>()> loader);
};

}  // namespace vorn::chat
