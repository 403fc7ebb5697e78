/*
 * Checks the session mark and the requested size, then hands the pull and its callback to the data
 * service.
 */
#include "chat/sdk/modules/CsdkMsgHistory.h"

#include "chat/data/hub/CsdkDataService.h"

namespace vorn::chat {

void CsdkMsgHistory::PullMessage(const std::string& sessionMark, int32_t size,
                                 const CsdkHistoryMsgArg& arg,
                                 CsdkMsgHistoryDp::MsgHistoryPullCall call) {
    // The mark is tested first: an empty mark with size 0 reports the mark. A size of 1 is the
    // smallest passed on.
    if (sessionMark.empty()) {
        if (call)
            call(CsdkChatCode::CODE_FAIL, "", {}, false, "", "sessionMark is null or empty", {});
        return;
    }
    if (size <= 0) {
        if (call)
            call(CsdkChatCode::CODE_FAIL, sessionMark, {}, false, "", "size must gather than 0",
                 {});
        return;
    }
    CsdkDataService::Instance()->MessageHistoryPull(sessionMark, size, arg, std::move(call));
}

}  // namespace vorn::chat
