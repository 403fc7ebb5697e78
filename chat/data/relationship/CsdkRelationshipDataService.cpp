/*
 * Turns friend, user and group events from the event center into calls on the static delegate
 * proxies, and runs the requests that list, accept or refuse friend applications. OnStart
 * subscribes the handlers and OnSingletonDestroy takes them off, with m_started under m_mutex
 * making each happen once. Several handlers forward an event at once; others first ask the data
 * connection and notify from its callback, after the handler has returned. The application
 * requests share OnHandleQueryFriendApply, which turns the server's list into profiles.
 */
#include "chat/data/relationship/CsdkRelationshipDataService.h"

#include <utility>

#include "chat/data/events/CsdkWeakHandler.h"
#include "chat/data/parts/ICsdkDataContext.h"
#include "chat/data/store/CsdkChatConversationTopic.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "chat/foundation/events/VCEventKeys.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/foundation/slots/CsdkChatRoomDp.h"
#include "chat/foundation/slots/CsdkFriendDelegateProxy.h"
#include "chat/foundation/slots/CsdkGroupDp.h"
#include "chat/foundation/slots/CsdkUserDelegateProxy.h"

namespace vorn::chat {
namespace {

using Code = CsdkChatCode;
constexpr Code kOk = Code::CODE_SUCCEED;
using S = std::string;
using Self = CsdkRelationshipDataService;
template <class T>
using P = std::shared_ptr<T>;

// Null while signed out, so callers test the result. It is looked up for each operation and not
// kept in the service, so an operation starts on the connection that is current at that moment.
std::shared_ptr<ICsdkDataConnection> Connection() {
    return ICsdkDataContext::Current()->Connection();
}

template <class Reply>
std::string ReplyText(const std::shared_ptr<Reply>& reply) {
    // The callbacks log before they look at the code, and a reply can be null there, so null gives
    // an empty text.
    return reply ? reply->ShortDebugString() : std::string();
}

}  // namespace

// key, handler, argument types: the exact types the raisers send.
#define VORN_ROUTER_EVENTS(X)                                                                      \
    X(VCEventKeys::FriendRefusedOpModel, OnFriendRefusedOpModel, Code, S, S, S)                    \
    X(VCEventKeys::REFRESH_FRIEND_ADD_DELETE_PUSH_NOTIFY, OnDeleteAddFriendMsgByPushNotify, Code,  \
      S, S, S)                                                                                     \
    X(VCEventKeys::REFRESH_DELETE_FRIEND_MSG_NOTIFY, OnDeleteAddFriendMsgNotify, Code, S, S, S)    \
    X(VCEventKeys::REFRESH_FRIEND_NOTIFY, OnRefreshFriendListNotify, Code, S,                      \
      RelationChangedReason, ProfileList)                                                          \
    X(VCEventKeys::ADD_FRIEND_NOTIFY, OnAddFriendNotify, Code, S, Profile)                         \
    X(VCEventKeys::VTE_UserProfileChanged, UserProfileChanged, Code, S,                            \
      P<CsdkUserProfileChangedEventData>)                                                          \
    X(VCEventKeys::VTE_UserStatusChanged, UserStatusChanged, Code, S,                              \
      P<CsdkUserStatusChangedEventData>)                                                           \
    X(VCEventKeys::VTE_RSFriendAdded, RSFriendAdded, Code, S, RSFriendAddedEvent)                  \
    X(VCEventKeys::VTE_RSFriendAdd, RSFriendAdd, Code, S, P<CsdkEventMsgData>)                     \
    X(VCEventKeys::VTE_RSFriendDeleted, OnRSFriendDeletedEvent, Code, S, RSFriendDeletedEvent)     \
    X(VCEventKeys::VTE_RSChanged, OnRSChangedEvent, Code, S, RSChangedEvent)                       \
    X(VCEventKeys::VTE_UserControlChanged, OnUserControlChanged, Code, S,                          \
      P<CsdkEventUserControlStatus>)                                                               \
    X(VCEventKeys::VTE_GroupDismissed, OnGroupDismissedEvent, Code, S,                             \
      P<CsdkGroupDismissedEventData>)                                                              \
    X(VCEventKeys::VTE_Custom, OnUserCustomEvent, Code, S, P<UserCustomEventData>)                 \
    X(VCEventKeys::VTE_UserConnected, OnUserConnectedEvent, Code, S, P<CsdkUserConnectStatusData>, \
      UserConnectStatus)                                                                           \
    X(VCEventKeys::VTE_UserDisconnected, OnUserDisConnectedEvent, Code, S,                         \
      P<CsdkUserConnectStatusData>, UserConnectStatus)                                             \
    X(VCEventKeys::VTE_GroupProfileChanged, OnGroupProfileChanged, Code, S,                        \
      P<CsdkGroupProfileChangedData>)

// The event table is expanded twice, here and in Unsubscribe, so a new row is both bound and
// unbound without further edits. For the row of VTE_RSFriendAdd this yields AddHandle with that
// key and WeakHandler<Code, S, P<CsdkEventMsgData>>(this, "RSFriendAdd", &Self::RSFriendAdd).
void CsdkRelationshipDataService::Subscribe() {
    auto bus = VCEventCenter::Instance();
#define VORN_ADD(key, method, ...) \
    bus->AddHandle(key, WeakHandler<__VA_ARGS__>(this, #method, &Self::method));
    VORN_ROUTER_EVENTS(VORN_ADD)
#undef VORN_ADD
}

void CsdkRelationshipDataService::Unsubscribe() {
    auto bus = VCEventCenter::Instance();
    // Without an event center there is nothing to take the handlers off.
    if (!bus) return;
// The handler passed here is built anew and is not the object that was added, so it has to be
// built from the same types, owner, name and method as in Subscribe. Change both macros together.
#define VORN_REMOVE(key, method, ...) \
    bus->RemoveHandle(key, WeakHandler<__VA_ARGS__>(this, #method, &Self::method));
    VORN_ROUTER_EVENTS(VORN_REMOVE)
#undef VORN_REMOVE
}

#undef VORN_ROUTER_EVENTS

// The flag is tested and set in one locked step, so of two simultaneous starts only one
// subscribes. Subscribe itself runs after the lock is released, which keeps m_mutex from being
// held during calls into the event center.
void CsdkRelationshipDataService::OnStart() {
    {
        vorn::MutexLock lock(m_mutex);
        if (m_started) return;
        m_started = true;
    }
    LogHelper::Log([] { return "CsdkChatFriendDataService"; });
    Subscribe();
}

bool CsdkRelationshipDataService::IsStarted() const {
    vorn::MutexLock lock(m_mutex);
    return m_started;
}

// Takes the flag and clears it under the lock, then unsubscribes outside it, as OnStart does. A
// service that never started skips Unsubscribe, a second call does nothing, and a later OnStart
// can subscribe again.
void CsdkRelationshipDataService::OnSingletonDestroy() {
    bool started = false;
    {
        vorn::MutexLock lock(m_mutex);
        started = m_started;
        m_started = false;
    }
    if (started) Unsubscribe();
}

// --- routed events -------------------------------------------------------------------------

void CsdkRelationshipDataService::OnFriendRefusedOpModel(Code code, const std::string&,
                                                         const std::string&,
                                                         const std::string& msg) {
    // Both outcomes reach the listeners. On success the event's own text gives way to a fixed one;
    // on failure the last argument is the text passed on, and the two strings before it are
    // unused.
    if (code == kOk)
        CsdkFriendDelegateProxy::ONRefusedAddFriendOp.Fire(kOk, "Success");
    else
        CsdkFriendDelegateProxy::ONRefusedAddFriendOp.Fire(code, msg);
}

void CsdkRelationshipDataService::OnRefreshFriendListNotify(Code code, const std::string& msg,
                                                            RelationChangedReason reason,
                                                            const ProfileList& list) {
    // There is no test of the code here: a failed refresh reaches the listeners too, with its
    // code, text and list as they came.
    CsdkRelationshipDp::NotifyFriendRefreshDelegate(code, msg, reason, list);
}

void CsdkRelationshipDataService::OnAddFriendNotify(Code code, const std::string& msg,
                                                    const Profile& profile) {
    // Listeners hear of a failure as well, but with a null profile, so they must look at the code
    // before they use it. RSFriendAdd also ends here and relies on this to drop the profile it
    // built.
    if (code == kOk)
        CsdkRelationshipDp::NotifyFriendNewHandler(kOk, msg, profile);
    else
        CsdkRelationshipDp::NotifyFriendNewHandler(code, msg, nullptr);
}

void CsdkRelationshipDataService::UserProfileChanged(
    Code code, const std::string& msg,
    const std::shared_ptr<CsdkUserProfileChangedEventData>& data) {
    // A failed event ends here without a notification or a log line. The status, control and
    // custom event handlers below follow the same rule.
    if (code == kOk) CsdkRelationshipDp::NotifyUserProfileChangedHandler(kOk, msg, data);
}

void CsdkRelationshipDataService::UserStatusChanged(
    Code code, const std::string& msg,
    const std::shared_ptr<CsdkUserStatusChangedEventData>& data) {
    if (code == kOk) CsdkRelationshipDp::NotifyUserStatusChangedHandler(kOk, msg, data);
}

void CsdkRelationshipDataService::OnUserControlChanged(
    Code code, const std::string& msg, const std::shared_ptr<CsdkEventUserControlStatus>& data) {
    if (code == kOk) CsdkRelationshipDp::NotifyUserControlChangedHandler(kOk, msg, data);
}

void CsdkRelationshipDataService::OnUserCustomEvent(
    Code code, const std::string& msg, const std::shared_ptr<UserCustomEventData>& data) {
    if (code == kOk) CsdkUserDelegateProxy::UserCustomEventProxyNotify(kOk, msg, data);
}

void CsdkRelationshipDataService::OnGroupProfileChanged(
    Code code, const std::string& msg, const std::shared_ptr<CsdkGroupProfileChangedData>& data) {
    // Success goes out through the chat room proxy; a failure is only logged, and listeners do not
    // hear of it.
    if (code == kOk) {
        CsdkChatRoomDp::NotifyGroupProfileChangedProxy(kOk, msg, data);
        return;
    }
    LogHelper::LogError(
        [&] { return "OnGroupProfileChanged   error  code:" + ToString(code) + "    msg:" + msg; });
}

// Builds a user profile from the event's sender and hands it to OnAddFriendNotify, which decides
// by the code. On success listeners get a profile object even when the event has no data or no
// sender; its fields are then left at their defaults and the nested profile is not filled, so they
// should test that before reading extra.
void CsdkRelationshipDataService::RSFriendAdd(Code code, const std::string& msg,
                                              const std::shared_ptr<CsdkEventMsgData>& data) {
    auto profile = std::make_shared<CsdkChatUserProfile>();
    if (data && data->fromUser) {
        const auto& from = *data->fromUser;
        profile->uid = from.uid;
        profile->roleId = from.roleId;
        profile->roleName = from.roleName;
        profile->avatarUrl = from.avatarUrl;
        profile->serverId = from.serverId;
        profile->profile = std::make_shared<CsdkChatProfile>();
        for (const auto& [key, value] : from.extra) profile->profile->extra[key] = value;
    }
    // The token sits on the event and not on the sender, so it is kept even when fromUser is null.
    if (data) profile->actToken = data->actToken;
    OnAddFriendNotify(code, msg, profile);
}

// Fetches the deleted friend's profile by uid and then announces the refresh with reason
// DeleteFriend. Signed out or after a failed fetch, the refresh still goes out, because listeners
// must learn that the list changed.
void CsdkRelationshipDataService::OnRSFriendDeletedEvent(Code code, const std::string& msg,
                                                         const RSFriendDeletedEvent& event) {
    if (code != kOk) return;
    LogHelper::LogTrack([&] { return event.fromuser().rolename() + "注销"; });
    auto connection = Connection();
    // Holds copies of code and msg, since it may run after the handler has returned and its
    // reference arguments are gone. They are the event's values: a failed fetch shows only as a
    // null profile. The list then has one entry that is null and is not empty, so listeners must
    // test the entry.
    auto refresh = [code, msg](Profile profile) {
        CsdkRelationshipDp::NotifyFriendRefreshDelegate(
            code, msg, RelationChangedReason::DeleteFriend, ProfileList{std::move(profile)});
    };
    if (!connection) {
        refresh(nullptr);
        return;
    }
    connection->UserProfileByUid(
        event.fromuser().uid(),
        [refresh](Code fetched, Profile profile, std::string) {
            refresh(fetched == kOk ? std::move(profile) : nullptr);
        },
        false);
}

void CsdkRelationshipDataService::OnGroupDismissedEvent(
    Code code, const std::string& msg, const std::shared_ptr<CsdkGroupDismissedEventData>& data) {
    if (code != kOk) return;
    // The stored conversation is removed before the notification below, so a listener that looks
    // through the conversations in its handler no longer meets the dismissed group. Without data
    // or a group the removal is skipped, yet the notification still goes out.
    if (data && data->group) {
        CsdkChatGroupResp record;
        record.groupId = data->group->groupId;
        record.type = data->group->type;
        record.owner = data->group->owner;
        record.title = data->group->title;
        record.customId = data->group->customId;
        auto hub = ICsdkDataContext::Current();
        // The topic is asked for only while the data context is started; otherwise there is no
        // store to remove from and the step is left out.
        if (auto topic = hub->IsStarted() ? hub->Topic() : nullptr)
            topic->RemoveChatRoomByResp(CsdkChatConversationType::ChatRoom, record);
    }
    CsdkGroupDp::NotifyGroupDismissedSystemNotifyHandler(kOk, msg, data);
}

void CsdkRelationshipDataService::OnUserConnectedEvent(
    Code code, const std::string& msg, const std::shared_ptr<CsdkUserConnectStatusData>& data,
    const UserConnectStatus& status) {
    OnUserPresence(code, msg, data, status);
}

void CsdkRelationshipDataService::OnUserDisConnectedEvent(
    Code code, const std::string& msg, const std::shared_ptr<CsdkUserConnectStatusData>& data,
    const UserConnectStatus& status) {
    OnUserPresence(code, msg, data, status);
}

// Serves both the connected and the disconnected event; status tells listeners which it was. The
// block list is fetched first, and the event is announced only if its user is not on it. Each
// event starts its own fetch, so announcements follow the order of the replies and not necessarily
// that of the events. Signed out, nothing is announced.
void CsdkRelationshipDataService::OnUserPresence(
    Code code, const std::string& msg, const std::shared_ptr<CsdkUserConnectStatusData>& data,
    UserConnectStatus status) {
    if (code != kOk) return;
    auto connection = Connection();
    if (!connection) return;
    connection->LoadBlockFriendsByCall(
        CsdkChatFriendArgs(0),
        [code, msg, data, status](
            Code listed, std::string,
            std::shared_ptr<zezedu::client::v2::dto::relationship::RSBlockedListResponse> reply,
            std::shared_ptr<zezedu::client::v2::dto::relationship::RSBlockedListRequest>,
            std::any) {
            // Without the list nobody can tell whether the user is blocked, so the event is
            // dropped and not announced.
            if (listed != kOk) {
                LogHelper::LogError(
                    [&] { return "拉取黑名单列表失败! error:" + ToString(listed); });
                return;
            }
            const std::string roleId = data && data->user ? data->user->roleId : std::string();
            const std::string serverId = data && data->user ? data->user->serverId : std::string();
            // Role id and server id must both match, as the role id alone is not taken to identify
            // a user: a block on role 7 of server 1 leaves role 7 of server 2 audible. A
            // successful answer with a null reply counts as an empty list, and the event is
            // announced.
            if (reply)
                for (const auto& item : reply->list())
                    if (item.base().roleid() == roleId && item.base().serverid() == serverId) {
                        LogHelper::Log([] { return "此用户已被频闭!"; });
                        return;
                    }
            CsdkRelationshipDp::NotifyUserConnectHandler(code, msg, status, data);
        },
        {});
}

// --- applications --------------------------------------------------------------------------

CsdkRelationshipDataService::ProfileList CsdkRelationshipDataService::OnHandleQueryFriendApply(
    Code code, const std::shared_ptr<ApplyListResponse>& reply) {
    // Works from its arguments alone, which lets the callbacks below call it without holding the
    // service. A failed code or a null reply gives an empty list, so callers that must tell
    // failure from "no applications" look at the code.
    ProfileList list;
    if (code != kOk || !reply) return list;
    for (const auto& item : reply->list()) {
        // An entry without an applicant or without base data is skipped, so the result can be
        // shorter than the reply: of three entries whose second lacks base data, two profiles
        // remain. Do not pair the two lists by index.
        if (!item.has_applyuser() || !item.applyuser().has_base()) continue;
        const auto& user = item.applyuser();
        const auto& base = user.base();
        auto p = std::make_shared<CsdkChatUserProfile>();
        // ApplyAll sends this token back to the server to say which application it answers.
        p->actToken = item.acttoken();
        p->createTime = std::to_string(item.createtime());
        p->roleId = base.roleid();
        p->uid = base.uid();
        p->roleName = base.rolename();
        p->avatarUrl = base.avatarurl();
        p->serverId = base.serverid();
        p->isOnline = user.isonline();
        p->onlineStatus = std::make_shared<CsdkChatOnlineStatus>();
        // An isonline of 1 gives status 1; any other value, 0 included, gives 2. The raw number
        // stays in isOnline.
        p->onlineStatus->status = user.isonline() == 1 ? 1 : 2;
        p->profile = std::make_shared<CsdkChatProfile>();
        for (const auto& [key, value] : user.profile().extra()) p->profile->extra[key] = value;
        list.push_back(std::move(p));
    }
    return list;
}

void CsdkRelationshipDataService::FetchFriendNewList() {
    // Taken before the request and handed back with the answer on each path that notifies, which
    // ties the answer to this fetch and not to whatever delegate is set when the reply comes in.
    auto ticket = CsdkRelationshipDp::CaptureQueryLocalNewFriendDelegate();
    auto connection = Connection();
    if (!connection) {
        // Signed out: the game's fetch still hears once.
        CsdkRelationshipDp::NotifyQueryLocalNewFriendDelegate(ticket, Code::CODE_ERROR,
                                                              kNotSignedInText, {});
        return;
    }
    // The callback holds the service weakly, so a pending request does not prolong its life.
    std::weak_ptr<CsdkRelationshipDataService> weak = weak_from_this();
    connection->FriendSelfApplyList(
        [ticket, weak](
            Code code, std::string msg, std::shared_ptr<ApplyListResponse> reply,
            std::shared_ptr<zezedu::client::v2::dto::relationship::RSFriendApplyListRequest>,
            std::any) {
            // A list asked for by a login that has ended reaches no one.
            if (!weak.lock()) return;
            LogHelper::LogTrack([&] {
                return "[27]------ CsdkRelationshipDataService.OnFriendSelfApplyList=> code:" +
                       ToString(code) + " | msg:" + msg + " |resp:" + ReplyText(reply) +
                       " | extra:";
            });
            auto applicants = OnHandleQueryFriendApply(code, reply);
            // A success passes the applicants with an empty text; a failure passes the server's
            // code and text with no applicants.
            if (code == kOk)
                CsdkRelationshipDp::NotifyQueryLocalNewFriendDelegate(ticket, kOk, "", applicants);
            else
                CsdkRelationshipDp::NotifyQueryLocalNewFriendDelegate(ticket, code, msg, {});
        });
}

void CsdkRelationshipDataService::FriendAcceptAll(
    CsdkRelationshipDp::AcceptAllAddFriendDelegate callback) {
    ApplyAll(true, std::move(callback));
}

void CsdkRelationshipDataService::FriendRefusedAll(
    CsdkRelationshipDp::RefusedAllAddFriendDelegate callback) {
    ApplyAll(false, std::move(callback));
}

// Runs in two steps: it fetches the pending applications, then answers them all in one request
// that carries their tokens. Accepting and refusing differ in the request, the texts, the refresh
// reason and the treatment of failure codes. The callback may be empty; the requests and the
// refresh do not depend on it.
void CsdkRelationshipDataService::ApplyAll(
    bool accept, CsdkRelationshipDp::AcceptAllAddFriendDelegate callback) {
    using Items = std::vector<std::shared_ptr<CsdkChatAcceptAllFriendApplyItem>>;
    // Both texts are string literals, which live as long as the program, so the callbacks can keep
    // the bare pointer.
    const char* failText = accept ? "同意好友申请失败" : "拒绝全部好友申请失败";
    auto connection = Connection();
    if (!connection) {
        // Signed out, the callback runs inside this call, so the caller must be ready for the
        // answer before ApplyAll returns.
        if (callback) callback(Code::CODE_ERROR, failText, Items{});
        return;
    }
    // This callback is handed to the connection itself, and a strong pointer in it could keep the
    // connection alive through its own pending request. If the connection is gone when the list
    // arrives, the answer step is not tried.
    std::weak_ptr<ICsdkDataConnection> weakConnection = connection;
    connection->FriendSelfApplyList(
        [accept, failText, callback, weakConnection](
            Code code, std::string msg, std::shared_ptr<ApplyListResponse> reply,
            std::shared_ptr<zezedu::client::v2::dto::relationship::RSFriendApplyListRequest>,
            std::any) {
            LogHelper::LogTrack([&] {
                return std::string("[27]------ CsdkRelationshipDataService.") +
                       (accept ? "OnFetchFriendApplyList" : "OnFetchFriendApplyList1") +
                       "=> code:" + ToString(code) + " | msg:" + msg +
                       " |resp:" + ReplyText(reply) + " | extra:";
            });
            // Without the list there is nothing to answer: the fetch's code, once.
            auto connection = weakConnection.lock();
            if (code != kOk || !reply || !connection) {
                // A fetch that succeeded but brought no reply, or whose connection is gone, must
                // not report success, so kOk becomes CODE_FAIL here. Any other code passes
                // unchanged.
                if (callback) callback(code == kOk ? Code::CODE_FAIL : code, failText, Items{});
                return;
            }
            auto applicants = OnHandleQueryFriendApply(code, reply);
            // The tokens come from the profiles that OnHandleQueryFriendApply kept, so an
            // application it skipped is not answered. With no applicants the request still goes
            // out, with an empty token list, and its reply leads to the callback.
            std::vector<std::string> tokens;
            for (const auto& p : applicants) tokens.push_back(p->actToken);
            // Shared end of both requests. It keeps the applicants because the refresh below needs
            // their profiles, while the server's results carry only token, text and code.
            auto answer = [accept, failText, callback, applicants](Code answered,
                                                                   const auto& results) {
                // The refresh goes out before the caller's callback, and also when there is no
                // callback.
                CsdkRelationshipDp::NotifyFriendRefreshDelegate(
                    kOk, "Refresh Friend List",
                    accept ? RelationChangedReason::AcceptFriendApply
                           : RelationChangedReason::RefusedFriend,
                    applicants);
                Items items;
                for (const auto& r : results) {
                    auto item = std::make_shared<CsdkChatAcceptAllFriendApplyItem>();
                    item->actToken = r.acttoken();
                    item->msg = r.msg();
                    // The code is carried over by number without a mapping, so the enum's values
                    // must agree with those the server sends.
                    item->result = static_cast<CsdkChatNotifyType>(r.code());
                    items.push_back(std::move(item));
                }
                if (!callback) return;
                // Accepting hands a failure code on as it is, while refusing reports any failure
                // as CODE_FAIL. The items come along in both cases, so a caller can read the
                // result of each application.
                if (accept)
                    callback(answered, answered == kOk ? "Accept All Success" : failText, items);
                else
                    callback(answered == kOk ? kOk : Code::CODE_FAIL,
                             answered == kOk ? "Refused All Success" : failText, items);
            };
            if (accept) {
                connection->OnAcceptAllFriendApply(
                    tokens,
                    [answer](Code agreed, std::string,
                             std::shared_ptr<
                                 zezedu::client::v2::dto::relationship::RSFriendApplyAgreeResponse>
                                 r,
                             std::shared_ptr<
                                 zezedu::client::v2::dto::relationship::RSFriendApplyAgreeRequest>,
                             std::any) {
                        // The answer takes its results by reference, and a failed request may have
                        // no reply. A static empty list gives that reference something to bind to,
                        // and as both branches below are of one type, the reply's list is not
                        // copied.
                        static const google::protobuf::RepeatedPtrField<
                            zezedu::client::v2::dto::relationship::model::ApplyResult>
                            none;
                        answer(agreed, r ? r->list() : none);
                    });
            } else {
                // The refusal has its own reply type, but its list holds the same ApplyResult
                // elements, so the one answer lambda serves both requests.
                connection->OnRefusedAllFriendApply(
                    tokens,
                    [answer](
                        Code refused, std::string,
                        std::shared_ptr<
                            zezedu::client::v2::dto::relationship::RSFriendApplyDisagreeResponse>
                            r,
                        std::shared_ptr<
                            zezedu::client::v2::dto::relationship::RSFriendApplyDisagreeRequest>,
                        std::any) {
                        static const google::protobuf::RepeatedPtrField<
                            zezedu::client::v2::dto::relationship::model::ApplyResult>
                            none;
                        answer(refused, r ? r->list() : none);
                    });
            }
        });
}

// Sends no request and only announces a refresh, with success as its code and the caller's reason
// and list unchanged. The role id plays no part in it.
void CsdkRelationshipDataService::FriendRefused(const std::string& /*roleId*/,
                                                RelationChangedReason reason,
                                                const ProfileList& list) {
    CsdkRelationshipDp::NotifyFriendRefreshDelegate(kOk, "Refresh Friend List", reason, list);
}

}  // namespace vorn::chat
