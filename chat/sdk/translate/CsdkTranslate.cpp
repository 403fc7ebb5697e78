/*
 * Defers a translation request to the main thread and looks up the handler there, so a plug-in
 * registered before the queued task runs can still serve it.
 */
#include "chat/sdk/translate/CsdkTranslate.h"

#include "chat/foundation/logging/LogHelper.h"
#include "runtime/threading/VSLoom.h"

namespace vorn::chat {

void CsdkTranslate::Translate(const std::string& source, const std::string& sourcelanguage,
                              const std::string& targetlanguage,
                              CsdkIliveDataInitDp::Csdk_TranslateResult_CallBack donecallback) {
    // Captured by value, since the caller's strings may be gone by the time this runs.
    runtime::VSLoom::QueueOnMainThread([source, sourcelanguage, targetlanguage, donecallback] {
        auto plugin = CsdkIliveDataInitDp::OnCsdkIliveDataDoExcuteCallBack();
        if (!plugin) {
            LogHelper::LogError([] { return std::string(kNoPlugin); });
            if (donecallback) donecallback(CsdkChatCode::CODE_ERROR, kNoPlugin, "");
            return;
        }
        plugin(source, sourcelanguage, targetlanguage, donecallback);
    });
}

}  // namespace vorn::chat
