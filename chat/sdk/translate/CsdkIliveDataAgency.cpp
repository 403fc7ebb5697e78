/*
 * Connects the translation handler slot to the engine's translation simulator. Init installs a
 * lambda that forwards each request and turns the simulator's result into a code, message and
 * text; Uninit empties the slot, so later lookups find no handler.
 */
#include "chat/sdk/translate/CsdkIliveDataAgency.h"

#include "chat/sdk/translate/CsdkIliveDataInitDp.h"
#include "engine/translate/TranslateSimulator.h"

namespace vorn::chat {

void CsdkIliveDataAgency::Init() {
    CsdkIliveDataInitDp::SetOnCsdkIliveDataDoExcuteCallBack(
        [](std::string source, std::string sourceLanguage, std::string targetLanguage,
           CsdkIliveDataInitDp::Csdk_TranslateResult_CallBack done) {
            engine::TranslateSimulator::Instance().Translate(
                source, sourceLanguage, targetLanguage, [done](vorn::Result<std::string> answer) {
                    // Calling an empty std::function would throw, so an answer nobody waits for is
                    // dropped.
                    if (!done) return;
                    if (answer.ok()) return done(CsdkChatCode::CODE_SUCCEED, "", answer.value());
                    done(CsdkChatCode::CODE_ERROR, answer.message(), "");
                });
        });
}

void CsdkIliveDataAgency::Uninit() {
    CsdkIliveDataInitDp::SetOnCsdkIliveDataDoExcuteCallBack(nullptr);
}

}  // namespace vorn::chat
