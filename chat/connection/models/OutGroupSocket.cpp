/*
 * Parses the group that was quit from the reply and raises two events with the outcome, with no
 * group after a failed send.
 */
#include "chat/connection/models/OutGroupSocket.h"

#include "chat/foundation/entities/CsdkChatGroupResp.h"
#include "chat/foundation/events/VCEventCenter.h"

namespace vorn::chat {
namespace {

// Both events are sent on the calling thread, the quit reply first and then the friend refresh,
// whatever the code.
void Raise(CsdkChatCode code, std::shared_ptr<CsdkChatGroupOutResp> group, const std::string& msg) {
    auto bus = VCEventCenter::Instance();
    bus->Send(VCEventKeys::CsdkChatConnectOp_OpGroupQuitReply, code, std::move(group), msg);
    bus->Send(VCEventKeys::REFRESH_FRIEND_NOTIFY, code, msg);
}

}  // namespace

void OutGroupSocket::Resp(const VImMsgPtr& message, const VImMsgPostBack& postBack) {
    if (!message) return;
    // Starts as an error, so the code is not read as success unless parsing sets it.
    CsdkChatCode code = CsdkChatCode::CODE_ERROR;
    std::string msg;
    auto group = ParseRepMsg<CsdkChatGroupOutResp>(*message, code, msg);
    if (TakeAnswer()) Raise(code, std::move(group), msg);
    ImMsgPostBackSuccess(*message, postBack);
}

void OutGroupSocket::Answer(CsdkChatCode code, const std::string& msg) {
    Raise(code, nullptr, msg);
}

}  // namespace vorn::chat
