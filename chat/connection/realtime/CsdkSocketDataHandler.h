#pragma once

#include <memory>
#include <string>

#include "chat/connection/realtime/CsdkRealtimeContext.h"
#include "chat/connection/socket/CsdkSocketModelHost.h"
#include "chat/connection/socket/IVImMsg.h"
#include "chat/foundation/codes/CsdkChatCode.h"
#include "client/v2/dto/message/model/message_model.pb.h"

namespace vorn::chat {

// Turns the four pushes of the realtime connection into events on VCEventCenter: system
// notifies (op 1000) into "VCE.ReveiceNotify", the typed server events ("VTE:...") and the
// friend refreshes; commands (1002) into the kick-off; new-message reminders (1003) and
// message packages (1005) into "VCE.RT.MsgObserverRt". A group another user put the role
// into gets its room joined. Every push body is the bare protobuf message.
//
// Event arguments (the bus delivers only on exact types): JSON records as shared pointers,
// protocol messages by value, texts as std::string. A notify whose JSON data does not give a
// relationship or group event its records raises that event with -195 and the reason; an
// unreadable record of the other typed events is logged and raises nothing.
//
// The socket manager makes one per connect; its handlers run on the socket thread that
// drains the queue, with no lock held, and each posts back Defend so it stays registered.
class CsdkSocketDataHandler : public std::enable_shared_from_this<CsdkSocketDataHandler> {
public:
    using Notify = zezedu::client::v2::dto::message::model::Notify;

    CsdkSocketDataHandler(std::weak_ptr<CsdkSocketModelHost> host,
                          std::shared_ptr<CsdkRealtimeContext> context);

    // Accepts ops 999, 1001, 1002 and 1004 and registers the handlers under the keys of
    // replies 1000, 1002, 1003 and 1005 with sequence number 0.
    void AddHandlers();

    void OnOpSysNotify(const VImMsgPtr& message, const VImMsgPostBack& postBack);
    void OnCommand(const VImMsgPtr& message, const VImMsgPostBack& postBack);
    void OnMsgNotify(const VImMsgPtr& message, const VImMsgPostBack& postBack);
    void OnUserSessionNotify(const VImMsgPtr& message, const VImMsgPostBack& postBack);

    // The event-type dispatch of a notify.
    void OnEvent(const Notify& notify, CsdkChatCode code, const std::string& text);
    // "VCE.SYSTEM.OnKicOff" (-89, "kickoff at: " and the local time).
    static void DoKickOff();

private:
    void OnNotifyType(const Notify& notify, CsdkChatCode code, const std::string& text);
    std::string RoleId() const;

    const std::weak_ptr<CsdkSocketModelHost> host_;
    const std::shared_ptr<CsdkRealtimeContext> context_;
};

}  // namespace vorn::chat
