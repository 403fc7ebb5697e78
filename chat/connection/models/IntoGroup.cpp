/*
 * Parses the joined group from the reply and raises two events with the outcome; a failed send
 * raises the same two without a group.
 */
#include "chat/connection/models/IntoGroup.h"

#include "chat/foundation/entities/CsdkChatGroupResp.h"
#include "chat/foundation/events/VCEventCenter.h"

namespace vorn::chat {
namespace {

// The join reply goes out before the friend refresh. Only the first event carries the group, so it
// can be moved.
void Raise(CsdkChatCode code, std::shared_ptr<CsdkChatGroupIntoResp> group,
           const std::string& msg) {
    auto bus = VCEventCenter::Instance();
    bus->Send(VCEventKeys::CsdkChatConnectOp_OpGroupJoinReply, code, std::move(group), msg);
    bus->Send(VCEventKeys::REFRESH_FRIEND_NOTIFY, code, msg);
}

}  // namespace

void IntoGroup::Resp(const VImMsgPtr& message, const VImMsgPostBack& postBack) {
    if (!message) return;
    CsdkChatCode code = CsdkChatCode::CODE_ERROR;
    std::string msg;
    auto group = ParseRepMsg<CsdkChatGroupIntoResp>(*message, code, msg);
    // The parsed group is passed on with any code, so listeners must check the code first.
    if (TakeAnswer()) Raise(code, std::move(group), msg);
    ImMsgPostBackSuccess(*message, postBack);
}

void IntoGroup::Answer(CsdkChatCode code, const std::string& msg) {
    Raise(code, nullptr, msg);
}

}  // namespace vorn::chat
