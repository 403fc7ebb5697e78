/*
 * Gives the embedding game one process-wide slot per message event, to be assigned a callback
 * directly. The layer that completes an operation then fires or invokes the slot, which passes on
 * the code, a string and the result. All seven slots are built with Keep, so an assigned callback
 * goes on receiving results until another assignment or CleanDelegate; a result that finds its
 * slot empty is dropped, not stored for a later assignment.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkChatRoomBaseArg.h"
#include "chat/foundation/entities/CsdkMsgResp.h"
#include "chat/foundation/events/Delegate.h"
#include "chat/foundation/slots/CsdkResultSlot.h"

namespace vorn::chat {

// Callback types of the message behaviour, with one public slot each for the embedding game.
class CsdkMsgDelegateProxy {
public:
    using Items = std::vector<CsdkChatMsgItem>;
    using CsdkMsgGroupCache =
        Delegate<CsdkChatCode, std::string, std::shared_ptr<CsdkCacheMsgGroupArgs>, Items>;
    using QueryGroupListCache = CsdkMsgGroupCache;
    using CsdkMsgSingleCache =
        Delegate<CsdkChatCode, std::string, std::shared_ptr<CsdkCacheMsgSingleArgs>, Items>;
    using CsdkMsgUpdate = Delegate<CsdkChatCode, std::string, CsdkChatMsgItem>;
    using CsdkMsgTextSend =
        Delegate<CsdkChatCode, std::string, std::shared_ptr<CsdkChatSendResult>>;
    using CsdkMsgCustomSend = CsdkMsgTextSend;
    using CsdkMsgVoiceSend = CsdkMsgTextSend;

    using GroupCacheSlot =
        CsdkResultSlot<CsdkChatCode, std::string, std::shared_ptr<CsdkCacheMsgGroupArgs>, Items>;
    using SingleCacheSlot =
        CsdkResultSlot<CsdkChatCode, std::string, std::shared_ptr<CsdkCacheMsgSingleArgs>, Items>;
    using UpdateSlot = CsdkResultSlot<CsdkChatCode, std::string, CsdkChatMsgItem>;
    using SendSlot = CsdkResultSlot<CsdkChatCode, std::string, std::shared_ptr<CsdkChatSendResult>>;

    // Same type as ONQueryGroupListCache but a separate object: a callback assigned to one is not
    // called for results fired on the other.
    static inline GroupCacheSlot ONCsdkMsgGroupCache{GroupCacheSlot::AfterFiring::Keep};
    static inline GroupCacheSlot ONQueryGroupListCache{GroupCacheSlot::AfterFiring::Keep};
    static inline SingleCacheSlot ONCsdkMsgSingleCache{SingleCacheSlot::AfterFiring::Keep};
    static inline UpdateSlot ONCsdkMsgUpdate{UpdateSlot::AfterFiring::Keep};
    static inline SendSlot ONOnCsdkMsgTextSend{SendSlot::AfterFiring::Keep};
    static inline SendSlot ONCsdkMsgCustomSend{SendSlot::AfterFiring::Keep};
    static inline SendSlot ONCsdkMsgVoiceSend{SendSlot::AfterFiring::Keep};

    // Moves each slot to a new epoch, so a delivery queued or a ticket taken before this call no
    // longer reaches its callback; the slots can be assigned again straight after.
    static void CleanDelegate() {
        ONCsdkMsgGroupCache.Clean();
        ONQueryGroupListCache.Clean();
        ONCsdkMsgSingleCache.Clean();
        ONCsdkMsgUpdate.Clean();
        ONOnCsdkMsgTextSend.Clean();
        ONCsdkMsgCustomSend.Clean();
        ONCsdkMsgVoiceSend.Clean();
    }
};

}  // namespace vorn::chat
