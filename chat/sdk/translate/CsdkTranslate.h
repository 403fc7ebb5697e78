#pragma once

#include <string>

#include "chat/sdk/translate/CsdkIliveDataInitDp.h"

namespace vorn::chat {

// Hands a translation request to the plug-in registered in CsdkIliveDataInitDp, on the main
// thread. Without a plug-in the request is answered (-99, the missing-plug-in text, "") once
// on the main thread, and the text is logged at error level.
class CsdkTranslate {
public:
    static constexpr const char* kNoPlugin =
        "CsdkIliveDataAgency is not found in csdk,please import ILiveData plugin! or you aready "
        "import it,then you are must check CsdkIliveDataAgency is init???";

    static void Translate(const std::string& source, const std::string& sourcelanguage,
                          const std::string& targetlanguage,
                          CsdkIliveDataInitDp::Csdk_TranslateResult_CallBack donecallback);
};

}  // namespace vorn::chat
