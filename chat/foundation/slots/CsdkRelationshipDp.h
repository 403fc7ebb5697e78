/*
 * Connects friend and user operations to their callers along two paths. A request binds its
 * callback to a result slot, and the layer that finishes the work notifies with the ticket, which
 * picks out that request's callback even when others overlap. Events without a requester go to
 * watcher lists, where callbacks are added and removed and a notify carries no ticket. Where a
 * capture method exists, the layer starting the work can take the ticket itself, but must do so
 * before another bind replaces what the slot holds.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkChatUserProfile.h"
#include "chat/foundation/entities/CsdkEventMsgData.h"
#include "chat/foundation/entities/CsdkRsRelationsShipArgs.h"
#include "chat/foundation/entities/UserConnectStatus.h"
#include "chat/foundation/events/Delegate.h"
#include "chat/foundation/slots/CsdkResultSlot.h"
#include "chat/foundation/slots/CsdkWatcherSlot.h"

namespace vorn::chat {

// The reason carried by a friend-list refresh.
enum class RelationChangedReason : int32_t {
    // The values are written out, so reordering the names keeps the numbers.
    DeleteFriend = 0,
    AcceptFriendApply = 1,
    RefusedFriend = 2,
    Blockd = 3,
    AddFriendSucess = 4,
};

// Friends, applications, blocks and user events. Every slot, the watcher lists included,
// changes under its own lock, so adds and removes from any thread are never lost.
class CsdkRelationshipDp {
public:
    using Profile = std::shared_ptr<CsdkChatUserProfile>;
    using ProfileList = std::vector<Profile>;

    using OnRelationshipNotify = Delegate<CsdkChatCode, std::string>;
    using DeleteFriendDelegate = OnRelationshipNotify;
    using FriendInfoUpdateDelegate = OnRelationshipNotify;
    using AddFriendDelegate = OnRelationshipNotify;
    using AcceptAddFriendDelegate = OnRelationshipNotify;
    using RefusedAddFriendDelegate = OnRelationshipNotify;
    using BlockFriendDelegate = OnRelationshipNotify;
    using UnBlockFriendDelegate = OnRelationshipNotify;
    using UserSearchDelegate = Delegate<CsdkChatCode, std::string, ProfileList>;
    using SearchUserDelegate = UserSearchDelegate;
    using QueryLocalNewFriendDelegate = UserSearchDelegate;
    using FetchBlockFriendsDelegate = UserSearchDelegate;
    using LoadMyFriendsDelegate =
        Delegate<CsdkChatCode, std::string, std::vector<std::shared_ptr<CsdkChatFriendProfile>>>;
    using BatchDeleteFriendDelegate =
        Delegate<CsdkChatCode, std::string,
                 std::vector<std::shared_ptr<CsdkRelationShipBatchCallbackData>>>;
    using BatchGetUserStatusDelegate =
        Delegate<CsdkChatCode, std::string,
                 std::vector<std::shared_ptr<CsdkRelationShipUserStatusData>>>;
    using AcceptAllAddFriendDelegate =
        Delegate<CsdkChatCode, std::string,
                 std::vector<std::shared_ptr<CsdkChatAcceptAllFriendApplyItem>>>;
    using RefusedAllAddFriendDelegate = AcceptAllAddFriendDelegate;
    using FriendRefreshDelegate =
        Delegate<CsdkChatCode, std::string, RelationChangedReason, ProfileList>;
    using UserProfileChangedHandlerDelegate =
        Delegate<CsdkChatCode, std::string, std::shared_ptr<CsdkUserProfileChangedEventData>>;
    using UserConnectEventHandlerDelegate = Delegate<CsdkChatCode, std::string, UserConnectStatus,
                                                     std::shared_ptr<CsdkUserConnectStatusData>>;
    using UserStatusChangedHandlerDelegate =
        Delegate<CsdkChatCode, std::string, std::shared_ptr<CsdkUserStatusChangedEventData>>;
    using UserControlChangedHandlerDelegate =
        Delegate<CsdkChatCode, std::string, std::shared_ptr<CsdkEventUserControlStatus>>;
    using FriendNewHandlerDelegate = Delegate<CsdkChatCode, std::string, Profile>;

    using NotifySlot = CsdkResultSlot<CsdkChatCode, std::string>;
    using FriendsSlot = CsdkResultSlot<CsdkChatCode, std::string,
                                       std::vector<std::shared_ptr<CsdkChatFriendProfile>>>;
    using ProfilesSlot = CsdkResultSlot<CsdkChatCode, std::string, ProfileList>;

    // Delete, info update, add, accept, refuse, block and unblock callbacks share this signature,
    // and this is the one slot here that takes it. It has no capture method, so the caller must
    // hand the returned ticket on to whatever reports the result.
    static NotifySlot::Ticket RelationshipNotifyCreate(OnRelationshipNotify callback) {
        return _onRelationshipNotify.Bind(std::move(callback));
    }
    static void NotifyRelationshipNotify(const NotifySlot::Ticket& request, CsdkChatCode code,
                                         std::string msg) {
        // The first notify with a ticket marks it answered and takes its request off the waiting
        // list. With A then B bound, answering A leaves the slot holding B, and answering B as
        // well empties it; a repeat for either is dropped.
        _onRelationshipNotify.Fire(request, code, std::move(msg));
    }

    // A second load does not cancel the first: the slot then holds the newer callback, while the
    // older one stays in the waiting list until its own ticket is answered.
    static FriendsSlot::Ticket LoadMyFriendsDelegateCreate(LoadMyFriendsDelegate callback) {
        return _onLoadMyFriendsDelegate.Bind(std::move(callback));
    }
    // The ticket of the request bound last, taken by the layer that starts it.
    static FriendsSlot::Ticket CaptureLoadMyFriendsDelegate() {
        // While a bound load is waiting, the captured ticket shares its answered flag with the one
        // from the bind, so only the first notify through either counts. With loads 1 and 2
        // pending this gives 2; once 2 is answered the slot falls back to 1. On an empty slot the
        // ticket has no callback and its notify calls nothing.
        return _onLoadMyFriendsDelegate.Capture();
    }
    static void NotifyLoadMyFriendsDelegate(
        const FriendsSlot::Ticket& request, CsdkChatCode code, std::string msg,
        std::vector<std::shared_ptr<CsdkChatFriendProfile>> users) {
        // The result goes through the main-thread queue even when the caller is already on that
        // thread, so do not rely on the callback having run when this returns.
        _onLoadMyFriendsDelegate.Fire(request, code, std::move(msg), std::move(users));
    }

    // Kept after firing.
    static ProfilesSlot::Ticket QueryLocalNewFriendDelegateCreate(
        QueryLocalNewFriendDelegate callback) {
        // Rebinding changes who later fetches report to; a fetch that already captured its ticket
        // still reports to the callback it started with.
        return _onQueryLocalNewFriendDelegate.Bind(std::move(callback));
    }
    // The ticket of what the slot holds now, taken when a fetch starts.
    static ProfilesSlot::Ticket CaptureQueryLocalNewFriendDelegate() {
        // A kept slot has no waiting list, so each capture gets a fresh flag, and several fetches
        // can report to the same callback without a new bind.
        return _onQueryLocalNewFriendDelegate.Capture();
    }
    static void NotifyQueryLocalNewFriendDelegate(const ProfilesSlot::Ticket& request,
                                                  CsdkChatCode code, std::string msg,
                                                  ProfileList friends) {
        // The answered flag is not checked for a kept slot: one ticket notified twice delivers
        // twice.
        _onQueryLocalNewFriendDelegate.Fire(request, code, std::move(msg), std::move(friends));
    }

    // One-shot, unlike the new-friend query: once answered, the slot no longer holds this
    // callback, so every fetch needs a bind of its own.
    static ProfilesSlot::Ticket FetchBlockFriendsDelegateCreate(
        FetchBlockFriendsDelegate callback) {
        return _onFetchBlockFriendsDelegate.Bind(std::move(callback));
    }
    // Call it after the bind and before the answer; two captures in between stand for one request
    // and allow one answer.
    static ProfilesSlot::Ticket CaptureFetchBlockFriendsDelegate() {
        return _onFetchBlockFriendsDelegate.Capture();
    }
    static void NotifyFetchBlockFriendsDelegate(const ProfilesSlot::Ticket& request,
                                                CsdkChatCode code, std::string msg,
                                                ProfileList friends) {
        _onFetchBlockFriendsDelegate.Fire(request, code, std::move(msg), std::move(friends));
    }

    static void FriendRefreshDelegateAdd(FriendRefreshDelegate callback) {
        _onFriendRefreshDelegate.Add(std::move(callback));
    }
    static void FriendRefreshDelegateRemove(const FriendRefreshDelegate& callback) {
        _onFriendRefreshDelegate.Remove(callback);
    }
    static void NotifyFriendRefreshDelegate(CsdkChatCode code, std::string msg,
                                            RelationChangedReason reason, ProfileList profile) {
        _onFriendRefreshDelegate.Fire(code, std::move(msg), reason, std::move(profile));
    }

    // CleanDelegate leaves this list alone, so a watcher whose owner goes away has to be taken off
    // with the matching remove.
    static void UserProfileChangedHandlerAdd(UserProfileChangedHandlerDelegate callback) {
        OnUserProfileChangedHandlerDelegate.Add(std::move(callback));
    }
    static void UserProfileChangedHandlerRemove(const UserProfileChangedHandlerDelegate& callback) {
        OnUserProfileChangedHandlerDelegate.Remove(callback);
    }
    static void NotifyUserProfileChangedHandler(
        CsdkChatCode code, std::string msg, std::shared_ptr<CsdkUserProfileChangedEventData> data) {
        OnUserProfileChangedHandlerDelegate.Fire(code, std::move(msg), std::move(data));
    }

    static void UserConnectHandlerAdd(UserConnectEventHandlerDelegate callback) {
        OnUserConnectEventHandlerDelegate.Add(std::move(callback));
    }
    static void UserConnectHandlerRemove(const UserConnectEventHandlerDelegate& callback) {
        OnUserConnectEventHandlerDelegate.Remove(callback);
    }
    static void NotifyUserConnectHandler(CsdkChatCode code, std::string msg,
                                         UserConnectStatus connectStatus,
                                         std::shared_ptr<CsdkUserConnectStatusData> data) {
        OnUserConnectEventHandlerDelegate.Fire(code, std::move(msg), connectStatus,
                                               std::move(data));
    }

    static void UserStatusChangedHandlerAdd(UserStatusChangedHandlerDelegate callback) {
        OnUserStatusChangedHandlerDelegate.Add(std::move(callback));
    }
    // Removal takes the delegate that was added, as the add returns nothing to identify it by.
    static void UserStatusChangedHandlerRemove(const UserStatusChangedHandlerDelegate& callback) {
        OnUserStatusChangedHandlerDelegate.Remove(callback);
    }
    static void NotifyUserStatusChangedHandler(
        CsdkChatCode code, std::string msg, std::shared_ptr<CsdkUserStatusChangedEventData> data) {
        OnUserStatusChangedHandlerDelegate.Fire(code, std::move(msg), std::move(data));
    }

    static void UserControlChangedHandlerAdd(UserControlChangedHandlerDelegate callback) {
        OnUserControlChangedHandlerDelegate.Add(std::move(callback));
    }
    static void UserControlChangedHandlerRemove(const UserControlChangedHandlerDelegate& callback) {
        OnUserControlChangedHandlerDelegate.Remove(callback);
    }
    static void NotifyUserControlChangedHandler(
        CsdkChatCode code, std::string msg,
        std::shared_ptr<CsdkEventUserControlStatus> userControlStatusData) {
        OnUserControlChangedHandlerDelegate.Fire(code, std::move(msg),
                                                 std::move(userControlStatusData));
    }

    // Unlike the four user event lists, this one is emptied by CleanDelegate, so a watcher that
    // should go on hearing of new friends must be added again afterwards.
    static void FriendNewHandlerAdd(FriendNewHandlerDelegate callback) {
        OnFriendNewHandlerDelegate.Add(std::move(callback));
    }
    static void FriendNewHandlerRemove(const FriendNewHandlerDelegate& callback) {
        OnFriendNewHandlerDelegate.Remove(callback);
    }
    static void NotifyFriendNewHandler(CsdkChatCode code, std::string msg, Profile friendProfile) {
        OnFriendNewHandlerDelegate.Fire(code, std::move(msg), std::move(friendProfile));
    }

    // Empties the request slots, the refresh watchers and the new-friend watchers; the user
    // event watchers stay.
    static void CleanDelegate() {
        // Pending requests are dropped without a result, so callers must not wait for one: a
        // ticket taken at epoch 0 no longer matches once the clean moves its slot to epoch 1. The
        // slots are cleaned one by one, so a bind from another thread can land between two of
        // these calls and survive.
        _onRelationshipNotify.Clean();
        _onLoadMyFriendsDelegate.Clean();
        _onQueryLocalNewFriendDelegate.Clean();
        _onFetchBlockFriendsDelegate.Clean();
        _onFriendRefreshDelegate.Clean();
        OnFriendNewHandlerDelegate.Clean();
    }

private:
    // The default constructor makes the slot one-shot. Queued deliveries keep a raw pointer to the
    // slot, so it needs static storage to outlive them.
    static inline NotifySlot _onRelationshipNotify;
    static inline FriendsSlot _onLoadMyFriendsDelegate;
    // Keep lets later fetches reuse this callback; in the default mode the first answer would
    // remove it.
    static inline ProfilesSlot _onQueryLocalNewFriendDelegate{ProfilesSlot::AfterFiring::Keep};
    static inline ProfilesSlot _onFetchBlockFriendsDelegate;
    static inline CsdkWatcherSlot<CsdkChatCode, std::string, RelationChangedReason, ProfileList>
        _onFriendRefreshDelegate;
    static inline CsdkWatcherSlot<CsdkChatCode, std::string,
                                  std::shared_ptr<CsdkUserProfileChangedEventData>>
        OnUserProfileChangedHandlerDelegate;
    static inline CsdkWatcherSlot<CsdkChatCode, std::string, UserConnectStatus,
                                  std::shared_ptr<CsdkUserConnectStatusData>>
        OnUserConnectEventHandlerDelegate;
    static inline CsdkWatcherSlot<CsdkChatCode, std::string,
                                  std::shared_ptr<CsdkUserStatusChangedEventData>>
        OnUserStatusChangedHandlerDelegate;
    static inline CsdkWatcherSlot<CsdkChatCode, std::string,
                                  std::shared_ptr<CsdkEventUserControlStatus>>
        OnUserControlChangedHandlerDelegate;
    static inline CsdkWatcherSlot<CsdkChatCode, std::string, Profile> OnFriendNewHandlerDelegate;
};

}  // namespace vorn::chat
