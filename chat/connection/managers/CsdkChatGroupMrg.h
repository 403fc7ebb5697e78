#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chat/connection/api/CsdkChatConnApiUtil.h"
#include "chat/foundation/entities/CsdkChatConversation.h"
#include "chat/foundation/entities/CsdkChatGroupBaseReq.h"
#include "chat/foundation/entities/CsdkChatGroupResp.h"
#include "chat/foundation/entities/CsdkChatRoomBaseArg.h"
#include "chat/foundation/slots/CsdkChatRoomDp.h"
#include "chat/foundation/slots/CsdkGroupDp.h"
#include "client/v2/dto/group/group_dto.pb.h"
#include "client/v3beta/dto/message/session_dto.pb.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

class CsdkChatConnInitConfig;
class CsdkChatConnAuthMrg;
class CsdkSocketOps;

// The service client's access to groups and chat rooms. Over HTTP it finds, creates, joins,
// quits, updates, counts, pages and dismisses groups, lists the signed-in user's groups and
// pins conversations; over the realtime connection it enters and leaves groups and rooms and
// adds or removes members, numbering each family of socket requests from a counter of its own,
// and keeps the chat rooms whose join is not yet confirmed so that every one of them can be
// joined again.
//
// HTTP answers come on the main thread (the find and role-check slots one drain later); any
// thread may call. The counters are atomic; the unconfirmed rooms sit behind the manager's lock.
class CsdkChatGroupMrg : public std::enable_shared_from_this<CsdkChatGroupMrg> {
public:
    using Group = zezedu::client::v2::dto::group::model::Group;
    using FindCall = OnHttpObjResp<zezedu::client::v2::dto::group::GroupFindResponse,
                                   zezedu::client::v2::dto::group::GroupFindRequest>;
    using CreateCall = OnHttpObjRespChatRoom<zezedu::client::v2::dto::group::GroupCreateResponse,
                                             zezedu::client::v2::dto::group::GroupCreateRequest>;
    using JoinCall = OnHttpObjRespChatRoom<zezedu::client::v2::dto::group::GroupJoinResponse,
                                           zezedu::client::v2::dto::group::GroupJoinRequest>;
    using QuitCall = OnHttpObjResp<zezedu::client::v2::dto::group::GroupQuitResponse,
                                   zezedu::client::v2::dto::group::GroupQuitRequest>;
    using MembersCall = OnHttpObjResp<zezedu::client::v2::dto::group::GroupUserListResponse,
                                      zezedu::client::v2::dto::group::GroupUserListRequest>;
    using UpdateCall = OnHttpObjResp<zezedu::client::v2::dto::group::GroupUpdateResponse,
                                     zezedu::client::v2::dto::group::GroupUpdateRequest>;
    using DataCall = OnHttpObjResp<zezedu::client::v2::dto::group::GroupDataResponse,
                                   zezedu::client::v2::dto::group::GroupDataRequest>;
    using DismissCall = OnHttpObjResp<zezedu::client::v2::dto::group::GroupDismissResponse,
                                      zezedu::client::v2::dto::group::GroupDismissRequest>;
    using SortCall = OnHttpObjResp<zezedu::client::v3beta::dto::message::SessionSortResponse,
                                   zezedu::client::v3beta::dto::message::SessionSortRequest>;

    // The first sequence number of the socket enters that IntoMyGroups sends.
    static constexpr int32_t kMyGroupsFirstSeq = 1000;

    CsdkChatGroupMrg(std::string productId, std::shared_ptr<CsdkChatConnInitConfig> config,
                     std::shared_ptr<CsdkChatConnApiUtil> api,
                     std::shared_ptr<CsdkChatConnAuthMrg> auth,
                     std::shared_ptr<CsdkSocketOps> socket);

    // The signed-in product and server go into arg first.
    void Find(CsdkChatGroupFindReq& arg, std::string mark, FindCall callback, std::any extra = {});
    void Create(const CsdkChatGroupCreateReq& arg, std::string mark, CreateCall callback,
                CsdkChatRoomDp::ChartRoomCreate onCreate, std::any extra = {});
    void Join(const CsdkChatGroupJoinReq& arg, std::string mark, JoinCall callback,
              CsdkChatRoomDp::ChartRoomJoin onJoin, CsdkChatRoomDp::ChartRoomCreate onCreate,
              std::any extra = {});
    void Quit(const CsdkChatGroupQuitReq& arg, std::string mark, QuitCall callback,
              std::any extra = {});
    // The signed-in product goes into req, and its server when req has none.
    void ChatRoomMembers(CsdkChatRoomMemberReq& req, MembersCall callback, std::any extra = {});
    void GroupUpdateProfile(const CsdkChatGroupUpdateReq& args,
                            const CsdkChatConversation* conversation, UpdateCall callback,
                            std::any extra = {});
    void GroupUpdateData(const CsdkChatGroupDataReq& req, DataCall callback, std::any extra = {});
    void GroupDismiss(const CsdkChatRoomDismissArg& req, DismissCall callback);
    // Pins (1) or unpins (0) a conversation: a single one by the peer's role id, every other
    // by its target id.
    void SetConvatsationTop(const CsdkChatConversation& conversation, int32_t status,
                            SortCall callback);
    // The found group to CsdkGroupDelegateProxy::ONGroupFind on the main thread.
    void GroupFind(CsdkChatGroupsArgs& args);
    // The user's groups to the my-groups slot.
    void LoadMyGroups(const CsdkChatGroupsArgs& args);
    // Whether the user is in any group, to CsdkGroupDelegateProxy::ONCheckRoleInCall.
    void CheckRoleInGroup(const CsdkGroupCheckRoleInArgs& args);
    // Enters every listed group that has a custom id over the socket.
    void IntoMyGroups();

    // Socket requests; dropped by the realtime side while its login has not passed, the
    // counters advanced all the same.
    void GroupIntoById(const std::string& customId, const std::string& groupType,
                       const std::string& groupName);
    void GroupInto(const std::vector<CsdkGroupIntoReq>* list);
    void GroupOutById(const std::string& customId, const std::string& groupType);
    void GroupOut(const std::vector<CsdkGroupOutReq>* list);
    void GroupAddMember(const CsdkChatGroupRevMArgs& args);
    void GroupRemoveMember(const CsdkChatGroupRevMArgs& args);
    // Joins a chat room and keeps it until a successful join reply for it.
    void RoomInto(const std::string& roomId);
    void RoomQuit(const std::string& roomId);
    // A join reply: 2000 confirms that room; any other code is logged and the room stays.
    void OnRoomIntoBack(CsdkChatCode code, const std::string& roomId, const std::string& msg);
    // Joins every unconfirmed room again.
    void OnRetryRoomInto();
    void IntoGroupSystemNotify(CsdkChatCode code, std::shared_ptr<CsdkIntoGroupInfo> notify,
                               const std::string& msg);
    // The rooms whose join is not confirmed yet, by id.
    std::set<std::string> PendingRoomJoins() const;

    // The group records of a reply: the user's list, and a found group.
    static std::shared_ptr<CsdkChatGroup> ListForm(const Group& group);
    static std::shared_ptr<CsdkChatGroup> FindForm(const Group& group);

private:
    const std::string m_productId;
    const std::shared_ptr<CsdkChatConnInitConfig> m_config;
    const std::shared_ptr<CsdkChatConnApiUtil> m_api;
    const std::shared_ptr<CsdkChatConnAuthMrg> m_auth;
    const std::shared_ptr<CsdkSocketOps> m_socket;

    // Each hands out its number and advances in one step: group enters start at 1 (the value
    // after adding one), the other families at 0.
    std::atomic<int32_t> m_cntInto{0};
    // Shared by group leaves and member adds and removes.
    std::atomic<int32_t> m_cntOut{0};
    std::atomic<int32_t> m_roomInto{0};
    std::atomic<int32_t> m_roomQuit{0};

    mutable Mutex m_mutex;
    std::set<std::string> m_roomIntoList GUARDED_BY(m_mutex);
};

}  // namespace vorn::chat
