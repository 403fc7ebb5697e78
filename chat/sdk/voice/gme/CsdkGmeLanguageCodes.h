#pragma once

#include <string>
#include <string_view>

#include "engine/core/Application.h"

namespace vorn::chat {

// The speech-language codes of the voice service for the engine's system languages, both ways.
class CsdkGmeLanguageCodes {
public:
    // "en-US" for English; empty (not supported) for Faroese, Unknown and any number outside
    // 0 to 41.
    static std::string IsoCode(engine::SystemLanguage language);
    // The exact (case-sensitive) code's language; "ru-RU" is Russian and "cmn-Hans-CN"
    // Chinese Simplified; any other text Unknown.
    static engine::SystemLanguage Language(std::string_view code);
};

}  // namespace vorn::chat
