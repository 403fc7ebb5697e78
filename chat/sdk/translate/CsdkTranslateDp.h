#pragma once

#include <string>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/slots/CsdkResultSlot.h"

namespace vorn::chat {

// The game's one-shot translation result slot, which a plug-in may answer through.
class CsdkTranslateDp {
public:
    using OnTranslate = Delegate<CsdkChatCode, std::string, std::string>;

    static void BindTranslate(OnTranslate onTranslate) {
        _onTranslate.Bind(std::move(onTranslate));
    }
    // Queues the slot's callback to the main thread and empties the slot.
    static void NotifTranstale(CsdkChatCode code, std::string msg, std::string result) {
        _onTranslate.Fire(code, std::move(msg), std::move(result));
    }
    static void CleanDelegate() { _onTranslate.Clean(); }

private:
    static inline CsdkResultSlot<CsdkChatCode, std::string, std::string> _onTranslate;
};

}  // namespace vorn::chat
