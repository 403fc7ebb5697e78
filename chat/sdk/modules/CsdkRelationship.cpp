/*
 * Checks the arguments of friend and block calls, then passes them to the relationship manager or,
 * for new applications and the bulk answers, to the relationship data service. The friend and
 * block list fetches bind their callback to a slot first and then start the manager without it, so
 * the result comes back through the slot; the other manager calls hand the callback over.
 * Arguments are checked before the manager is looked up, so a call with a missing role before
 * initialisation hears CODE_FAIL and not CODE_ERROR.
 */
#include "chat/sdk/modules/CsdkRelationship.h"

#include "chat/connection/managers/CsdkRelationshipMrg.h"
#include "chat/connection/service/CsdkChatConnService.h"
#include "chat/data/relationship/CsdkRelationshipDataService.h"

namespace vorn::chat {
namespace {

constexpr const char* kNotInit = "not use Init before ApiReq";
// This text and the next differ only in how they spell the server id. FriendDelete answers with
// this one, FriendAdd, FriendBlock and FriendUnBlock with the other, so merging them would change
// what callers receive.
constexpr const char* kCheckA = "args is null or roleId is null or ServerId is null";
constexpr const char* kCheckB = "args is null or roleId is null or serverid is null";
constexpr const char* kCheckC = "args is null or actToken is null";

// Looks the manager up afresh on each call instead of caching it, so a call works with what the
// service holds at that moment. The shared pointer keeps the manager alive while the caller uses
// it.
std::shared_ptr<CsdkRelationshipMrg> Mrg() {
    auto managers = CsdkChatConnService::Instance()->Managers();
    return managers ? managers->csdkRelationshipMrg : nullptr;
}

// The null test has to come first, since the string checks read through the pointer. A role id
// with an empty ServerId still counts as missing.
bool MissingRole(const CsdkBaseArgs* args) {
    return !args || args->Rold.empty() || args->ServerId.empty();
}

// The manager, or the callback answered (-99) and none.
template <class Callback>
std::shared_ptr<CsdkRelationshipMrg> MrgOr(const Callback& callback) {
    // Fits callbacks that take just a code and a text. The list fetches and the batch delete have
    // a further argument and therefore test Mrg() themselves.
    auto mrg = Mrg();
    if (!mrg && callback) callback(CsdkChatCode::CODE_ERROR, kNotInit);
    return mrg;
}

}  // namespace

void CsdkRelationship::RelationshipNotify(CsdkRelationshipDp::OnRelationshipNotify on) {
    CsdkRelationshipDp::RelationshipNotifyCreate(std::move(on));
}

void CsdkRelationship::FriendsFetch(const CsdkChatFriendArgs& args,
                                    CsdkRelationshipDp::LoadMyFriendsDelegate callback) {
    // Bound before the manager is looked up, so that the early failure can be answered through the
    // same ticket and the slot is in place before the request can bring a result.
    auto ticket = CsdkRelationshipDp::LoadMyFriendsDelegateCreate(std::move(callback));
    auto mrg = Mrg();
    if (!mrg)
        return CsdkRelationshipDp::NotifyLoadMyFriendsDelegate(ticket, CsdkChatCode::CODE_ERROR,
                                                               kNotInit, {});
    // The manager works on a local copy, so the caller's arguments stay as they were.
    CsdkChatFriendArgs copy = args;
    mrg->LoadMyFriends(copy);
}

void CsdkRelationship::FriendRefreshHandlerAdd(CsdkRelationshipDp::FriendRefreshDelegate h) {
    CsdkRelationshipDp::FriendRefreshDelegateAdd(std::move(h));
}
void CsdkRelationship::FriendRefreshHandlerRemove(
    const CsdkRelationshipDp::FriendRefreshDelegate& h) {
    CsdkRelationshipDp::FriendRefreshDelegateRemove(h);
}
void CsdkRelationship::FriendNewHandlerAdd(CsdkRelationshipDp::FriendNewHandlerDelegate h) {
    CsdkRelationshipDp::FriendNewHandlerAdd(std::move(h));
}
void CsdkRelationship::FriendNewHandlerRemove(
    const CsdkRelationshipDp::FriendNewHandlerDelegate& h) {
    CsdkRelationshipDp::FriendNewHandlerRemove(h);
}

void CsdkRelationship::FriendDelete(const CsdkBaseArgs* args,
                                    CsdkRelationshipDp::DeleteFriendDelegate callback) {
    if (MissingRole(args)) {
        if (callback) callback(CsdkChatCode::CODE_FAIL, kCheckA);
        return;
    }
    // Needs no else branch: when there is no manager, MrgOr has answered already. The callback is
    // moved only after MrgOr has finished with its reference to it.
    if (auto mrg = MrgOr(callback)) mrg->FriendDelete(*args, std::move(callback));
}

void CsdkRelationship::FriendBatchDelect(const CsdkReRelationShipBatchDeleteArgs* args,
                                         CsdkRelationshipDp::BatchDeleteFriendDelegate callback) {
    // Only a null pointer is refused here; an empty batch goes on to the manager as it is.
    if (!args) {
        if (callback) callback(CsdkChatCode::CODE_FAIL, "args is null", {});
        return;
    }
    auto mrg = Mrg();
    if (!mrg) {
        if (callback) callback(CsdkChatCode::CODE_ERROR, kNotInit, {});
        return;
    }
    mrg->FriendBatchDelete(*args, std::move(callback));
}

void CsdkRelationship::FriendAdd(const CsdkBaseArgs* args,
                                 CsdkRelationshipDp::AddFriendDelegate callback) {
    if (MissingRole(args)) {
        if (callback) callback(CsdkChatCode::CODE_FAIL, kCheckB);
        return;
    }
    if (auto mrg = MrgOr(callback)) mrg->RsFriendApply(*args, std::move(callback));
}

void CsdkRelationship::FriendInfoUpdate(const CsdkRelationShipFriendInfoUpdateArgs* args,
                                        CsdkRelationshipDp::FriendInfoUpdateDelegate callback) {
    if (auto mrg = MrgOr(callback)) mrg->FriendInfoUpdate(args, std::move(callback));
}

void CsdkRelationship::FriendAccept(const CsdkChatAcceptFriendArgs* args,
                                    CsdkRelationshipDp::AcceptAddFriendDelegate callback) {
    // An empty actToken is refused like a null pointer, before anything reaches the manager.
    if (!args || args->actToken.empty()) {
        if (callback) callback(CsdkChatCode::CODE_FAIL, kCheckC);
        return;
    }
    // Captures nothing and finds the data service when it runs, so it does not depend on this
    // module still being there. It starts the same fetch as FriendFetchLocalNew.
    auto reload = [] { CsdkRelationshipDataService::Instance()->FetchFriendNewList(); };
    if (auto mrg = MrgOr(callback)) mrg->AcceptAddFriend(*args, reload, std::move(callback));
}

void CsdkRelationship::FriendFetchLocalNew(
    CsdkRelationshipDp::QueryLocalNewFriendDelegate callback) {
    // The fetch below takes no callback, so the slot must be filled before it starts. The ticket
    // is not kept, because no early failure is answered here.
    CsdkRelationshipDp::QueryLocalNewFriendDelegateCreate(std::move(callback));
    CsdkRelationshipDataService::Instance()->FetchFriendNewList();
}

void CsdkRelationship::FriendAcceptAll(CsdkRelationshipDp::AcceptAllAddFriendDelegate callback) {
    // Goes to the data service and not through Mrg(), so kNotInit is never answered from this
    // layer; the same holds for FriendRefusedAll.
    CsdkRelationshipDataService::Instance()->FriendAcceptAll(std::move(callback));
}

void CsdkRelationship::FriendRefusedAll(CsdkRelationshipDp::RefusedAllAddFriendDelegate callback) {
    CsdkRelationshipDataService::Instance()->FriendRefusedAll(std::move(callback));
}

void CsdkRelationship::FriendRefused(const CsdkChatRefusedFriendArgs* args,
                                     CsdkRelationshipDp::RefusedAddFriendDelegate callback) {
    if (!args || args->actToken.empty()) {
        if (callback) callback(CsdkChatCode::CODE_FAIL, kCheckC);
        return;
    }
    if (auto mrg = MrgOr(callback)) mrg->FriendRefused(*args, std::move(callback));
}

void CsdkRelationship::FriendFetchBlock(const CsdkChatFriendArgs& args,
                                        CsdkRelationshipDp::FetchBlockFriendsDelegate callback) {
    // Same order as in FriendsFetch, but with a slot of its own, so a friend list fetch running at
    // the same time does not take this callback.
    auto ticket = CsdkRelationshipDp::FetchBlockFriendsDelegateCreate(std::move(callback));
    auto mrg = Mrg();
    if (!mrg)
        return CsdkRelationshipDp::NotifyFetchBlockFriendsDelegate(ticket, CsdkChatCode::CODE_ERROR,
                                                                   kNotInit, {});
    CsdkChatFriendArgs copy = args;
    mrg->LoadBlockFriends(copy);
}

void CsdkRelationship::FriendBlock(const CsdkBaseArgs* args,
                                   CsdkRelationshipDp::BlockFriendDelegate callback) {
    if (MissingRole(args)) {
        if (callback) callback(CsdkChatCode::CODE_FAIL, kCheckB);
        return;
    }
    if (auto mrg = MrgOr(callback)) mrg->BlockFriend(*args, std::move(callback));
}

void CsdkRelationship::FriendUnBlock(const CsdkBaseArgs* args,
                                     CsdkRelationshipDp::UnBlockFriendDelegate callback) {
    if (MissingRole(args)) {
        if (callback) callback(CsdkChatCode::CODE_FAIL, kCheckB);
        return;
    }
    if (auto mrg = MrgOr(callback)) mrg->UnBlockFriend(*args, std::move(callback));
}

}  // namespace vorn::chat
