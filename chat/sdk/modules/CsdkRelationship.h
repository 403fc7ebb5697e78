#pragma once

#include "chat/foundation/entities/CsdkChatConnInitArgs.h"
#include "chat/foundation/entities/CsdkChatFriendArgs.h"
#include "chat/foundation/entities/CsdkRsRelationsShipArgs.h"
#include "chat/foundation/slots/CsdkRelationshipDp.h"

namespace vorn::chat {

class CsdkChat;

// Friends and blocks for the game: argument checks, the one-shot list slots, and the
// relationship manager. Refusals answer at once (2001) and send nothing; before the service
// is initialised the manager's operations answer (-99, "not use Init before ApiReq"). Any
// thread.
class CsdkRelationship {
public:
    explicit CsdkRelationship(CsdkChat* chat) : _csdkChat(chat) {}

    void RelationshipNotify(CsdkRelationshipDp::OnRelationshipNotify onRelationshipNotify);
    void FriendsFetch(const CsdkChatFriendArgs& args,
                      CsdkRelationshipDp::LoadMyFriendsDelegate onLoadMyFriendsDelegate);
    void FriendRefreshHandlerAdd(CsdkRelationshipDp::FriendRefreshDelegate handler);
    void FriendRefreshHandlerRemove(const CsdkRelationshipDp::FriendRefreshDelegate& handler);
    void FriendDelete(const CsdkBaseArgs* args, CsdkRelationshipDp::DeleteFriendDelegate callback);
    void FriendBatchDelect(const CsdkReRelationShipBatchDeleteArgs* args,
                           CsdkRelationshipDp::BatchDeleteFriendDelegate callback);
    // The pending applications, through the kept new-applications slot (every later fetch,
    // also the reload after an accept, reaches the same callback).
    void FriendFetchLocalNew(CsdkRelationshipDp::QueryLocalNewFriendDelegate callback);
    void FriendAdd(const CsdkBaseArgs* args, CsdkRelationshipDp::AddFriendDelegate callback);
    void FriendNewHandlerAdd(CsdkRelationshipDp::FriendNewHandlerDelegate handler);
    void FriendNewHandlerRemove(const CsdkRelationshipDp::FriendNewHandlerDelegate& handler);
    void FriendInfoUpdate(const CsdkRelationShipFriendInfoUpdateArgs* args,
                          CsdkRelationshipDp::FriendInfoUpdateDelegate callback);
    void FriendAccept(const CsdkChatAcceptFriendArgs* args,
                      CsdkRelationshipDp::AcceptAddFriendDelegate callback);
    void FriendRefused(const CsdkChatRefusedFriendArgs* args,
                       CsdkRelationshipDp::RefusedAddFriendDelegate callback);
    void FriendAcceptAll(CsdkRelationshipDp::AcceptAllAddFriendDelegate callback);
    void FriendRefusedAll(CsdkRelationshipDp::RefusedAllAddFriendDelegate callback);
    void FriendFetchBlock(const CsdkChatFriendArgs& args,
                          CsdkRelationshipDp::FetchBlockFriendsDelegate callback);
    void FriendBlock(const CsdkBaseArgs* args, CsdkRelationshipDp::BlockFriendDelegate callback);
    void FriendUnBlock(const CsdkBaseArgs* args,
                       CsdkRelationshipDp::UnBlockFriendDelegate callback);

private:
    [[maybe_unused]] CsdkChat* const _csdkChat;
};

}  // namespace vorn::chat
