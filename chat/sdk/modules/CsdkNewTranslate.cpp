/*
 * Maps languages between engine numbers and service codes by scanning two fixed tables, and sends
 * a text for translation with those codes. A translation settles the target language first,
 * refuses one without a code, then needs the message manager before it builds the request. The
 * source code in the reply goes back through the second table, so the game receives an engine
 * language.
 */
#include "chat/sdk/modules/CsdkNewTranslate.h"

#include <array>
#include <utility>

#include "chat/connection/managers/CsdkMessageMrg.h"
#include "chat/connection/service/CsdkChatConnService.h"
#include "client/v3beta/dto/message/message_dto.pb.h"

namespace vorn::chat {
namespace {

using engine::SystemLanguage;

// Engine number to service code.
constexpr std::array<std::pair<int, const char*>, 22> kCodes{{
    {1, "ar"},  {4, "bg"},  {6, "zh-CN"},  {7, "cs"},     {8, "da"},  {10, "en"},
    {14, "fr"}, {15, "de"}, {17, "he"},    {18, "hu"},    {21, "it"}, {22, "ja"},
    {23, "ko"}, {26, "no"}, {27, "pl"},    {28, "pt"},    {30, "ru"}, {36, "th"},
    {38, "uk"}, {39, "vi"}, {40, "zh-CN"}, {41, "zh-TW"},
}};

// Service code to engine number, in the order the codes are compared.
constexpr std::array<std::pair<const char*, int>, 22> kNumbers{{
    {"zh-CN", 6}, {"zh-TW", 41}, {"en", 10}, {"fr", 14}, {"ja", 22}, {"de", 15},
    {"ar", 1},    {"ko", 23},    {"it", 21}, {"no", 26}, {"vi", 39}, {"th", 36},
    {"ru", 30},   {"pl", 27},    {"cs", 7},  {"uk", 38}, {"da", 8},  {"hu", 18},
    {"he", 17},   {"pt", 28},    {"bg", 4},  {"iw", 17},
}};

}  // namespace

// Two numbers may share a code: 6 and 40 both give zh-CN. A number outside the table, such as 42,
// gives an empty string.
std::string CsdkNewTranslate::QueryIsocodeBySystemLanguage(int targetlanguage) {
    for (const auto& [number, code] : kCodes)
        if (number == targetlanguage) return code;
    return {};
}

// Not an exact inverse of the other lookup: 40 becomes zh-CN, which comes back as 6, and iw is
// accepted for 17 although 17 is written as he.
SystemLanguage CsdkNewTranslate::QuerySystemLanguageByIso(const std::string& targetlanguage) {
    for (const auto& [code, number] : kNumbers)
        if (targetlanguage == code) return static_cast<SystemLanguage>(number);
    return SystemLanguage::Unknown;
}

void CsdkNewTranslate::Translate(const std::string& content, TranslateResultCallBack donecallback,
                                 SystemLanguageStruct* conf) {
    SystemLanguageStruct local;
    local.TargetLanguage = engine::Application::systemLanguage();
    if (!conf) conf = &local;
    // If the device's language is Unknown as well, the target stays Unknown, has no code and is
    // refused below.
    if (conf->TargetLanguage == SystemLanguage::Unknown)
        conf->TargetLanguage = engine::Application::systemLanguage();
    // A source without a code is no refusal: the request goes out with an empty source language.
    const std::string source = QueryIsocodeBySystemLanguage(static_cast<int>(conf->SourceLanguage));
    const std::string target = QueryIsocodeBySystemLanguage(static_cast<int>(conf->TargetLanguage));
    if (target.empty()) {
        if (donecallback)
            donecallback(CsdkChatCode::CODE_FAIL,
                         std::string("targetlanguage: ") +
                             engine::SystemLanguageName(conf->TargetLanguage) + " is not support!",
                         "", conf->TargetLanguage);
        return;
    }
    auto managers = CsdkChatConnService::Instance()->Managers();
    auto messages = managers ? managers->csdkMessageMrg : nullptr;
    if (!messages) {
        if (donecallback)
            donecallback(CsdkChatCode::CODE_ERROR, "not use Init before ApiReq", "",
                         SystemLanguage::Unknown);
        return;
    }
    zezedu::client::v3beta::dto::message::MessageTranslateRequest request;
    request.set_content(content);
    request.set_sourcelanguage(source);
    request.set_targetlanguage(target);
    // conf is not captured, so the caller's record need not outlive this call.
    messages->Translate(std::move(request), [donecallback](CsdkChatCode code, std::string msg,
                                                           auto resp, auto, std::any) {
        if (!donecallback) return;
        if (!resp) return donecallback(code, std::move(msg), "", SystemLanguage::Unknown);
        donecallback(code, std::move(msg), resp->content(),
                     QuerySystemLanguageByIso(resp->sourcelanguage()));
    });
}

}  // namespace vorn::chat
