/*
 * Runs friend, block, search and status operations against the chat service. Applying to,
 * deleting, blocking or unblocking one user first resolves the role to a profile through the user
 * manager and then posts its uid, while the newer-generation calls send role and server ids as
 * given. Results come back through the caller's callback, a delegate ticket captured at the call,
 * the event center, or the static friend slots fed from the main-thread queue. Methods whose reply
 * needs the manager capture shared_from_this, so the object must be owned by a shared_ptr before
 * they are called.
 */
#include "chat/connection/managers/CsdkRelationshipMrg.h"

#include "chat/connection/config/CsdkChatConnInitConfig.h"
#include "chat/connection/managers/CsdkChatConnAuthMrg.h"
#include "chat/connection/managers/CsdkChatUserMrg.h"
#include "chat/connection/managers/CsdkManagerLog.h"
#include "chat/connection/managers/CsdkProfileMapping.h"
#include "chat/connection/managers/CsdkSocketOps.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "chat/foundation/events/VCEventKeys.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/foundation/settings/CsdkUserMappingMrg.h"
#include "chat/foundation/slots/CsdkFriendDelegateProxy.h"
#include "chat/protocol/search/SearchConditionMapper.h"
#include "client/v2/dto/search/search.pb.h"
#include "client/v2/dto/user/user_dto.pb.h"
#include "client/v3beta/dto/relationship/relationship_dto.pb.h"
#include "client/v3beta/dto/user/user_dto.pb.h"
#include "engine/core/Debug.h"
#include "runtime/threading/VSLoom.h"

namespace vorn::chat {
namespace {

namespace rs = zezedu::client::v2::dto::relationship;
namespace search = zezedu::client::v2::dto::search;
namespace user = zezedu::client::v2::dto::user;
namespace v3rs = zezedu::client::v3beta::dto::relationship;
namespace v3user = zezedu::client::v3beta::dto::user;

constexpr CsdkChatCode kOk = CsdkChatCode::CODE_SUCCEED;

template <class... Args>
void Raise(const char* key, Args&&... args) {
    // The argument list is part of what is sent: REFRESH_FRIEND_NOTIFY leaves with four arguments
    // after a delete or a block and with two after an unblock. Keep the list in step with the
    // handlers when changing a call.
    VCEventCenter::Instance()->Send(key, std::forward<Args>(args)...);
}

// Hands a call to the next drain of the main-thread queue.
void Queue(std::function<void()> call) {
    runtime::VSLoom::QueueOnMainThread(std::move(call));
}

}  // namespace

// The auth manager and the socket may be null, and the methods below test them before use. The
// config, API helper, user manager and cache are used without a test, so they must be given.
CsdkRelationshipMrg::CsdkRelationshipMrg(std::string productId,
                                         std::shared_ptr<CsdkChatConnInitConfig> config,
                                         std::shared_ptr<CsdkChatConnApiUtil> api,
                                         std::shared_ptr<CsdkChatConnAuthMrg> auth,
                                         std::shared_ptr<CsdkChatUserMrg> users,
                                         std::shared_ptr<CsdkUserMappingMrg> cache,
                                         std::shared_ptr<CsdkSocketOps> socket)
    : m_productId(std::move(productId)),
      m_config(std::move(config)),
      m_api(std::move(api)),
      m_auth(std::move(auth)),
      m_users(std::move(users)),
      m_cache(std::move(cache)),
      m_socket(std::move(socket)) {}

// Looks up the profile behind a role and server and passes code, text and profile on as they came,
// dropping the extra value. Callers have to test the profile as well as the code before they read
// the uid from it.
void CsdkRelationshipMrg::ResolveRole(const std::string& roleId, const std::string& serverId,
                                      Resolved done) {
    CsdkChatUserProfileFetchArg arg(roleId, serverId);
    // With the cache allowed, the profile may be older than the service's record. That suits the
    // callers here, which take identity from it (the uid, and for a block the role id) and not its
    // flags or online state.
    arg.IsUseCache = true;
    m_users->UserProfileQueryByRoleId(
        arg,
        [done = std::move(done)](CsdkChatCode code, const std::string& msg, const Profile& profile,
                                 const std::any&) { done(code, msg, profile); });
}

// Has the same contract as ResolveRole but goes through the lookup by role id and server id;
// BlockCsFriend and UnBlockCsFriend use it.
void CsdkRelationshipMrg::ResolveCrossServer(const std::string& roleId, const std::string& serverId,
                                             Resolved done) {
    CsdkChatUserProfileFetchArgForCs arg(roleId, serverId);
    arg.IsUseCache = true;
    m_users->UserProfileFetchByRoleIdAndServerId(
        arg,
        [done = std::move(done)](CsdkChatCode code, const std::string& msg, const Profile& profile,
                                 const std::any&) { done(code, msg, profile); });
}

// Fills gaps alone: a product or server id the caller has set is kept, and without an auth manager
// the record stays as it was. The record is the caller's own object, so filled values remain
// visible there after the call.
void CsdkRelationshipMrg::FillIdentity(CsdkChatBaseReq& record) const {
    if (!m_auth) return;
    if (record.productId.empty()) record.productId = m_auth->ProductId();
    if (record.serverId.empty()) record.serverId = m_auth->ServerId();
}

// --- friends and applications ------------------------------------------------------------

void CsdkRelationshipMrg::RsFriendApply(const CsdkBaseArgs& args,
                                        CsdkRelationshipDp::AddFriendDelegate callback) {
    // Works in two steps: the role is resolved to a profile, and the application is posted from
    // inside that reply. The lambda holds a shared pointer to the manager so that the config and
    // API helper still exist when the second step runs.
    ResolveRole(
        args.Rold, args.ServerId,
        [self = shared_from_this(), callback](CsdkChatCode code, const std::string& msg,
                                              const Profile& profile) {
            if (code != kOk || !profile) {
                if (callback) callback(code, msg);
                return;
            }
            rs::RSFriendApplyAddRequest request;
            request.set_distuid(profile->uid);
            const std::string& url = self->m_config->httpPbApi().fs_AddFriendApply();
            // Must precede the post, which moves the request away. The number 24 is repeated in
            // the reply line below, and that is what lets a reader of the log match the two.
            CsdkManagerLog::Request(24, "CsdkRelationshipMrg.DoFSFriendApply", request, url);
            self->m_api
                ->ApiMessageCallAsync<rs::RSFriendApplyAddResponse, rs::RSFriendApplyAddRequest>(
                    url, std::move(request), {}, "CsdkRelationshipMrg.CsdkChatRsFriendApplyCall",
                    [callback](CsdkChatCode c, std::string m,
                               std::shared_ptr<rs::RSFriendApplyAddResponse> resp,
                               std::shared_ptr<rs::RSFriendApplyAddRequest>, std::any extra) {
                        CsdkManagerLog::Reply(24, "CsdkRelationshipMrg.CsdkChatRsFriendApplyCall",
                                              c, m, resp.get(), extra);
                        // The response may be null here; Text then gives an empty text, and the
                        // line ends after its prefix.
                        if (c != kOk)
                            LogHelper::Log(
                                [&] { return "friend/apply " + CsdkManagerLog::Text(resp.get()); });
                        if (callback) callback(c, m);
                    });
        });
}

void CsdkRelationshipMrg::AcceptAddFriend(const CsdkChatAcceptFriendArgs& args, DoneAction done,
                                          CsdkRelationshipDp::AcceptAddFriendDelegate callback) {
    {
        MutexLock lock(m_mutex);
        m_act = std::move(done);
    }
    rs::RSFriendApplyAgreeRequest request;
    // The field is repeated, and this path adds one token, which is why the reply below looks at
    // the first list element alone. Accepting several at once goes through OnAcceptAllFriendApply.
    request.add_acttoken(args.actToken);
    const std::string& url = m_config->httpPbApi().fs_AgreeFriendApply();
    CsdkManagerLog::Request(25, "CsdkRelationshipMrg.AcceptAddFriend", request, url);
    m_api->ApiMessageCallAsync<rs::RSFriendApplyAgreeResponse, rs::RSFriendApplyAgreeRequest>(
        url, std::move(request), {}, "CsdkRelationshipMrg.CsdkChatRsFriendAgreeCall",
        [self = shared_from_this(), callback](CsdkChatCode code, std::string msg,
                                              std::shared_ptr<rs::RSFriendApplyAgreeResponse> resp,
                                              std::shared_ptr<rs::RSFriendApplyAgreeRequest>,
                                              std::any extra) {
            CsdkManagerLog::Reply(25, "CsdkRelationshipMrg.CsdkChatRsFriendAgreeCall", code, msg,
                                  resp.get(), extra);
            if (code != kOk)
                LogHelper::LogError(
                    [&] { return "friend/agree " + CsdkManagerLog::Text(resp.get()); });
            DoneAction act;
            {
                // The action is copied out under the lock and run after the lock is released, so
                // it may itself call AcceptAddFriend, which takes the same mutex.
                MutexLock lock(self->m_mutex);
                act = self->m_act;
            }
            // Runs after a failed request as well as a successful one, and before the callback. It
            // says that the request has ended, not that the friend was added.
            if (act) act();
            // The first application's own result; the envelope's without one.
            CsdkChatCode answer = code;
            // The envelope can succeed while the application itself does not: with code
            // CODE_SUCCEED and another code in list(0), the callback gets the one from list(0). A
            // failed envelope, or a success with an empty list, keeps the envelope's code. The
            // text is the envelope's in each case.
            if (code == kOk && resp && resp->list_size() > 0)
                answer = CsdkChatCodeTool::GetEnum(resp->list(0).code());
            if (callback) callback(answer, msg);
        });
}

void CsdkRelationshipMrg::FriendRefused(const CsdkChatRefusedFriendArgs& args,
                                        CsdkRelationshipDp::RefusedAddFriendDelegate callback) {
    rs::RSFriendApplyDisagreeRequest request;
    request.add_acttoken(args.actToken);
    const std::string& url = m_config->httpPbApi().fs_DisagreeFriendApply();
    CsdkManagerLog::Request(26, "CsdkRelationshipMrg.FriendRefused", request, url);
    // The callback gets the envelope's code as it is; unlike AcceptAddFriend, this reply does not
    // look inside the response for a result, and it runs no done action.
    m_api->ApiMessageCallAsync<rs::RSFriendApplyDisagreeResponse, rs::RSFriendApplyDisagreeRequest>(
        url, std::move(request), {}, "CsdkRelationshipMrg.CsdkChatRsFriendDisAgreeCall",
        [callback](CsdkChatCode code, std::string msg,
                   std::shared_ptr<rs::RSFriendApplyDisagreeResponse> resp,
                   std::shared_ptr<rs::RSFriendApplyDisagreeRequest>, std::any extra) {
            CsdkManagerLog::Reply(26, "CsdkRelationshipMrg.CsdkChatRsFriendDisAgreeCall", code, msg,
                                  resp.get(), extra);
            if (code != kOk)
                LogHelper::LogError(
                    [&] { return "friend/disagree " + CsdkManagerLog::Text(resp.get()); });
            if (callback) callback(code, msg);
        });
}

void CsdkRelationshipMrg::FriendSelfApplyList(ApplyListCall callback) {
    auto request = rs::RSFriendApplyListRequest();
    // Without an auth manager nothing is sent. The callback runs at once on the calling thread,
    // before this method returns, with CODE_ERROR, a null response and a copy of the request, so
    // it must not read the response without a test.
    if (!m_auth) {
        if (callback)
            callback(CsdkChatCode::CODE_ERROR, CsdkChatConnApiUtil::kNotInitText, nullptr,
                     std::make_shared<rs::RSFriendApplyListRequest>(request), {});
        return;
    }
    const std::string& url = m_config->httpPbApi().fs_ListFriendApply();
    CsdkManagerLog::Request(27, "CsdkRelationshipMrg.FriendSelfApplyList", request, url);
    m_api->ApiMessageCallAsync(url, std::move(request), {}, "CsdkChatFriendMrg.FriendSelfApplyList",
                               std::move(callback));
}

void CsdkRelationshipMrg::OnAcceptAllFriendApply(const std::vector<std::string>& actTokens,
                                                 AgreeAllCall callback) {
    rs::RSFriendApplyAgreeRequest request;
    // The tokens are added before the auth check so that the failure callback below gets back a
    // request that names them. An empty vector is not refused: it leads to a request without
    // tokens.
    for (const auto& token : actTokens) request.add_acttoken(token);
    if (!m_auth) {
        if (callback)
            callback(CsdkChatCode::CODE_ERROR, CsdkChatConnApiUtil::kNotInitText, nullptr,
                     std::make_shared<rs::RSFriendApplyAgreeRequest>(request), {});
        return;
    }
    // One post covers the whole list, and the response reaches the callback untouched. The caller
    // has to read the result of each application from it, since no code is picked out as in
    // AcceptAddFriend, and the stored done action is not run.
    m_api->ApiMessageCallAsync(m_config->httpPbApi().fs_AgreeFriendApply(), std::move(request), {},
                               "CsdkChatFriendMrg.FriendAcceptAllApply", std::move(callback));
}

// Follows the same order as OnAcceptAllFriendApply: collect the tokens, check for the auth
// manager, then make one post whose response the callback reads itself. A change to the contract
// of one belongs in the other too.
void CsdkRelationshipMrg::OnRefusedAllFriendApply(const std::vector<std::string>& actTokens,
                                                  RefuseAllCall callback) {
    rs::RSFriendApplyDisagreeRequest request;
    for (const auto& token : actTokens) request.add_acttoken(token);
    if (!m_auth) {
        if (callback)
            callback(CsdkChatCode::CODE_ERROR, CsdkChatConnApiUtil::kNotInitText, nullptr,
                     std::make_shared<rs::RSFriendApplyDisagreeRequest>(request), {});
        return;
    }
    m_api->ApiMessageCallAsync(m_config->httpPbApi().fs_DisagreeFriendApply(), std::move(request),
                               {}, "CsdkChatFriendMrg.FriendRefusedAllApply", std::move(callback));
}

void CsdkRelationshipMrg::FriendDelete(const CsdkBaseArgs& args,
                                       CsdkRelationshipDp::DeleteFriendDelegate callback) {
    ResolveRole(
        args.Rold, args.ServerId,
        [self = shared_from_this(), callback](CsdkChatCode code, const std::string& msg,
                                              const Profile& profile) {
            // A failed lookup ends the operation here, so no refresh event is raised for it; the
            // event below belongs to deletes that were really posted.
            if (code != kOk || !profile) {
                if (callback) callback(code, msg);
                return;
            }
            rs::RSFriendDeleteRequest request;
            request.set_distuid(profile->uid);
            const std::string& url = self->m_config->httpPbApi().fs_DeleteFriend();
            CsdkManagerLog::Request(28, "CsdkRelationshipMrg.DoFSFriendDelete", request, url);
            self->m_api->ApiMessageCallAsync<rs::RSFriendDeleteResponse, rs::RSFriendDeleteRequest>(
                url, std::move(request), {}, "CsdkRelationshipMrg.CsdkChatRsFriendDeleteCall",
                [self, callback](CsdkChatCode c, std::string m,
                                 std::shared_ptr<rs::RSFriendDeleteResponse> resp,
                                 std::shared_ptr<rs::RSFriendDeleteRequest> req, std::any extra) {
                    CsdkManagerLog::Reply(28, "CsdkRelationshipMrg.DoFSFriendDelete", c, m,
                                          resp.get(), extra);
                    if (c != kOk)
                        LogHelper::LogError(
                            [&] { return "friend/delete " + CsdkManagerLog::Text(resp.get()); });
                    // The uid is read from the request that comes back with the reply, because
                    // this lambda does not capture the resolved profile.
                    const std::string distUid = req->distuid();
                    // The profile is fetched so that the refresh event can carry the whole entry.
                    // The fetch starts whether or not the delete worked, and the event carries the
                    // delete's code and text, not the fetch's. A refused delete therefore raises
                    // the event too, and listeners must test its code before they remove anybody
                    // from a list.
                    self->m_users->UserProfileFetchByUId(
                        CsdkChatUserProfileFetchArgByUid(distUid),
                        [c, m, distUid](CsdkChatCode, const std::string&, const Profile& fetched,
                                        const std::any&) {
                            // Without the profile the event still names who left.
                            Profile entry = fetched;
                            if (!entry) {
                                entry = std::make_shared<CsdkChatUserProfile>();
                                entry->uid = distUid;
                            }
                            Raise(VCEventKeys::REFRESH_FRIEND_NOTIFY, c, m,
                                  RelationChangedReason::DeleteFriend,
                                  CsdkRelationshipDp::ProfileList{entry});
                        });
                    // Called as soon as the fetch has been started, without waiting for it. The
                    // callback can therefore run before the refresh event, and callers should not
                    // count on the order of the two.
                    if (callback) callback(c, m);
                });
        });
}

void CsdkRelationshipMrg::FriendBatchDelete(
    const CsdkReRelationShipBatchDeleteArgs& args,
    CsdkRelationshipDp::BatchDeleteFriendDelegate callback) {
    // Answered at once on the calling thread, without a post, so the callback can run before this
    // method returns.
    if (args.List.empty()) {
        if (callback) callback(CsdkChatCode::CODE_FAIL, "delete friend count is 0", {});
        return;
    }
    v3rs::FriendBatchDeleteRequest request;
    for (const auto& key : args.List) {
        // Null entries are left out, so the request may hold fewer keys than args.List: from A,
        // null, B it sends A and B. Results therefore cannot be matched to the caller's list by
        // position; use the role and server ids copied into each result.
        if (!key) continue;
        auto* userKey = request.add_userkey();
        userKey->set_roleid(key->roleId);
        userKey->set_serverid(key->serverId);
    }
    // The service takes role and server ids here, so the uid lookup that FriendDelete makes is not
    // needed. This path raises no REFRESH_FRIEND_NOTIFY either; a caller that shows a friend list
    // has to update it from the callback.
    m_api->ApiMessageCallAsyncV3<v3rs::FriendBatchDeleteResponse, v3rs::FriendBatchDeleteRequest>(
        m_config->httpPbApiV3().BatchDeleteFriend(), std::move(request), {},
        "CsdkRelationshipMrg.FriendBatchDelete",
        [callback](CsdkChatCode code, std::string msg,
                   std::shared_ptr<v3rs::FriendBatchDeleteResponse> resp,
                   std::shared_ptr<v3rs::FriendBatchDeleteRequest>, std::any) {
            if (!callback) return;
            if (code != kOk || !resp) return callback(code, msg, {});
            std::vector<std::shared_ptr<CsdkRelationShipBatchCallbackData>> list;
            for (const auto& item : resp->list()) {
                auto data = std::make_shared<CsdkRelationShipBatchCallbackData>();
                // Each entry has its own result, separate from the envelope's. The service's
                // number is cast as it stands, whereas AcceptAddFriend converts through
                // CsdkChatCodeTool::GetEnum, so this value may have no named constant in the enum.
                data->code = static_cast<CsdkChatCode>(item.code());
                data->msg = item.message();
                data->roleId = item.userkey().roleid();
                data->serverId = item.userkey().serverid();
                list.push_back(std::move(data));
            }
            // Success here means that the batch was answered, not that each friend was deleted: of
            // three entries, two may carry CODE_SUCCEED and one another code. Callers must go
            // through the list.
            callback(kOk, msg, list);
        });
}

void CsdkRelationshipMrg::FriendInfoUpdate(const CsdkRelationShipFriendInfoUpdateArgs* args,
                                           CsdkRelationshipDp::FriendInfoUpdateDelegate callback) {
    // The arguments come by pointer, and null is a reported failure, not a precondition. Past this
    // point they are read before the post and not kept, so the caller may release them once the
    // method returns.
    if (!args) {
        if (callback) callback(CsdkChatCode::CODE_FAIL, "args is null");
        return;
    }
    v3rs::FriendUpdateRequest request;
    // The first mutable_userkey call creates the submessage and the next returns the same one, so
    // both ids land in a single key.
    request.mutable_userkey()->set_roleid(args->roleId);
    request.mutable_userkey()->set_serverid(args->serverId);
    for (const auto& [key, value] : args->extra) (*request.mutable_extra())[key] = value;
    m_api->ApiMessageCallAsyncV3<v3rs::FriendUpdateResponse, v3rs::FriendUpdateRequest>(
        m_config->httpPbApiV3().FriendInfoUpdate(), std::move(request), {},
        "CsdkRelationshipMrg.CsdkChatRsFriendBlockedDeleteCall",
        [callback](CsdkChatCode code, std::string msg, std::shared_ptr<v3rs::FriendUpdateResponse>,
                   std::shared_ptr<v3rs::FriendUpdateRequest>, std::any) {
            // Success or failure is all the caller learns; the response body is not passed on.
            if (callback) callback(code, msg);
        });
}

void CsdkRelationshipMrg::LoadMyFriends(CsdkChatFriendArgs& args) {
    // This completes the caller's record. The request below is built from fixed values and takes
    // nothing from args.
    FillIdentity(args);
    rs::RSFriendListRequest request;
    request.set_friendtype(0);
    // Blocked users are asked to be left out of this list; LoadBlockFriends asks for them through
    // an endpoint of its own.
    request.set_containsblocked(false);
    const std::string& url = m_config->httpPbApi().fs_ListFriend();
    CsdkManagerLog::Request(32, "CsdkRelationshipMrg.LoadMyFriends", request, url);
    // The ticket is captured while the lambda is being built, at the time of the call and not of
    // the reply, and is handed back with the result. Capturing it inside the reply would tie the
    // answer to whatever delegate is set by then.
    m_api->ApiMessageCallAsync<rs::RSFriendListResponse, rs::RSFriendListRequest>(
        url, std::move(request), {}, "CsdkRelationshipMrg.CsdkChatFindFriendCall",
        [ticket = CsdkRelationshipDp::CaptureLoadMyFriendsDelegate()](
            CsdkChatCode code, std::string msg, std::shared_ptr<rs::RSFriendListResponse> resp,
            std::shared_ptr<rs::RSFriendListRequest>, std::any extra) {
            CsdkManagerLog::Reply(32, "CsdkRelationshipMrg.CsdkChatMyFindFriendCall", code, msg,
                                  resp.get(), extra);
            // The list stays empty when the request fails, and the delegate is notified all the
            // same, so whoever waits for the load gets an answer. An empty list may thus mean a
            // failure or no friends, and the code tells which.
            std::vector<std::shared_ptr<CsdkChatFriendProfile>> list;
            if (code == kOk && resp)
                for (const auto& item : resp->list())
                    list.push_back(CsdkProfileMapping::Friend(item));
            CsdkRelationshipDp::NotifyLoadMyFriendsDelegate(ticket, code, msg, std::move(list));
        });
}

void CsdkRelationshipMrg::OnFriendshipNotify(const CsdkChatFriendshipNotifyArgs&) {
    rs::RSRefreshRequest request;
    request.add_data();  // one element, both role ids empty
    const std::string& url = m_config->httpPbApi().fs_RefreshRs();
    CsdkManagerLog::Request(31, "CsdkRelationshipMrg.OnFriendshipNotify", request, url);
    // The notify arguments are not read, so each call posts the same request whatever the caller
    // passes in.
    m_api->ApiMessageCallAsync<rs::RSRefreshResponse, rs::RSRefreshRequest>(
        url, std::move(request), {}, "CsdkRelationshipMrg.FriendRefresh",
        [](CsdkChatCode code, std::string msg, std::shared_ptr<rs::RSRefreshResponse> resp,
           std::shared_ptr<rs::RSRefreshRequest>, std::any extra) {
            CsdkManagerLog::Reply(31, "CsdkRelationshipMrg.CsdkChatQueryFriendRefreshCall", code,
                                  msg, resp.get(), extra);
            // The slot is invoked from the main-thread queue, after this reply has returned. Code
            // and text are captured by value because the reply's own variables are gone by then.
            Queue([code, msg] { CsdkFriendDelegateProxy::ONOnFriendshipNotify.Invoke(code, msg); });
        });
}

void CsdkRelationshipMrg::DelFriendOp(CsdkChatFriendOpArgs& args) {
    // The failure is known at once but still goes through the queue, so handlers hear it as they
    // hear a failed lookup below, and not from inside this call.
    if (args.toRoleId.empty()) {
        Queue([] {
            CsdkFriendDelegateProxy::ONDelFriendOp.Invoke(CsdkChatCode::CODE_ERROR,
                                                          "toRoleId is IsNullOrEmpty");
        });
        return;
    }
    // An empty sender stands for the signed-in role. The id is written into the caller's object,
    // which keeps it after the call; without an auth manager it stays empty.
    if (args.fromRoleId.empty() && m_auth) args.fromRoleId = m_auth->RoleId();
    // A uid given by the caller saves the lookup, and the socket request goes out before this
    // method returns.
    if (!args.toUid.empty()) return SendDelFriend(args);
    // The slot is used here for a failed lookup alone. After a successful one the delete goes out
    // on the socket, and this method reports nothing more.
    DoQueryUidByRoleId(
        args.toRoleId,
        [](CsdkChatCode code, const std::string& msg) {
            Queue([code, msg] { CsdkFriendDelegateProxy::ONDelFriendOp.Invoke(code, msg); });
        },
        [self = shared_from_this(), resolved = args](CsdkChatCode, const std::string& uid,
                                                     const Profile&) mutable {
            // The caller's args may be gone when the uid arrives, so the lambda works on its own
            // copy, and mutable is what lets it write the uid there.
            resolved.toUid = uid;
            self->SendDelFriend(resolved);
        });
}

void CsdkRelationshipMrg::SendDelFriend(const CsdkChatFriendOpArgs& args) {
    // fetch_add returns the value from before the increment: with the counter at 7 this request
    // goes out as 7, and the next one takes 8. CreateChatRoomOp draws from the same counter, so
    // the two kinds of request do not share a number even when they are made from different
    // threads.
    const int32_t seq = m_count.fetch_add(1);
    if (m_socket) m_socket->DelFriend(seq, args.fromRoleId, args.toRoleId, args.toUid);
}

void CsdkRelationshipMrg::CreateChatRoomOp(const CsdkChatRoomGroupArgs& args) {
    // A number is taken before the socket is tested, so the sequence can have gaps; do not read it
    // as a count of requests sent.
    const int32_t seq = m_count.fetch_add(1);
    if (m_socket)
        m_socket->CreateChatRoom(seq, args.groupType, args.uids, args.customId, args.groupName);
}

void CsdkRelationshipMrg::DoQueryUidByRoleId(const std::string& roleId, DoQueryUidByRoleIdFail fail,
                                             DoQueryUidByRoleIdSuccess success) {
    // The lookup has up to three stages: the role-to-uid cache, the uid query, then the profile by
    // uid. A cache hit ends it here and runs success on the calling thread before this method
    // returns, so callers must be ready for both an immediate and a later answer.
    const std::string cachedUid = m_cache->RoleMappingToUidByKey(roleId);
    if (!cachedUid.empty()) {
        // The uid and the profile are two separate reads of the cache. DelFriendOp, which calls
        // this method, uses the uid and ignores the profile.
        success(kOk, cachedUid, m_cache->RoleMappingUserProfile(roleId));
        return;
    }
    // The signed-in role's own server, never the target's.
    CsdkChatQueryUidArgs args;
    args.roleId = roleId;
    if (m_auth) {
        args.productId = m_auth->ProductId();
        args.serverId = m_auth->ServerId();
    }
    // Both later stages report this text followed by the role id in place of the service's own
    // message, while the code is passed through. A failed request therefore also reads as a role
    // that was not found, and the code is what tells the causes apart.
    const std::string notFound = CsdkChatUserMrg::kNotFoundRoleId + roleId;
    m_users->QueryUidByRoleId(
        args, [self = shared_from_this(), roleId, notFound, fail, success](
                  CsdkChatCode code, const std::string&, const std::string& uid) {
            if (code != kOk) return fail(code, notFound);
            user::UserFindRequest request;
            request.set_uid(uid);
            self->m_api->ApiMessageCallAsync<user::UserFindResponse, user::UserFindRequest>(
                self->m_config->httpPbApi().User_FindUserById(), std::move(request), {},
                "CsdkChatUserMrg.DoQueryUidByRoleId",
                [self, roleId, uid, notFound, fail, success](
                    CsdkChatCode c, std::string, std::shared_ptr<user::UserFindResponse> resp,
                    std::shared_ptr<user::UserFindRequest>, std::any) {
                    if (c != kOk || !resp) return fail(c, notFound);
                    // The short form is enough for the cache entry; it carries base fields,
                    // relationship flags and the online flag, but not the profile's extra map.
                    Profile profile = CsdkProfileMapping::Short(resp->user());
                    // Saved before success runs, so a new query for the same role made from inside
                    // that callback can already use the mapping.
                    self->m_cache->SaveRoleMappingByUid(roleId, uid, profile);
                    success(kOk, uid, profile);
                });
        });
}

// --- blocks, searches and status ---------------------------------------------------------

void CsdkRelationshipMrg::BlockFriend(const CsdkBaseArgs& args,
                                      CsdkRelationshipDp::BlockFriendDelegate callback) {
    ResolveRole(args.Rold, args.ServerId,
                [self = shared_from_this(), callback](CsdkChatCode code, const std::string& msg,
                                                      const Profile& profile) {
                    if (code != kOk || !profile) {
                        if (callback) callback(code, msg);
                        return;
                    }
                    // The role id comes from the resolved profile, not from args. It is not
                    // posted; Block keeps it for the refresh event, where listeners can use it to
                    // find the entry.
                    self->Block(profile->uid, profile->roleId, callback);
                });
}

void CsdkRelationshipMrg::BlockCsFriend(const CsdkRsRelationShipCorssServerArgs& args,
                                        CsdkRelationshipDp::BlockFriendDelegate callback) {
    // Differs from BlockFriend in the lookup and in what is handed on; the post and the events
    // after it are shared through Block.
    ResolveCrossServer(args.RoleId, args.ServerId,
                       [self = shared_from_this(), callback](
                           CsdkChatCode code, const std::string& msg, const Profile& profile) {
                           if (code != kOk || !profile) {
                               if (callback) callback(code, msg);
                               return;
                           }
                           // On this road the record names no role.
                           self->Block(profile->uid, std::string(), callback);
                       });
}

void CsdkRelationshipMrg::Block(const std::string& distUid, const std::string& roleId,
                                CsdkRelationshipDp::BlockFriendDelegate callback) {
    rs::RSBlockedAddRequest request;
    request.set_distuid(distUid);
    const std::string& url = m_config->httpPbApi().fs_AddBlocked();
    CsdkManagerLog::Request(29, "CsdkRelationshipMrg.DoFSFriendBlock", request, url);
    // The uid and role id are captured by value because the profile they came from may be released
    // before the reply. The lambda uses nothing of the manager and so does not keep it alive.
    m_api->ApiMessageCallAsync<rs::RSBlockedAddResponse, rs::RSBlockedAddRequest>(
        url, std::move(request), {}, "CsdkRelationshipMrg.CsdkChatRsFriendBlockedCall",
        [distUid, roleId, callback](CsdkChatCode code, std::string msg,
                                    std::shared_ptr<rs::RSBlockedAddResponse> resp,
                                    std::shared_ptr<rs::RSBlockedAddRequest>, std::any extra) {
            CsdkManagerLog::Reply(29, "CsdkRelationshipMrg.CsdkChatRsFriendBlockedCall", code, msg,
                                  resp.get(), extra);
            if (code != kOk)
                LogHelper::LogError([&] {
                    return "code: " + ToString(code) + " resp: " + CsdkManagerLog::Text(resp.get());
                });
            // Sent on success alone, since a failed request leaves the block state unchanged. The
            // last two arguments are the uid newly blocked and the uid newly unblocked: blocking
            // u1 sends "u1" and an empty text, and Unblock sends the empty text first and "u1"
            // second.
            if (code == kOk)
                Raise(VCEventKeys::NOTIFY_BLOCK_FRIEND_UID_UPDATE, code, msg, distUid,
                      std::string());
            // This entry is made for the event from the two captured values; its other fields keep
            // their defaults, and the role id is empty after a cross-server block. Listeners
            // should look the user up by uid and not show the entry as it is.
            auto blocked = std::make_shared<CsdkChatUserProfile>();
            blocked->uid = distUid;
            blocked->roleId = roleId;
            // Unlike the uid update above, this event is raised after a failure too, so its
            // listeners have to test the code.
            Raise(VCEventKeys::REFRESH_FRIEND_NOTIFY, code, msg, RelationChangedReason::Blockd,
                  CsdkRelationshipDp::ProfileList{blocked});
            if (callback) callback(code, msg);
        });
}

void CsdkRelationshipMrg::UnBlockFriend(const CsdkBaseArgs& args,
                                        CsdkRelationshipDp::UnBlockFriendDelegate callback) {
    ResolveRole(args.Rold, args.ServerId,
                [self = shared_from_this(), callback](CsdkChatCode code, const std::string& msg,
                                                      const Profile& profile) {
                    if (code != kOk || !profile) {
                        if (callback) callback(code, msg);
                        return;
                    }
                    // The uid is enough, because the events Unblock raises carry no profile, while
                    // Block also takes a role id for its refresh entry.
                    self->Unblock(profile->uid, callback);
                });
}

void CsdkRelationshipMrg::UnBlockCsFriend(const CsdkRsRelationShipCorssServerArgs& args,
                                          CsdkRelationshipDp::UnBlockFriendDelegate callback) {
    // Differs from UnBlockFriend in the lookup alone; both end in the same Unblock.
    ResolveCrossServer(args.RoleId, args.ServerId,
                       [self = shared_from_this(), callback](
                           CsdkChatCode code, const std::string& msg, const Profile& profile) {
                           if (code != kOk || !profile) {
                               if (callback) callback(code, msg);
                               return;
                           }
                           self->Unblock(profile->uid, callback);
                       });
}

void CsdkRelationshipMrg::Unblock(const std::string& distUid,
                                  CsdkRelationshipDp::UnBlockFriendDelegate callback) {
    rs::RSBlockedDeleteRequest request;
    request.set_distuid(distUid);
    const std::string& url = m_config->httpPbApi().fs_DeleteBlocked();
    CsdkManagerLog::Request(30, "CsdkRelationshipMrg.DoFSFriendUnBlock", request, url);
    m_api->ApiMessageCallAsync<rs::RSBlockedDeleteResponse, rs::RSBlockedDeleteRequest>(
        url, std::move(request), {}, "CsdkRelationshipMrg.CsdkChatRsFriendBlockedDeleteCall",
        [distUid, callback](CsdkChatCode code, std::string msg,
                            std::shared_ptr<rs::RSBlockedDeleteResponse> resp,
                            std::shared_ptr<rs::RSBlockedDeleteRequest>, std::any extra) {
            CsdkManagerLog::Reply(30, "DoFSFriendUnBlock.CsdkChatRsFriendBlockedDeleteCall", code,
                                  msg, resp.get(), extra);
            // Here a failure is logged and goes to the callback, but raises no event, whereas
            // Block raises its refresh event in both cases.
            if (code != kOk) {
                LogHelper::LogError(
                    [&] { return "blocked/delete " + CsdkManagerLog::Text(resp.get()); });
            } else {
                Raise(VCEventKeys::NOTIFY_BLOCK_FRIEND_UID_UPDATE, code, msg, std::string(),
                      distUid);
                // A refresh of this shape has no handler on the bus, so it reaches no one.
                engine::Debug::LogWarning(kUnblockWarning);
                Raise(VCEventKeys::REFRESH_FRIEND_NOTIFY, code, msg);
            }
            if (callback) callback(code, msg);
        });
}

void CsdkRelationshipMrg::LoadBlockFriends(CsdkChatFriendArgs& args) {
    FillIdentity(args);
    rs::RSBlockedListRequest request;
    const std::string& url = m_config->httpPbApi().fs_ListBlocked();
    CsdkManagerLog::Request(33, "CsdkRelationshipMrg.LoadBlockFriends", request, url);
    // As in LoadMyFriends, the ticket is taken at the time of the call and returned with the
    // reply; the two loads use separate delegates, so one does not answer for the other.
    m_api->ApiMessageCallAsync<rs::RSBlockedListResponse, rs::RSBlockedListRequest>(
        url, std::move(request), {}, "CsdkRelationshipMrg.CsdkChatBlockFriendsCall",
        [ticket = CsdkRelationshipDp::CaptureFetchBlockFriendsDelegate()](
            CsdkChatCode code, std::string msg, std::shared_ptr<rs::RSBlockedListResponse> resp,
            std::shared_ptr<rs::RSBlockedListRequest>, std::any extra) {
            CsdkManagerLog::Reply(33, "CsdkRelationshipMrg.CsdkChatBlockFriendsCall", code, msg,
                                  resp.get(), extra);
            CsdkRelationshipDp::ProfileList list;
            // A failure leaves the list empty, and the delegate below is still told. Entries made
            // by Blocked carry their state in onlineStatus; the isOnline flag is not set by that
            // mapping.
            if (code == kOk && resp)
                for (const auto& item : resp->list())
                    list.push_back(CsdkProfileMapping::Blocked(item));
            CsdkRelationshipDp::NotifyFetchBlockFriendsDelegate(ticket, code, msg, std::move(list));
        });
}

void CsdkRelationshipMrg::LoadBlockFriendsByCall(CsdkChatFriendArgs& args, BlockedListCall callback,
                                                 std::any) {
    FillIdentity(args);
    // Uses the same endpoint as LoadBlockFriends, but the raw response goes straight to the given
    // callback: no profiles are made, no delegate is notified, and no numbered lines are written
    // here.
    m_api->ApiMessageCallAsync(m_config->httpPbApi().fs_ListBlocked(), rs::RSBlockedListRequest(),
                               {}, "CsdkRelationshipMrg.CsdkChatBlockFriendsCall",
                               std::move(callback));
}

void CsdkRelationshipMrg::FetchUser(CsdkChatFriendArgs& args,
                                    CsdkRelationshipDp::UserSearchDelegate callback) {
    // This has to come before the request is built only if a field it fills is ever sent; at
    // present the request takes other fields of args, and the filled ids stay in the caller's
    // record.
    FillIdentity(args);
    search::SearchUserRequest request;
    request.set_roleid(args.roleId);
    request.set_rolename(args.roleName);
    request.set_gender(args.gender);
    request.set_tag(args.tag);
    request.set_city(args.city);
    request.set_keywords(args.keywords);
    // A number in args becomes a flag in the request: 0 sends false, and 1, 2 or -1 sends true.
    request.set_showassets(args.showAssets != 0);
    request.mutable_page()->set_pageno(args.pageNo);
    request.mutable_page()->set_pagesize(args.pageSize);
    m_api->ApiMessageCallAsync<search::SearchUserResponse, search::SearchUserRequest>(
        m_config->httpPbApi().Search_UserSearch(), std::move(request), {},
        "CsdkRelationshipMrg.CsdkChatFindFriendCall",
        [callback](CsdkChatCode code, std::string msg,
                   std::shared_ptr<search::SearchUserResponse> resp,
                   std::shared_ptr<search::SearchUserRequest>, std::any) {
            CsdkRelationshipDp::ProfileList list;
            if (code == kOk && resp)
                for (const auto& item : resp->list())
                    list.push_back(CsdkProfileMapping::SearchHit(item));
            // The callback gets an empty list both for a failed search and for one without hits,
            // so it must look at the code. It runs directly in the reply, while
            // SearchUserByCondition puts its callback in the queue.
            if (callback) callback(code, msg, list);
        });
}

void CsdkRelationshipMrg::SearchUserByCondition(const CsdkChatSearchUserArg& args,
                                                CsdkRelationshipDp::SearchUserDelegate callback) {
    search::SearchUserByConditionRequest request;
    request.mutable_page()->set_pageno(args.page);
    request.mutable_page()->set_pagesize(args.pageSize);
    for (const auto& condition : args.conditionArgs) {
        // Null conditions are dropped, which widens or changes the search without an error, and a
        // list of nulls posts a request with no condition at all.
        if (!condition) continue;
        *request.add_conditions() = SearchConditionMapper::ToCondition(
            static_cast<int32_t>(condition->field), static_cast<int32_t>(condition->condition),
            condition->value);
    }
    m_api->ApiMessageCallAsync<search::SearchUserByConditionResponse,
                               search::SearchUserByConditionRequest>(
        m_config->httpPbApi().ConditionSearchUser(), std::move(request), {},
        "CsdkRelationshipMrg.FriendRefresh",
        [callback](CsdkChatCode code, std::string msg,
                   std::shared_ptr<search::SearchUserByConditionResponse> resp,
                   std::shared_ptr<search::SearchUserByConditionRequest>, std::any) {
            // Both outcomes are queued, so the callback runs in a later drain, after this reply
            // has returned. The callback, code and text are copied into the queued call because
            // the reply's own variables do not last that long.
            if (code != kOk || !resp) {
                Queue([callback, code, msg] {
                    if (callback) callback(code, msg, {});
                });
                return;
            }
            // The profiles are built here in the reply, and the queued call gets a copy of the
            // list of shared pointers, so the response itself need not be kept.
            CsdkRelationshipDp::ProfileList list;
            list.reserve(static_cast<size_t>(resp->list_size()));
            for (const auto& item : resp->list())
                list.push_back(CsdkProfileMapping::ConditionHit(item));
            // A success always reads the empty text.
            Queue([callback, list] {
                if (callback) callback(kOk, std::string(), list);
            });
        });
}

void CsdkRelationshipMrg::BatchGetUserStatus(
    const CsdkRelationShipBatchGetUserStatusArgs& args,
    CsdkRelationshipDp::BatchGetUserStatusDelegate callback) {
    // An empty request is refused on the calling thread, before a post is made, with an empty
    // result list.
    if (args.List.empty()) {
        if (callback) callback(CsdkChatCode::CODE_FAIL, "args list count = 0", {});
        return;
    }
    v3user::ListUserStatusRequest request;
    for (const auto& key : args.List) {
        // As in FriendBatchDelete, null keys are skipped, so results have to be matched by role
        // and server id and not by position in args.List.
        if (!key) continue;
        auto* userKey = request.add_users();
        userKey->set_roleid(key->roleId);
        userKey->set_serverid(key->serverId);
    }
    m_api->ApiMessageCallAsyncV3<v3user::ListUserStatusResponse, v3user::ListUserStatusRequest>(
        m_config->httpPbApiV3().BatchGetUserStatus(), std::move(request), {},
        "CsdkRelationshipMrg.CsdkChatRsFriendBlockedDeleteCall",
        [callback](CsdkChatCode code, std::string msg,
                   std::shared_ptr<v3user::ListUserStatusResponse> resp,
                   std::shared_ptr<v3user::ListUserStatusRequest>, std::any) {
            if (!callback) return;
            if (code != kOk || !resp) return callback(code, msg, {});
            std::vector<std::shared_ptr<CsdkRelationShipUserStatusData>> list;
            for (const auto& item : resp->list()) {
                auto data = std::make_shared<CsdkRelationShipUserStatusData>();
                // This is the result for one user; the envelope's success does not cover it. The
                // number is cast without a check against the enum's constants.
                data->code = static_cast<CsdkChatCode>(item.code());
                data->msg = item.message();
                data->roleId = item.userkey().roleid();
                data->serverId = item.userkey().serverid();
                // If an entry comes without a status, the reads below give the defaults of an
                // empty message, so look at data->code before taking a user to be offline.
                data->isOnline = item.status().isonline();
                data->lastOnlineTime = item.status().lastonlinetime();
                for (const auto& [key, value] : item.status().extra()) data->extra[key] = value;
                list.push_back(std::move(data));
            }
            // Reached when the envelope succeeded, even if single entries failed; the list holds
            // one element for each entry of the response, in the same order.
            callback(kOk, msg, list);
        });
}

void CsdkRelationshipMrg::ONQueryProfileByUid(const CsdkChatQueryProArgs& args) {
    user::UserFindRequest request;
    request.set_uid(args.uid);
    // Asks the service directly by uid, without the role cache that DoQueryUidByRoleId consults
    // first, and does not store the answer there.
    m_api->ApiMessageCallAsync<user::UserFindResponse, user::UserFindRequest>(
        m_config->httpPbApi().User_FindUserById(), std::move(request), {},
        "CsdkRelationshipMrg.CsdkChatQueryProfileCall",
        [](CsdkChatCode code, std::string msg, std::shared_ptr<user::UserFindResponse> resp,
           std::shared_ptr<user::UserFindRequest>, std::any) {
            // Capturing resp shares ownership of the message, which keeps it alive until the
            // queued call has copied its fields on the main thread.
            Queue([code, msg, resp] {
                // Handlers of this slot must accept a null record; it is what they get when the
                // lookup fails.
                if (code != kOk || !resp)
                    return CsdkFriendDelegateProxy::ONQueryProfileByUid.Invoke(code, msg, nullptr);
                const auto& found = resp->user();
                // The slot takes a CsdkChatFriend, not a profile, so CsdkProfileMapping does not
                // serve here and the fields are copied by hand. A field added to that mapping does
                // not appear in this record until it is copied here as well.
                auto record = std::make_shared<CsdkChatFriend>();
                record->uid = found.base().uid();
                record->productId = found.base().productid();
                record->serverId = found.base().serverid();
                record->roleId = found.base().roleid();
                record->roleName = found.base().rolename();
                record->avatarUrl = found.base().avatarurl();
                record->gender = found.base().gender();
                record->isFriend = found.relationship().isfriend();
                record->blocked = found.relationship().blocked();
                record->isOnline = found.isonline();
                CsdkFriendDelegateProxy::ONQueryProfileByUid.Invoke(code, msg, record);
            });
        });
}

}  // namespace vorn::chat
