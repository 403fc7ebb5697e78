#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "chat/data/parts/ICsdkDataChatRoom.h"
#include "chat/data/parts/ICsdkDataContext.h"
#include "chat/foundation/entities/CsdkChatGroupResp.h"

namespace vorn::chat {

// The data layer's chat-room service: creates, joins and quits rooms through the group manager,
// keeps the conversation store in step, tells the game through the chat-room slots, enters and
// leaves rooms on the realtime connection, and puts failed attempts into the hub's retry list
// (replayed every 5 s with no game callback). Each game call answers its callback exactly once:
// with the outcome, or with the first failure when the attempt goes to the retry list; later
// outcomes reach the change watchers only. Also pages members, reads member numbers, dismisses
// rooms, pins conversations and lists the rooms.
//
// A reply holds the service until it is handled, so that a caller hears its answer also when
// the hub (the service's other owner) was disposed meanwhile: the reply's own code, or -99 when
// a room it brought can no longer be stored.
//
// Threads: argument checks on the caller's thread, replies where the HTTP client delivers them.
// No state of its own: the store, the retry list and the group manager lock themselves.
class CsdkDataChatRoom final : public ICsdkDataChatRoom,
                               public std::enable_shared_from_this<CsdkDataChatRoom> {
public:
    using GroupRecord = std::shared_ptr<CsdkChatGroupResp>;
    using CreateResponse = zezedu::client::v2::dto::group::GroupCreateResponse;
    using CreateRequest = zezedu::client::v2::dto::group::GroupCreateRequest;
    using JoinResponse = zezedu::client::v2::dto::group::GroupJoinResponse;
    using JoinRequest = zezedu::client::v2::dto::group::GroupJoinRequest;
    using QuitResponse = zezedu::client::v2::dto::group::GroupQuitResponse;
    using QuitRequest = zezedu::client::v2::dto::group::GroupQuitRequest;

    explicit CsdkDataChatRoom(std::weak_ptr<ICsdkDataContext> hub);

    // --- the game's operations --------------------------------------------------------
    void CreatList(const CsdkChatRoomCreatArg* args, CsdkChatRoomDp::ChartRoomCreate callback);
    void JoinList(const CsdkChatRoomJoinArg* args, CsdkChatRoomDp::ChartRoomJoin callback);
    void QuitList(const CsdkChatRoomQuitArg* args, CsdkChatRoomDp::ChartRoomQuit callback);
    void GroupMemberNumber(const CsdkChatRoomMemberNumberArg& args,
                           CsdkChatRoomDp::ChatRoomDataCallBack callback);
    void DismissGroup(const CsdkChatRoomDismissArg& args,
                      CsdkChatRoomDp::ChatRoomDismissCallBack callback);
    void ChatRoomMember(const CsdkChatRoomMemberArgs& args,
                        CsdkChatRoomDp::ChatRoomMember callback);
    // The store's chat-room conversations (cached records); none before the store exists.
    std::vector<std::shared_ptr<CsdkChatConversation>> AllChatRoomConversation() const;
    // The rooms of the chat-room conversations, in the store's order.
    std::vector<std::shared_ptr<CsdkChatRoomStruct>> AllChatRoom() const;

    // --- posting (a null callback: a replay) ---------------------------------------------
    void TryGroupCreate(const CsdkChatRoomCreatArg& args) override;
    void TryGroupJoin(const CsdkChatRoomJoinArg& args) override;
    void TryGroupQuit(const CsdkChatRoomQuitArg& args) override;
    void TryGroupCreate(const CsdkChatRoomCreatArg& args, CsdkChatRoomDp::ChartRoomCreate callback);
    void TryGroupJoin(const CsdkChatRoomJoinArg& args, CsdkChatRoomDp::ChartRoomJoin callback);
    void TryGroupQuit(const CsdkChatRoomQuitArg& args, CsdkChatRoomDp::ChartRoomQuit callback);
    void Join(const CsdkChatRoomJoinArg& args, JoinReply reply,
              CsdkChatRoomDp::ChartRoomJoin onJoin, CsdkChatRoomDp::ChartRoomCreate onCreate,
              std::any extra) override;
    void QuitRoomStruct(const CsdkChatRoomStruct& room, QuitReply reply, std::any extra) override;
    void SetConversationTop(std::shared_ptr<CsdkChatConversation> conversation, int32_t status,
                            CsdkRecentConversationDp::CsdkSetTopCallback callback) override;

    // --- outcomes ------------------------------------------------------------------------
    void NotifyGroupOpError(CsdkChatCode code, CsdkChatGroupOperator op, GroupRecord record,
                            const std::string& text);
    void NotifyGroupAndAddTopic(CsdkChatCode code, CsdkChatGroupOperator op,
                                const CsdkChatGroupResp& record, const std::string& text,
                                CsdkChatRoomDp::ChartRoomJoin onJoin,
                                CsdkChatRoomDp::ChartRoomCreate onCreate);
    void NotifyGroupAndRemoveTopic(CsdkChatCode code, const CsdkChatGroupResp& record,
                                   const std::string& text);

private:
    std::shared_ptr<ICsdkDataContext> Hub() const { return m_hub.lock(); }
    // The reply handler f(service, reply...), holding the service.
    template <class F>
    auto Bound(F&& f);

    void OnGroupCreate(CsdkChatCode code, const std::string& text,
                       const std::shared_ptr<CreateResponse>& reply,
                       const std::shared_ptr<CreateRequest>& request,
                       CsdkChatRoomDp::ChartRoomJoin onJoin,
                       CsdkChatRoomDp::ChartRoomCreate onCreate);
    void OnGroupJoin(CsdkChatCode code, const std::string& text,
                     const std::shared_ptr<JoinResponse>& reply,
                     const std::shared_ptr<JoinRequest>& request,
                     CsdkChatRoomDp::ChartRoomJoin onJoin,
                     CsdkChatRoomDp::ChartRoomCreate onCreate);
    void OnGroupFindThenJoin(CsdkChatCode code, const std::string& text,
                             const std::shared_ptr<JoinResponse>& reply,
                             const std::shared_ptr<JoinRequest>& request,
                             CsdkChatRoomDp::ChartRoomJoin onJoin,
                             CsdkChatRoomDp::ChartRoomCreate onCreate);
    void OnGroupQuitReply(CsdkChatCode code, const std::string& text,
                          const CsdkChatRoomQuitArg& args, CsdkChatRoomDp::ChartRoomQuit callback);
    void OnGroupQuit(CsdkChatCode code, const std::string& text, const CsdkChatRoomQuitArg& args,
                     const CsdkChatRoomDp::ChartRoomQuit& callback);
    void TryJoinExistGroupWhenCreate(const CreateRequest& request,
                                     CsdkChatRoomDp::ChartRoomJoin onJoin,
                                     CsdkChatRoomDp::ChartRoomCreate onCreate);
    void AppendChatRoomTryAgainCreate(const CsdkChatRoomCreatArg& args, CsdkChatCode code,
                                      const std::string& text);
    void AppendChatRoomTryAgainJoin(const CsdkChatRoomJoinArg& args, CsdkChatCode code,
                                    const std::string& text);
    void AppendChatRoomTryAgainQuit(const CsdkChatRoomQuitArg& args, CsdkChatCode code,
                                    const std::string& text);
    void RoomInto(const std::string& groupId);

    const std::weak_ptr<ICsdkDataContext> m_hub;
};

}  // namespace vorn::chat
