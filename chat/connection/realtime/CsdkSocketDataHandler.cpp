/*
 * Turns the socket pushes 1000, 1002, 1003 and 1005 into events on VCEventCenter. AddHandlers
 * registers four methods with the host; each parses the body of the message it is given, logs it,
 * raises its events and then calls its post-back. A system notify takes two passes, first by its
 * event type string and then by its numeric notify type, and both passes get the code and text set
 * by the body parse. The object keeps only a host and a context, both fixed at construction, so
 * the handlers share no changing state of their own. A shared_ptr must own it before AddHandlers
 * runs.
 */
#include "chat/connection/realtime/CsdkSocketDataHandler.h"

#include <exception>
#include <typeindex>

#include "chat/connection/socket/ProtoOpDic.h"
#include "chat/foundation/entities/CsdkChatNotifyTypeUtil.h"
#include "chat/foundation/entities/CsdkChatUserProfile.h"
#include "chat/foundation/entities/CsdkCommandTypeUtil.h"
#include "chat/foundation/entities/CsdkEventMsgData.h"
#include "chat/foundation/entities/CsdkJsonMapper.h"
#include "chat/foundation/entities/UserConnectStatus.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/foundation/slots/CsdkRelationshipDp.h"
#include "chat/foundation/utils/ChatTime.h"
#include "chat/protocol/events/GroupEventBuilder.h"
#include "chat/protocol/events/RelationshipEventBuilder.h"
#include "chat/protocol/text/ProtoText.h"
#include "client/v2/dto/protocol.pb.h"

namespace vorn::chat {
namespace {

namespace dto = zezedu::client::v2::dto;
using GroupJoinedEvent = dto::group::model::event::GroupJoinedEvent;
// Marks both kinds of unreadable input: a push body that is no valid protobuf message, and notify
// data from which an event cannot be fully built.
constexpr auto kReceiveError = CsdkChatCode::CODE_REALTIME_RECEIVE_ERROR;

std::string TimeText() {
    const auto now = ChatTime::LocalNow();
    return now.ToText() + "." + std::to_string(now.millisecond);
}

// Names a message in the log by the same reply op and sequence pair that selects its handler:
// reply 1000 with sequence 0 gives "Socket => RepMark [ 1000:0 ]".
std::string Mark(const IVImMsg& m) {
    return "Socket => RepMark [ " + std::to_string(m.RepType()) + ":" + std::to_string(m.Seq()) +
           " ]";
}

// The bare protobuf body of a push; false with the reason when it does not parse.
bool ParseBody(const IVImMsg& m, google::protobuf::Message& out, std::string& error) {
    const auto& data = m.Data();
    // A message without a body counts as parsed and leaves the output at its protobuf defaults, so
    // callers see empty fields and not an error. After a failed parse the output may still hold
    // fields read before the bad bytes.
    if (!data || out.ParseFromArray(data->data(), static_cast<int>(data->size()))) return true;
    error = "body does not parse as " + out.GetTypeName();
    return false;
}

VCEventCenter& Bus() {
    return *VCEventCenter::Instance();
}

// The profile a friend refresh carries for one user of an event.
std::shared_ptr<CsdkChatUserProfile> ProfileOf(const dto::user::model::UserSimple& user) {
    // Fields unset in the protobuf message read as their defaults, so a user with no avatar gets
    // an empty avatarUrl and still yields a profile.
    auto profile = std::make_shared<CsdkChatUserProfile>();
    profile->uid = user.uid();
    profile->serverId = user.serverid();
    profile->roleId = user.roleid();
    profile->roleName = user.rolename();
    profile->version = user.version();
    profile->gender = user.gender();
    profile->avatarUrl = user.avatarurl();
    return profile;
}

// A pass-through record: raised whole, or logged and dropped when its JSON does not parse.
template <class Record, class... Extra>
void RaiseRecord(const dto::message::model::Notify& notify, CsdkChatCode code,
                 const std::string& text, Extra... extra) {
    // The record type is chosen by the caller and must match the event key, because the key alone
    // does not tell subscribers what they receive. The extra arguments follow the record
    // unchanged.
    auto mapped = CsdkJsonMapper::FromJson<Record>(notify.data());
    if (!mapped) {
        LogHelper::LogError([&] {
            return "CsdkSocketDataHandler => [" + notify.eventtype() + "] " + mapped.message();
        });
        return;
    }
    // The pointer is declared as shared_ptr to a non-const Record because the bus matches argument
    // types exactly; a const or unique pointer here would miss the subscribers.
    std::shared_ptr<Record> record = std::make_shared<Record>(std::move(mapped).value());
    Bus().Send(notify.eventtype(), code, text, record, extra...);
}

// The code and text an event built from a notify's data is raised with.
template <class Built>
std::pair<CsdkChatCode, std::string> Outcome(const Built& built, CsdkChatCode code,
                                             const std::string& text) {
    // A complete event keeps the code and text of the body parse. An incomplete one replaces both:
    // with CODE_SUCCEED and an empty text coming in, the result is kReceiveError and the builder's
    // error text.
    if (built.complete) return {code, text};
    return {kReceiveError, built.error};
}

}  // namespace

// The host is held weakly because its handler table holds this object through the registered
// lambdas; a strong pointer back would form a cycle that keeps both alive.
CsdkSocketDataHandler::CsdkSocketDataHandler(std::weak_ptr<CsdkSocketModelHost> host,
                                             std::shared_ptr<CsdkRealtimeContext> context)
    : host_(std::move(host)), context_(std::move(context)) {}

// Without a context the role id is empty, so comparisons with it treat a user with a non-empty
// role id as somebody else.
std::string CsdkSocketDataHandler::RoleId() const {
    return context_ ? context_->AuthRoleId() : std::string();
}

// Does nothing once the host is gone. Otherwise the object must already be owned by a shared_ptr,
// since shared_from_this throws without one; for the same reason this cannot be called from the
// constructor.
void CsdkSocketDataHandler::AddHandlers() {
    auto host = host_.lock();
    if (!host) return;
    using Method = void (CsdkSocketDataHandler::*)(const VImMsgPtr&, const VImMsgPostBack&);
    // In each row the reply op is the accepted op plus one, so 999 goes with 1000. The number 1002
    // appears twice with different roles: as the reply of 1001 it selects OnCommand, and as an
    // accepted op it belongs to OnMsgNotify.
    struct Registration {
        int32_t accepted;
        int32_t rep;
        Method method;
        const char* name;
    };
    const Registration registrations[] = {
        {999, 1000, &CsdkSocketDataHandler::OnOpSysNotify, "OnOpSysNotify"},
        {1001, 1002, &CsdkSocketDataHandler::OnCommand, "OnCommand"},
        {1002, 1003, &CsdkSocketDataHandler::OnMsgNotify, "OnMsgNotify"},
        {1004, 1005, &CsdkSocketDataHandler::OnUserSessionNotify, "OnUserSessionNotify"},
    };
    auto self = shared_from_this();
    for (const auto& r : registrations) {
        ProtoOpDic::Instance().AddProtoOpType(r.accepted,
                                              std::type_index(typeid(CsdkSocketDataHandler)));
        // The lambda captures self, so the handler object lives as long as its table entry does,
        // even if its creator lets go of it. Pushes use sequence 0, which makes the key of the
        // first row "1000:0".
        host->AddHandler(
            VImMsgKey(r.rep, 0),
            VImMsgHandler(this, r.name,
                          [self, method = r.method](const VImMsgPtr& m, const VImMsgPostBack& p) {
                              ((*self).*method)(m, p);
                          }));
    }
}

// --- op 1000 ------------------------------------------------------------------------------

void CsdkSocketDataHandler::OnOpSysNotify(const VImMsgPtr& message,
                                          const VImMsgPostBack& postBack) {
    // A null message ends here without a post-back, since there are no op and sequence values to
    // report.
    if (!message) return;
    Notify notify;
    CsdkChatCode code = CsdkChatCode::CODE_SUCCEED;
    std::string text;
    std::string error;
    if (ParseBody(*message, notify, error)) {
        LogHelper::LogTrack([&] {
            return "[OnOpSysNotify] " + Mark(*message) + " resp: " + ProtoText::ToJson(notify) +
                   " " + TimeText();
        });
    } else {
        LogHelper::LogError([&] { return "[OnOpSysNotify]  info:" + error; });
        // An unreadable notify is not dropped: the error code and reason go through both passes
        // below with whatever fields were read.
        code = kReceiveError;
        text = "SysNotify REALTIME_RECEIVE_ERROR " + error;
    }
    // Raised for each system notify, readable or not, and before the typed events.
    // OnUserSessionNotify raises the same key only after a successful parse.
    Bus().Send(VCEventKeys::ReveiceNotify);
    // One notify can carry both an event type and a notify type, so both passes run and neither
    // excludes the other. REFRESH_FRIEND_NOTIFY may then be raised twice: with a reason and
    // profiles by OnEvent, and with code and text alone by OnNotifyType. As the bus matches exact
    // types, these are two separate signatures.
    OnEvent(notify, code, text);
    OnNotifyType(notify, code, text);
    if (postBack)
        postBack(message->OpType(), message->RepType(), message->Seq(), VImMsgPostType::Defend);
}

// Acts on the numeric notify type: joins a group's room through the context or raises friend
// refreshes. The group and user come from the protobuf fields, the friend's ids from the JSON
// data.
void CsdkSocketDataHandler::OnNotifyType(const Notify& notify, CsdkChatCode code,
                                         const std::string& text) {
    const auto type = CsdkChatNotifyTypeUtil::DeCode(notify.notifytype());
    // The friend data of notifies 3001 and 3002; none when absent or unreadable.
    auto friendData = [&]() -> std::shared_ptr<CsdkEventMsgData> {
        // Empty data is accepted silently and gives none; data that is present but does not map is
        // logged as well. Callers have to handle the null in both cases.
        if (notify.data().empty()) return nullptr;
        auto mapped = CsdkJsonMapper::FromJson<CsdkEventMsgData>(notify.data());
        if (!mapped) {
            LogHelper::LogError([&] {
                return "CsdkSocketDataHandler => [notifyType " +
                       std::to_string(notify.notifytype()) + "] " + mapped.message();
            });
            return nullptr;
        }
        return std::make_shared<CsdkEventMsgData>(std::move(mapped).value());
    };
    switch (type) {
        case CsdkChatNotifyType::NOTIFY_GROUP_JOINED:
            // The owner is skipped, so only a role that does not own the group joins here: with
            // owner "A", role "B" joins and role "A" does not. The context is tested last because
            // RoleId copes with a null one, but the call below does not.
            if (notify.has_group() && notify.group().owner() != RoleId() && context_) {
                context_->GroupIntoById(notify.group().customid(), notify.group().type(),
                                        notify.group().title());
            }
            return;
        case CsdkChatNotifyType::NOTIFY_FRIEND_ADD_AGREE: {
            auto data = friendData();
            // Nothing at all is raised without a fromUser, unlike the success case below, which
            // refreshes the friend list in any event.
            if (!data || !data->fromUser) return;
            // The list refresh is limited to notifies whose user is another role. The add/delete
            // push after it does not depend on this test and is still raised when the user is the
            // signed-in role.
            if (notify.has_user() && notify.user().roleid() != RoleId())
                Bus().Send(VCEventKeys::REFRESH_FRIEND_NOTIFY, code, text);
            Bus().Send(VCEventKeys::REFRESH_FRIEND_ADD_DELETE_PUSH_NOTIFY, code, text,
                       data->fromUser->uid, data->fromUser->roleId);
            return;
        }
        case CsdkChatNotifyType::NOTIFY_FRIEND_ADD_SUCCESS: {
            auto data = friendData();
            // The refresh needs no friend data, so it goes out even when the JSON is empty or
            // unreadable; only the push with the friend's ids depends on it.
            Bus().Send(VCEventKeys::REFRESH_FRIEND_NOTIFY, code, text);
            if (data && data->fromUser) {
                Bus().Send(VCEventKeys::REFRESH_FRIEND_ADD_DELETE_PUSH_NOTIFY, code, text,
                           data->fromUser->uid, data->fromUser->roleId);
            }
            return;
        }
        case CsdkChatNotifyType::NOTIFY_FRIEND_DELETE_SUCCESS:
        case CsdkChatNotifyType::NOTIFY_FRIEND_REALTION_CHANGE:
            Bus().Send(VCEventKeys::REFRESH_FRIEND_NOTIFY, code, text);
            return;
        // Listed so that it ends quietly and does not reach the default branch, which would log
        // it.
        case CsdkChatNotifyType::NOTIFY_FRIEND_ONLINE:
            return;
        case CsdkChatNotifyType::NOTIFY_UNKNOWN:
            LogHelper::LogTrack([&] {
                return "[OnOpSysNotify] unknown notifyType: " + std::to_string(notify.notifytype());
            });
            return;
        // Reached by types that decode to a known value but have no action in this switch; numbers
        // that decode to NOTIFY_UNKNOWN are logged apart, above.
        default:
            LogHelper::LogTrack([&] {
                return "[OnOpSysNotify] not has biz notifyType: " +
                       std::to_string(notify.notifytype());
            });
            return;
    }
}

// Compares the event type with each known key in turn and raises the event under that same key. An
// empty or unlisted type matches no branch and raises nothing, with no log entry. A new type needs
// a branch here, with the argument order its subscribers declare.
void CsdkSocketDataHandler::OnEvent(const Notify& notify, CsdkChatCode code,
                                    const std::string& text) {
    const std::string& type = notify.eventtype();
    if (type == VCEventKeys::VTE_UserProfileChanged) {
        RaiseRecord<CsdkUserProfileChangedEventData>(notify, code, text);
    } else if (type == VCEventKeys::VTE_UserStatusChanged) {
        RaiseRecord<CsdkUserStatusChangedEventData>(notify, code, text);
    } else if (type == VCEventKeys::VTE_UserControlChanged) {
        RaiseRecord<CsdkEventUserControlStatus>(notify, code, text);
    } else if (type == VCEventKeys::VTE_UserConnected) {
        // Connecting and disconnecting share one record type; the status passed as the extra
        // argument tells them apart.
        RaiseRecord<CsdkUserConnectStatusData>(notify, code, text, UserConnectStatus::Online);
    } else if (type == VCEventKeys::VTE_UserDisconnected) {
        RaiseRecord<CsdkUserConnectStatusData>(notify, code, text, UserConnectStatus::OffLine);
    } else if (type == VCEventKeys::VTE_Custom) {
        RaiseRecord<UserCustomEventData>(notify, code, text);
    } else if (type == VCEventKeys::VTE_GroupProfileChanged) {
        RaiseRecord<CsdkGroupProfileChangedData>(notify, code, text);
    } else if (type == VCEventKeys::VTE_GroupDismissed) {
        RaiseRecord<CsdkGroupDismissedEventData>(notify, code, text);
    } else if (type == VCEventKeys::VTE_RSFriendAdd) {
        // Made before the mapping so that the event always has a non-null record. Data that does
        // not map gives an empty record with the error code, where RaiseRecord would raise
        // nothing.
        auto record = std::make_shared<CsdkEventMsgData>();
        CsdkChatCode c = code;
        std::string t = text;
        if (auto mapped = CsdkJsonMapper::FromJson<CsdkEventMsgData>(notify.data()); !mapped) {
            c = kReceiveError;
            t = mapped.message();
        } else {
            *record = std::move(mapped).value();
            // Both users are required. Data with only fromUser still delivers the record as read,
            // but with kReceiveError and the text "fromUser and distUser are needed".
            if (!record->fromUser || !record->distUser) {
                c = kReceiveError;
                t = "fromUser and distUser are needed";
            }
        }
        Bus().Send(type, c, t, record);
    } else if (type == VCEventKeys::VTE_RSFriendAdded) {
        const auto built = RelationshipEventBuilder::FriendAdded(notify.data());
        const auto [c, t] = Outcome(built, code, text);
        // Holds zero to two profiles, fromUser before distUser, depending on which users the event
        // has. An incomplete event can therefore still refresh with one profile.
        CsdkRelationshipDp::ProfileList profiles;
        if (built.event.has_fromuser()) profiles.push_back(ProfileOf(built.event.fromuser()));
        if (built.event.has_distuser()) profiles.push_back(ProfileOf(built.event.distuser()));
        // The friend refresh goes out before the typed event, so code that reacts to the refresh
        // runs on the notify first.
        Bus().Send(VCEventKeys::REFRESH_FRIEND_NOTIFY, c, t, RelationChangedReason::AddFriendSucess,
                   profiles);
        Bus().Send(type, c, t, built.event);
    } else if (type == VCEventKeys::VTE_RSFriendDeleted) {
        const auto built = RelationshipEventBuilder::FriendDeleted(notify.data());
        const auto [c, t] = Outcome(built, code, text);
        if (!built.complete)
            LogHelper::LogError([&] { return "CsdkSocketDataHandler => [" + type + "] " + t; });
        // The empty list is passed with its full type, as the bus would not match a refresh
        // lacking that argument to subscribers of the four-argument form.
        Bus().Send(VCEventKeys::REFRESH_FRIEND_NOTIFY, c, t, RelationChangedReason::Blockd,
                   CsdkRelationshipDp::ProfileList{});
        Bus().Send(type, c, t, built.event);
    } else if (type == VCEventKeys::VTE_RSChanged) {
        // Built from the whole notify and not only its data, and without Outcome, so the code and
        // text of the body parse pass through unchanged.
        Bus().Send(type, code, text, RelationshipEventBuilder::Changed(notify));
    } else if (type == VCEventKeys::VTE_GroupQuited) {
        const auto built = GroupEventBuilder::GroupQuited(notify.data());
        const auto [c, t] = Outcome(built, code, text);
        // Here and for GroupMemberRemoved the event comes before the text, while the join events
        // put the text first. The order is part of the signature the bus matches, so making them
        // uniform would cut off existing subscribers.
        Bus().Send(type, c, built.event, t);
    } else if (type == VCEventKeys::VTE_GroupMemberRemoved) {
        const auto built = GroupEventBuilder::GroupMemberRemoved(notify.data());
        const auto [c, t] = Outcome(built, code, text);
        Bus().Send(type, c, built.event, t);
    } else if (type == VCEventKeys::VTE_GroupJoinApply ||
               type == VCEventKeys::VTE_GroupJoinInvite) {
        // Applications and invitations share one builder; the enum passed in records which of the
        // two keys the notify had.
        const auto built = GroupEventBuilder::GroupJoined(
            notify.data(), type == VCEventKeys::VTE_GroupJoinApply ? GroupJoinedEvent::Apply
                                                                   : GroupJoinedEvent::Invite);
        const auto [c, t] = Outcome(built, code, text);
        Bus().Send(type, c, t, built.event);
    }
}

// --- op 1002 ------------------------------------------------------------------------------

void CsdkSocketDataHandler::OnCommand(const VImMsgPtr& message, const VImMsgPostBack& postBack) {
    if (!message) return;
    dto::Command command;
    std::string error;
    if (ParseBody(*message, command, error)) {
        LogHelper::Log([&] {
            return "[OnCommand]  " + Mark(*message) + " resp: " + ProtoText::ToJson(command) + " " +
                   TimeText();
        });
        // Only the kick-off has an effect. Message clean and room quit are accepted without
        // action, and their own cases keep them out of the warning that other commands get.
        switch (CsdkCommandTypeUtil::Decode(command.command())) {
            case CsdkCommandType::VTC_KickOff:
                DoKickOff();
                break;
            case CsdkCommandType::VTC_MsgClean:
            case CsdkCommandType::VTC_RoomQuit:
                break;
            default:
                LogHelper::LogWarning([&] {
                    return "[OnCommand]    " + Mark(*message) +
                           " resp: " + ProtoText::ToJson(command) + " " + TimeText();
                });
                break;
        }
    } else {
        // An unreadable command is only logged and raises no event, so it can never cause a
        // kick-off. The post-back below still runs.
        LogHelper::LogError([&] { return "[OnCommand]    not support command: " + error; });
    }
    if (postBack)
        postBack(message->OpType(), message->RepType(), message->Seq(), VImMsgPostType::Defend);
}

// Static and free of object state, so it can be called without a handler instance. It only
// announces the kick-off; closing the connection is left to whoever receives the event.
void CsdkSocketDataHandler::DoKickOff() {
    LogHelper::LogTrack(
        [] { return "[DoKickOff] CsdkChatSocketManager HeartbeatDebug VCE.SYSTEM.OnKicOff !!!"; });
    Bus().Send(VCEventKeys::SYSTEM_OnKicOff, CsdkChatCode::CODE_KICKOFF_BY_REMOTE,
               "kickoff at: " + ChatTime::LocalNow().ToText());
}

// --- ops 1003 and 1005 --------------------------------------------------------------------

void CsdkSocketDataHandler::OnMsgNotify(const VImMsgPtr& message, const VImMsgPostBack& postBack) {
    if (!message) return;
    dto::message::model::MessageRemind remind;
    std::string error;
    if (ParseBody(*message, remind, error)) {
        LogHelper::LogTrack([&] {
            return "[OnMsgNotify] " + Mark(*message) + " resp: " + ProtoText::ToJson(remind) + " " +
                   TimeText() + " ";
        });
    } else {
        LogHelper::LogError([&] { return "[OnMsgNotify]    " + error; });
    }
    // Uses the same key as OnUserSessionNotify, but with a MessageRemind as the payload; the exact
    // type match of the bus keeps the two kinds of subscriber apart. The empty text must be a
    // std::string for the same reason.
    Bus().Send(VCEventKeys::RT_MsgObserverRt, CsdkChatCode::CODE_SUCCEED, remind, std::string());
    if (postBack)
        postBack(message->OpType(), message->RepType(), message->Seq(), VImMsgPostType::Defend);
}

// Delivers a whole message package in the argument order of OnMsgNotify: code, payload, text.
// Unlike a reminder, an unreadable package is raised with the error code and the parse reason.
void CsdkSocketDataHandler::OnUserSessionNotify(const VImMsgPtr& message,
                                                const VImMsgPostBack& postBack) {
    if (!message) return;
    dto::message::model::MessagePackage package;
    CsdkChatCode code = CsdkChatCode::CODE_SUCCEED;
    std::string text;
    std::string error;
    if (ParseBody(*message, package, error)) {
        LogHelper::LogTrack([&] {
            return "TCP消息推送[OnUserSessionNotify] " + Mark(*message) +
                   " resp: " + ProtoText::ToJson(package) + " " + TimeText() + " ";
        });
        // Sent before the package itself, and only when the body was readable, so a broken package
        // does not count as a received notify.
        Bus().Send(VCEventKeys::ReveiceNotify);
    } else {
        LogHelper::LogError([&] { return "[OnUserSessionNotify]  info:" + error; });
        code = kReceiveError;
        text = "SysNotify REALTIME_RECEIVE_ERROR " + error;
    }
    Bus().Send(VCEventKeys::RT_MsgObserverRt, code, package, text);
    if (postBack)
        postBack(message->OpType(), message->RepType(), message->Seq(), VImMsgPostType::Defend);
}

}  // namespace vorn::chat
