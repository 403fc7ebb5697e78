/*
 * Holds what the operation models share: the single answer after a failed send, the hop to the
 * main thread and the reading of replies without data.
 */
#include "chat/connection/models/CsdkSocketOpModel.h"

#include "chat/foundation/logging/LogHelper.h"
#include "chat/foundation/slots/CsdkSlotDelivery.h"

namespace vorn::chat {

void CsdkSocketOpModel::OnSendFailed(CsdkChatCode code, const std::string& text) {
    // Comes before the log, so a request already answered by its reply leaves no warning.
    if (!TakeAnswer()) return;
    LogHelper::LogWarning([&] {
        return "socket op " + std::to_string(OpCode()) + " seq " + std::to_string(Seq()) +
               " answered without reply: " + ToString(code) + " " + text;
    });
    Answer(code, text);
}

void CsdkSocketOpModel::OnMainThread(std::function<void()> job) {
    CsdkSlotDelivery::QueueOnMainThread(std::move(job));
}

std::pair<CsdkChatCode, std::string> CsdkSocketOpModel::ReadReply(const IVImMsg& message) const {
    CsdkChatCode code = CsdkChatCode::CODE_ERROR;
    std::string msg;
    // The parsed object is discarded; only code and msg are wanted.
    ParseRepMsg<CsdkObject>(message, code, msg);
    return {code, msg};
}

}  // namespace vorn::chat
