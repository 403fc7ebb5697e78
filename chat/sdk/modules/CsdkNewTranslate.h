#pragma once

#include <functional>
#include <string>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/sdk/language/SystemLanguageStruct.h"

namespace vorn::chat {

// Translation of a text by the chat service, with the tables between the engine's
// system-language numbers and the service's language codes. Any thread; the answer comes on
// the thread that delivers HTTP replies, or at once for refusals.
class CsdkNewTranslate {
public:
    // code, msg, translated text, source language
    using TranslateResultCallBack =
        std::function<void(CsdkChatCode, std::string, std::string, engine::SystemLanguage)>;

    // The service's code of an engine language; empty when the language is not supported.
    static std::string QueryIsocodeBySystemLanguage(int targetlanguage);
    // The engine language of a service code (exact, case-sensitive); Unknown (42) otherwise.
    static engine::SystemLanguage QuerySystemLanguageByIso(const std::string& targetlanguage);

    // conf may be null; a target of Unknown is set to the device's language in the caller's
    // record. Answers once: an unsupported target (2001, "targetlanguage: <name> is not
    // support!", "", target) at once; a failed request with its code and text, an empty
    // result and Unknown.
    void Translate(const std::string& content, TranslateResultCallBack donecallback,
                   SystemLanguageStruct* conf = nullptr);
};

}  // namespace vorn::chat
