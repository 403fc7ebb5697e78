/*
 * Carries group and room operations over two channels: HTTP requests through the API layer, and
 * numbered socket commands for entering, leaving and membership. HTTP replies go to the caller's
 * typed callback or, for calls that take none, to group delegates or on to the socket after
 * conversion by ListForm or FindForm. Apart from IntoMyGroups, socket commands draw their numbers
 * from atomic counters, so concurrent callers of one counter get different numbers. Room joins
 * also stay in a lock-guarded set from RoomInto until OnRoomIntoBack confirms them, and
 * OnRetryRoomInto sends the remaining ones again.
 */
#include "chat/connection/managers/CsdkChatGroupMrg.h"

#include "chat/connection/config/CsdkChatConnInitConfig.h"
#include "chat/connection/managers/CsdkChatConnAuthMrg.h"
#include "chat/connection/managers/CsdkManagerLog.h"
#include "chat/connection/managers/CsdkSocketOps.h"
#include "chat/foundation/logging/LogHelper.h"
#include "chat/foundation/slots/CsdkGroupDelegateProxy.h"
#include "client/v2/dto/user/user_dto.pb.h"
#include "runtime/threading/VSLoom.h"

namespace vorn::chat {
namespace {

namespace group = zezedu::client::v2::dto::group;
namespace user = zezedu::client::v2::dto::user;
namespace v3msg = zezedu::client::v3beta::dto::message;
using GroupList = CsdkGroupDp::GroupList;

// Makes one record per list item, in reply order. An item whose group is unset still gives a
// record, with empty fields, because a protobuf getter then returns the default message; the
// result is therefore as long as the reply's list.
GroupList ListFormOf(const user::UserGroupListResponse& resp) {
    GroupList list;
    for (const auto& item : resp.list()) list.push_back(CsdkChatGroupMrg::ListForm(item.group()));
    return list;
}

}  // namespace

// The socket may be null: every send checks it first. The configuration, the API layer and the
// sign-in manager are dereferenced without a check, so they must be set.
CsdkChatGroupMrg::CsdkChatGroupMrg(std::string productId,
                                   std::shared_ptr<CsdkChatConnInitConfig> config,
                                   std::shared_ptr<CsdkChatConnApiUtil> api,
                                   std::shared_ptr<CsdkChatConnAuthMrg> auth,
                                   std::shared_ptr<CsdkSocketOps> socket)
    : m_productId(std::move(productId)),
      m_config(std::move(config)),
      m_api(std::move(api)),
      m_auth(std::move(auth)),
      m_socket(std::move(socket)) {}

// The form used for group lists. It differs from FindForm in two ways: the group id is written to
// both id and groupId, and the extra entries are copied.
std::shared_ptr<CsdkChatGroup> CsdkChatGroupMrg::ListForm(const Group& source) {
    auto record = std::make_shared<CsdkChatGroup>();
    record->id = source.groupid();
    record->groupId = source.groupid();
    record->creator = source.creator();
    record->type = source.type();
    record->title = source.title();
    record->iconUrl = source.iconurl();
    record->owner = source.owner();
    record->customId = source.customid();
    record->maxNum = source.maxnum();
    record->floatNum = source.floatnum();
    record->createTime = source.createtime();
    record->productId = source.productid();
    record->serverId = source.serverid();
    // Made an object before the loop, so a group without extra entries ends up with an empty
    // object and not with whatever the field holds by default.
    record->extra = CsdkObject::object();
    for (const auto& [key, value] : source.extra()) record->extra[key] = value;
    return record;
}

// The form used for a single lookup. It leaves id and extra at their defaults, so code that takes
// records from both forms should identify a group by groupId, the field both of them fill.
std::shared_ptr<CsdkChatGroup> CsdkChatGroupMrg::FindForm(const Group& source) {
    auto record = std::make_shared<CsdkChatGroup>();
    record->groupId = source.groupid();
    record->productId = source.productid();
    record->serverId = source.serverid();
    record->creator = source.creator();
    record->owner = source.owner();
    record->createTime = source.createtime();
    record->type = source.type();
    record->title = source.title();
    record->maxNum = source.maxnum();
    record->floatNum = source.floatnum();
    record->customId = source.customid();
    record->iconUrl = source.iconurl();
    return record;
}

// Writes the signed-in product and server ids back into the caller's arg before the call goes out,
// overwriting what was there. Only the group id travels in the request itself. The arg is not
// needed once this method returns, since the callback does not refer to it.
void CsdkChatGroupMrg::Find(CsdkChatGroupFindReq& arg, std::string mark, FindCall callback,
                            std::any extra) {
    arg.productId = m_auth->ProductId();
    arg.serverId = m_auth->ServerId();
    group::GroupFindRequest request;
    request.set_groupid(arg.groupId);
    m_api->ApiMessageCallAsync(m_config->httpPbApi().ChatRoom_FindGroupById(), std::move(request),
                               std::move(extra), std::move(mark), std::move(callback));
}

void CsdkChatGroupMrg::Create(const CsdkChatGroupCreateReq& arg, std::string mark,
                              CreateCall callback, CsdkChatRoomDp::ChartRoomCreate onCreate,
                              std::any extra) {
    group::GroupCreateRequest request;
    request.set_grouptype(arg.groupType);
    request.set_customid(arg.customId);
    request.set_title(arg.title);
    request.set_iconurl("");
    const std::string& url = m_config->httpPbApi().ChatRoom_CreateGroup();
    CsdkManagerLog::Request(38, "CsdkChatGroupMrg.Create", request, url);
    // The chat room variant takes a join handler and a create handler, in that order. A plain
    // creation has no join to report, so an empty handler fills the first place.
    m_api->ApiMessageCallAsyncChatRoom(url, std::move(request), std::move(extra), std::move(mark),
                                       std::move(callback), CsdkChatRoomDp::ChartRoomJoin(),
                                       std::move(onCreate));
}

// Takes both handlers, unlike Create, so the caller can supply one for a join and one for a
// creation.
void CsdkChatGroupMrg::Join(const CsdkChatGroupJoinReq& arg, std::string mark, JoinCall callback,
                            CsdkChatRoomDp::ChartRoomJoin onJoin,
                            CsdkChatRoomDp::ChartRoomCreate onCreate, std::any extra) {
    group::GroupJoinRequest request;
    request.set_grouptype(arg.groupType);
    request.set_customid(arg.customId);
    request.set_iconurl("");
    // An empty title leaves the field unset, whereas Create sets the title in every case.
    if (!arg.title.empty()) request.set_title(arg.title);
    const std::string& url = m_config->httpPbApi().ChatRoom_JoinGroup();
    CsdkManagerLog::Request(39, "CsdkChatGroupMrg.Join", request, url);
    m_api->ApiMessageCallAsyncChatRoom(url, std::move(request), std::move(extra), std::move(mark),
                                       std::move(callback), std::move(onJoin), std::move(onCreate));
}

void CsdkChatGroupMrg::Quit(const CsdkChatGroupQuitReq& arg, std::string mark, QuitCall callback,
                            std::any extra) {
    group::GroupQuitRequest request;
    request.set_groupid(arg.groupId);
    const std::string& url = m_config->httpPbApi().ChatRoom_QuitGroup();
    CsdkManagerLog::Request(40, "CsdkChatGroupMrg.Quit", request, url);
    m_api->ApiMessageCallAsync(url, std::move(request), std::move(extra), std::move(mark),
                               std::move(callback));
}

void CsdkChatGroupMrg::ChatRoomMembers(CsdkChatRoomMemberReq& req, MembersCall callback,
                                       std::any extra) {
    req.productId = m_auth->ProductId();
    // A server id given by the caller is kept and the signed-in one only fills a gap; the product
    // id above is overwritten every time. Both end up in req and in the log line, while the
    // request carries just the page and the group id.
    if (req.serverId.empty()) req.serverId = m_auth->ServerId();
    group::GroupUserListRequest request;
    request.mutable_page()->set_pageno(static_cast<int32_t>(req.pageNo));
    request.mutable_page()->set_pagesize(static_cast<int32_t>(req.pageSize));
    request.set_groupid(req.groupId);
    const std::string& url = m_config->httpPbApi().ChatRoom_PaginateQueryGroupUser();
    LogHelper::LogTrack([&] {
        return "[37]++++++ CsdkChatGroupMrg.ChatRoomMembers=> arg:productId:" + req.productId +
               " | serverId:" + req.serverId + " | groupId:" + req.groupId +
               " | pageNo:" + std::to_string(req.pageNo) +
               " | pageSize:" + std::to_string(req.pageSize) + " |uri:" + url;
    });
    m_api->ApiMessageCallAsync(url, std::move(request), std::move(extra),
                               "CsdkChatGroupMrg.ChatRoomMembers", std::move(callback));
}

// Title and icon URL are copied as they are, empty or not. A caller that wants to change one of
// them should therefore also fill in the other with its current value.
void CsdkChatGroupMrg::GroupUpdateProfile(const CsdkChatGroupUpdateReq& args,
                                          const CsdkChatConversation*, UpdateCall callback,
                                          std::any extra) {
    group::GroupUpdateRequest request;
    request.set_groupid(args.groupId);
    request.set_title(args.title);
    request.set_iconurl(args.iconUrl);
    const std::string& url = m_config->httpPbApi().ChatRoom_UpdateGroup();
    CsdkManagerLog::Request(36, "CsdkChatGroupMrg.GroupUpdateProfile", request, url);
    m_api->ApiMessageCallAsync(url, std::move(request), std::move(extra),
                               "CsdkChatGroupMrg.GroupUpdateProfile", std::move(callback));
}

void CsdkChatGroupMrg::GroupUpdateData(const CsdkChatGroupDataReq& req, DataCall callback,
                                       std::any extra) {
    group::GroupDataRequest request;
    request.set_groupid(req.groupId);
    const std::string& url = m_config->httpPbApi().ChatRoom_GroupData();
    CsdkManagerLog::Request(48, "CsdkChatGroupMrg.GroupUpdateData", request, url);
    m_api->ApiMessageCallAsync(url, std::move(request), std::move(extra),
                               "CsdkChatGroupMrg.GroupUpdateData", std::move(callback));
}

void CsdkChatGroupMrg::GroupDismiss(const CsdkChatRoomDismissArg& req, DismissCall callback) {
    group::GroupDismissRequest request;
    request.set_groupid(req.groupID);
    m_api->ApiMessageCallAsync(m_config->httpPbApi().ChatRoom_DismissGroup(), std::move(request),
                               {}, "CsdkChatGroupMrg.GroupDismiss", std::move(callback));
}

// Builds a v3 session key from the conversation. What the target id means depends on the type: the
// other user's role id for a single chat, the conversation's own target id for the rest.
void CsdkChatGroupMrg::SetConvatsationTop(const CsdkChatConversation& conversation, int32_t status,
                                          SortCall callback) {
    v3msg::SessionSortRequest request;
    // The status is cast without a range check, so the caller has to pass a number that the v3
    // enum defines.
    request.set_status(static_cast<v3msg::SessionSortRequest::Status>(status));
    auto* key = request.mutable_sessionkey();
    key->set_serverid(conversation.ServerID());
    const int32_t type = CsdkChatConversationTypeUtil::Encode(conversation.Type());
    if (conversation.Type() == CsdkChatConversationType::Single) {
        auto profile = conversation.UserProfile();
        // A single chat without a loaded profile sends an empty target id; the request still goes
        // out, and the outcome is left to the reply.
        key->set_targetid(profile ? profile->roleId : std::string());
    } else {
        key->set_targetid(conversation.TargetID());
    }
    // The encoded type is reinterpreted by number, so the values Encode returns and those of the
    // v3 SessionType must stay in step.
    key->set_sessiontype(
        static_cast<zezedu::client::v3beta::dto::message::model::SessionType>(type));
    m_api->ApiMessageCallAsyncV3(m_config->httpPbApiV3().MessageSessionSort(), std::move(request),
                                 {}, "", std::move(callback));
}

// The same lookup as Find, but the answer goes to the ONGroupFind delegate instead of a callback.
// The args get the signed-in product and server ids.
void CsdkChatGroupMrg::GroupFind(CsdkChatGroupsArgs& args) {
    args.productId = m_auth->ProductId();
    args.serverId = m_auth->ServerId();
    group::GroupFindRequest request;
    request.set_groupid(args.groupId);
    const std::string& url = m_config->httpPbApi().ChatRoom_FindGroupById();
    CsdkManagerLog::Request(35, "CsdkChatGroupMrg.GroupFind", request, url);
    m_api->ApiMessageCallAsync<group::GroupFindResponse, group::GroupFindRequest>(
        url, std::move(request), {}, "CsdkChatGroupMrg.GroupFind",
        [](CsdkChatCode code, std::string msg, std::shared_ptr<group::GroupFindResponse> resp,
           std::shared_ptr<group::GroupFindRequest>, std::any extra) {
            CsdkManagerLog::Reply(35, "CsdkChatGroupMrg.CsdkChatGroupFindCall", code, msg,
                                  resp.get(), extra);
            // Stays null on a failure or a missing body, and the delegate is invoked all the same.
            // Listeners must test the pointer as well as the code.
            std::shared_ptr<CsdkChatGroup> found;
            if (code == CsdkChatCode::CODE_SUCCEED && resp) found = FindForm(resp->group());
            // Captured by value because the queued task can run after this callback has returned
            // and its parameters are gone.
            runtime::VSLoom::QueueOnMainThread([code, msg, found] {
                CsdkGroupDelegateProxy::ONGroupFind.Invoke(code, msg, found);
            });
        });
}

void CsdkChatGroupMrg::LoadMyGroups(const CsdkChatGroupsArgs&) {
    m_api->ApiMessageCallAsync<user::UserGroupListResponse, user::UserGroupListRequest>(
        m_config->httpPbApi().Group_GroupList(), user::UserGroupListRequest(), {},
        "CsdkChatGroupMrg.LoadMyGroups",
        [request = CsdkGroupDp::CaptureFetchMyGroupsDelegate()](
            CsdkChatCode code, std::string msg, std::shared_ptr<user::UserGroupListResponse> resp,
            std::shared_ptr<user::UserGroupListRequest>, std::any) {
            // A failure is notified too, with an empty list, so the captured request gets its
            // answer on both paths.
            if (code != CsdkChatCode::CODE_SUCCEED || !resp)
                return CsdkGroupDp::NotifyFetchMyGroupsDelegate(request, code, msg, {});
            CsdkGroupDp::NotifyFetchMyGroupsDelegate(request, code, msg, ListFormOf(*resp));
        });
}

void CsdkChatGroupMrg::CheckRoleInGroup(const CsdkGroupCheckRoleInArgs&) {
    m_api->ApiMessageCallAsync<user::UserGroupListResponse, user::UserGroupListRequest>(
        m_config->httpPbApi().Group_GroupList(), user::UserGroupListRequest(), {},
        "CsdkChatGroupMrg.CheckRoleInGroup",
        [](CsdkChatCode code, std::string msg, std::shared_ptr<user::UserGroupListResponse> resp,
           std::shared_ptr<user::UserGroupListRequest>, std::any) {
            GroupList groups;
            if (code == CsdkChatCode::CODE_SUCCEED && resp) groups = ListFormOf(*resp);
            // True when the reply holds at least one group: two groups give true and two records.
            // A failed call also gives false with an empty list, so a listener has to read the
            // code to tell a failure from a role without groups.
            const bool isIn = !groups.empty();
            runtime::VSLoom::QueueOnMainThread([code, msg, isIn, groups] {
                CsdkGroupDelegateProxy::ONCheckRoleInCall.Invoke(code, msg, isIn, groups);
            });
        });
}

// Fetches the user's groups and enters each one over the socket. The callback holds a shared
// pointer to this manager, which keeps it alive until the reply; the manager must therefore be
// owned by a shared_ptr when this is called.
void CsdkChatGroupMrg::IntoMyGroups() {
    m_api->ApiMessageCallAsync<user::UserGroupListResponse, user::UserGroupListRequest>(
        m_config->httpPbApi().Group_GroupList(), user::UserGroupListRequest(), {},
        "CsdkChatGroupMrg.IntoMyGroups",
        [self = shared_from_this()](CsdkChatCode code, std::string msg,
                                    std::shared_ptr<user::UserGroupListResponse> resp,
                                    std::shared_ptr<user::UserGroupListRequest>, std::any) {
            if (code != CsdkChatCode::CODE_SUCCEED || !resp) {
                LogHelper::LogError([&] { return "code: " + ToString(code) + ", msg: " + msg; });
                return;
            }
            // Numbered apart from the enter counter, from 1000; records without a custom id
            // take no number.
            int32_t seq = kMyGroupsFirstSeq;
            // With three groups of which the second has no custom id, the first is entered as 1000
            // and the third as 1001. Numbering restarts with every call because seq is local.
            for (const auto& record : ListFormOf(*resp)) {
                if (record->customId.empty()) continue;
                if (self->m_socket)
                    self->m_socket->IntoGroup(seq, record->customId, record->type, record->title);
                ++seq;
            }
        });
}

void CsdkChatGroupMrg::GroupIntoById(const std::string& customId, const std::string& groupType,
                                     const std::string& groupName) {
    // fetch_add returns the old value, so the added 1 makes this the count after the increment: a
    // counter at 5 sends 6. The number is used up even when there is no socket.
    const int32_t seq = m_cntInto.fetch_add(1) + 1;
    if (m_socket) m_socket->IntoGroup(seq, customId, groupType, groupName);
}

// A null list does nothing. Each entry takes its own number, and calls from other threads may take
// numbers in between.
void CsdkChatGroupMrg::GroupInto(const std::vector<CsdkGroupIntoReq>* list) {
    if (!list) return;
    for (const auto& entry : *list) GroupIntoById(entry.CustomId, entry.GroupType, entry.GroupName);
}

void CsdkChatGroupMrg::GroupOutById(const std::string& customId, const std::string& groupType) {
    // Sends the value before the increment, unlike GroupIntoById. The counter is shared with
    // GroupAddMember and GroupRemoveMember, so no two of these commands get the same number: from
    // 5, a leave, an add and a removal take 5, 6 and 7.
    const int32_t seq = m_cntOut.fetch_add(1);
    if (m_socket) m_socket->OutGroup(seq, customId, groupType);
}

void CsdkChatGroupMrg::GroupOut(const std::vector<CsdkGroupOutReq>* list) {
    if (!list) return;
    for (const auto& entry : *list) GroupOutById(entry.CustomId, entry.GroupType);
}

void CsdkChatGroupMrg::GroupAddMember(const CsdkChatGroupRevMArgs& args) {
    const int32_t seq = m_cntOut.fetch_add(1);
    if (m_socket) m_socket->AddGroupMember(seq, args.groupId, args.groupType, args.uids);
}

// Removes the single user in toUid, while GroupAddMember sends the whole uids list and the group
// type from the same argument type.
void CsdkChatGroupMrg::GroupRemoveMember(const CsdkChatGroupRevMArgs& args) {
    const int32_t seq = m_cntOut.fetch_add(1);
    if (m_socket) m_socket->RemoveGroupMember(seq, args.groupId, args.toUid);
}

void CsdkChatGroupMrg::RoomInto(const std::string& roomId) {
    // Rejected before the set is touched, so an empty id never becomes pending and is never
    // retried.
    if (roomId.empty()) {
        LogHelper::LogError([] { return std::string("want into room id is null or empty"); });
        return;
    }
    {
        // Every room waits for its own confirmation, so a retry joins each one again.
        MutexLock lock(m_mutex);
        // Recorded before the send, so a quick confirmation finds the entry to erase, and a room
        // requested without a socket still waits for a retry. Joining the same room twice leaves
        // one entry but sends two numbered joins. The lock is released before the socket is
        // called.
        m_roomIntoList.insert(roomId);
    }
    const int32_t seq = m_roomInto.fetch_add(1);
    if (m_socket) m_socket->RoomJoin(seq, roomId);
}

// Quits have a counter of their own, so a join and a quit may carry the same number.
void CsdkChatGroupMrg::RoomQuit(const std::string& roomId) {
    const int32_t seq = m_roomQuit.fetch_add(1);
    if (m_socket) m_socket->RoomQuit(seq, roomId);
}

void CsdkChatGroupMrg::OnRoomIntoBack(CsdkChatCode code, const std::string& roomId,
                                      const std::string& msg) {
    // A failed join leaves the room in the set, which is what makes the next retry send it again.
    if (code != CsdkChatCode::CODE_SUCCEED) {
        LogHelper::LogError(
            [&] { return "code: " + ToString(code) + " roomId: " + roomId + ", msg " + msg; });
        return;
    }
    MutexLock lock(m_mutex);
    // Erasing an id that is not in the set does nothing, so a repeated confirmation is harmless.
    m_roomIntoList.erase(roomId);
}

void CsdkChatGroupMrg::OnRetryRoomInto() {
    // Loops over a copy, because RoomInto takes the same lock and inserts into the set. Holding
    // the lock across this loop would block on itself. Each retry gets a new number and the insert
    // changes nothing, as the room is already there. With rooms A and B pending and A confirmed,
    // only B is sent.
    for (const auto& roomId : PendingRoomJoins()) {
        LogHelper::Log([&] { return "retry groupId: " + roomId; });
        RoomInto(roomId);
    }
}

// Hands the notice on directly in the calling thread, without the queueing that GroupFind does,
// and passes failures on as well.
void CsdkChatGroupMrg::IntoGroupSystemNotify(CsdkChatCode code,
                                             std::shared_ptr<CsdkIntoGroupInfo> notify,
                                             const std::string& msg) {
    CsdkGroupDp::NotifyGroupIntoSystemNotifyHandler(code, msg, std::move(notify));
}

// Returns a copy made under the lock, so the caller can walk it while joins and confirmations go
// on. The set is sorted, so retries follow the order of the ids, not the order of joining.
std::set<std::string> CsdkChatGroupMrg::PendingRoomJoins() const {
    MutexLock lock(m_mutex);
    return m_roomIntoList;
}

}  // namespace vorn::chat
