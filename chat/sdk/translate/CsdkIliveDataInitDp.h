#pragma once

#include <functional>
#include <string>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

// Where the translation plug-in registers its one request handler.
// Threads: any; the handler sits behind the slot's lock and is called outside it.
class CsdkIliveDataInitDp {
public:
    // code, msg, result
    using Csdk_TranslateResult_CallBack =
        std::function<void(CsdkChatCode, std::string, std::string)>;
    // source text, source language code, target language code, done
    using CsdkIliveDataDoExcuteCallBack =
        std::function<void(std::string, std::string, std::string, Csdk_TranslateResult_CallBack)>;

    static void SetOnCsdkIliveDataDoExcuteCallBack(CsdkIliveDataDoExcuteCallBack handler) {
        MutexLock lock(s_mutex);
        s_handler = std::move(handler);
    }
    static CsdkIliveDataDoExcuteCallBack OnCsdkIliveDataDoExcuteCallBack() {
        MutexLock lock(s_mutex);
        return s_handler;
    }

private:
    static inline Mutex s_mutex;
    static inline CsdkIliveDataDoExcuteCallBack s_handler GUARDED_BY(s_mutex);
};

}  // namespace vorn::chat
