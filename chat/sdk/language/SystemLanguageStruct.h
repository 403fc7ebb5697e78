#pragma once

#include "engine/core/Application.h"

namespace vorn::chat {

// A language pair in the engine's system-language numbers: the language spoken or written
// (TargetLanguage) and the one it is turned into (SourceLanguage). Both start unknown.
struct SystemLanguageStruct {
    engine::SystemLanguage SourceLanguage = engine::SystemLanguage::Unknown;
    engine::SystemLanguage TargetLanguage = engine::SystemLanguage::Unknown;
};

}  // namespace vorn::chat
