/*
 * Checks how chat callbacks are stored in slots, fired from arbitrary threads and delivered on the
 * main thread when the engine runs a frame. A table of cases reduces each slot to closures for
 * filling, firing and cleaning plus two flags, and one test drives them all through the same
 * steps. Further tests cover delivery order, tickets that tie an answer to its request, cleaning
 * between fire and delivery, concurrent adds and a throwing callback. The holders are static, so a
 * callback left in one would still be there for the next test; tests therefore take theirs out or
 * let firing empty the slot.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "chat/foundation/slots/CsdkChatRoomDp.h"
#include "chat/foundation/slots/CsdkFriendDelegateProxy.h"
#include "chat/foundation/slots/CsdkGroupDelegateProxy.h"
#include "chat/foundation/slots/CsdkGroupDp.h"
#include "chat/foundation/slots/CsdkMsgDelegateProxy.h"
#include "chat/foundation/slots/CsdkMsgHistoryDp.h"
#include "chat/foundation/slots/CsdkMsgObserverDp.h"
#include "chat/foundation/slots/CsdkMsgSendDp.h"
#include "chat/foundation/slots/CsdkRecentConversationDp.h"
#include "chat/foundation/slots/CsdkRelationshipDp.h"
#include "chat/foundation/slots/CsdkSecurityDp.h"
#include "chat/foundation/slots/CsdkUserDelegateProxy.h"
#include "chat/foundation/slots/CsdkUserMrgDelegateProxy.h"
#include "chat/foundation/slots/CsdkVoiceDelegateProxy.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "runtime/threading/VSLoom.h"

namespace vorn::chat {
namespace {

constexpr CsdkChatCode OK = CsdkChatCode::CODE_SUCCEED;

// Counts the calls a callback got and whether each ran on the main thread.
struct Hits {
    // Guards both fields, so that a callback wrongly delivered on a firing thread would be counted
    // properly instead of racing with the test.
    std::mutex mutex;
    int count = 0;
    // Once set it stays set, so a single delivery off the main thread is enough to fail the check,
    // however many correct ones follow.
    bool offMain = false;
    void Hit() {
        std::lock_guard lock(mutex);
        ++count;
        if (!engine::Engine::IsMainThread()) offMain = true;
    }
    int Count() {
        std::lock_guard lock(mutex);
        return count;
    }
};

// The generic lambda accepts any arguments, so one helper serves every callback signature in the
// table. It holds the counter by shared pointer, which keeps the counter alive for as long as a
// slot or a queued delivery still refers to the callback.
template <class D>
D Counting(const std::shared_ptr<Hits>& hits) {
    return D([hits](const auto&...) { hits->Hit(); });
}

// Fills the slot through a Bind/Create/Add operation with a counting callback; answers the
// callback so the case can take it out again.
template <class R, class D>
D Fill(R (*fill)(D), const std::shared_ptr<Hits>& hits) {
    // The callback type is deduced from the function being filled. The same delegate is kept and
    // returned because a second one built from a new lambda could not be relied on to match it on
    // removal.
    D callback = Counting<D>(hits);
    fill(callback);
    return callback;
}

// One row of the table. The closures hide whether a slot is a list of watchers, a one-shot slot
// with tickets or a public slot object, so the test can treat them alike.
struct SlotCase {
    const char* name;
    // Fills the slot; answers an undo that takes the callback out again.
    std::function<std::function<void()>(const std::shared_ptr<Hits>&)> fill;
    // Fires the slot once with dummy arguments. It may be called repeatedly, also after the slot
    // has been emptied, when it must reach nobody.
    std::function<void()> fire;
    std::function<void()> clean;
    // True when one answer uses up the callback, so a second fire is not delivered.
    bool emptiedAfterFiring;
    // False marks a callback that survives the holder's clean operation and is still reached by a
    // fire after it. One holder can have slots of both kinds.
    bool emptiedByClean;
};

// Builds the case for a slot that keeps a list of callbacks. Such a slot is not emptied by firing,
// so that flag is fixed to false and only the effect of cleaning is passed in.
template <class R, class D, class R2>
SlotCase Watcher(const char* name, R (*add)(D), R2 (*remove)(const D&), std::function<void()> fire,
                 std::function<void()> clean, bool emptiedByClean) {
    return {name,
            [add, remove](const std::shared_ptr<Hits>& hits) -> std::function<void()> {
                // The undo captures this delegate by value, because removal looks for an equal one
                // and needs it after this function has returned.
                D callback = Fill(add, hits);
                return [remove, callback] { remove(callback); };
            },
            std::move(fire),
            std::move(clean),
            false,
            emptiedByClean};
}

// A one-shot slot is fired through the ticket its Bind gave.
template <class Ticket, class D>
SlotCase OneShot(const char* name, Ticket (*bind)(D),
                 std::type_identity_t<std::function<void(const Ticket&)>> fire,
                 std::function<void()> clean, bool emptiedAfterFiring, bool emptiedByClean) {
    // The ticket exists only once the slot has been filled, but the closures are made before that.
    // Both share this object: filling writes the new ticket and firing reads the latest one, so a
    // refilled case never fires with the ticket of an earlier fill.
    auto ticket = std::make_shared<Ticket>();
    return {name,
            [bind, ticket](const std::shared_ptr<Hits>& hits) -> std::function<void()> {
                *ticket = bind(Counting<D>(hits));
                // Binding null is how the callback is taken out again, since a one-shot slot has
                // no remove operation here. The ticket returned for it is ignored.
                return [bind] { bind(nullptr); };
            },
            [fire, ticket] { fire(*ticket); },
            std::move(clean),
            emptiedAfterFiring,
            emptiedByClean};
}

// Builds the case for a slot object that is itself public. The slot is held by reference, as it is
// a static object that outlives the table, while the arguments are copied into the closure so that
// they can be used for each fire. Cleaning empties all of these slots, hence the fixed true at the
// end.
template <class Slot, class... A>
SlotCase Public(const char* name, Slot& slot, std::function<void()> clean, bool emptiedAfterCall,
                A... args) {
    return {name,
            [&slot](const std::shared_ptr<Hits>& hits) -> std::function<void()> {
                // Setting replaces whatever the slot held, and setting null empties it.
                slot.Set(Counting<typename Slot::Callback>(hits));
                return [&slot] { slot.Set(nullptr); };
            },
            [&slot, args...] {
                // The completing layer's call from a reply thread: game code still runs on the
                // main thread.
                std::thread([&slot, args...] { slot.Invoke(args...); }).join();
            },
            std::move(clean),
            emptiedAfterCall,
            true};
}

// Building the table binds and fires nothing; it only creates closures. The trailing flags read by
// kind: a watcher has the clean flag alone, a one-shot case has "emptied after firing" and then
// "emptied by clean", and a public case has only the first. So "RequestAuthToken" with true, false
// is used up by its answer but survives cleaning, while "QueryLocalNewFriend" with false, true is
// the reverse. A change to a holder's clean operation has to be matched here.
std::vector<SlotCase> AllSlots() {
    using U = CsdkUserDelegateProxy;
    using UM = CsdkUserMrgDelegateProxy;
    using RS = CsdkRelationshipDp;
    using RC = CsdkRecentConversationDp;
    // A real string, so that each public case copies its own text into its closure and hands that
    // to the firing thread.
    const std::string s = "m";
    return {
        // User and profile holders.
        Watcher(
            "AuthCodeExpired", &U::AuthCodeExpiredChangeAdd, &U::AuthCodeExpiredChangeRemove,
            [] { U::AuthCodeExpiredNotify(CsdkChatCode::CODE_AUTH_EXPIRED, "expired"); },
            U::CleanDelegate, false),
        Watcher(
            "ChatUserStatus", &U::ChatUserStatusChangeAdd, &U::ChatUserStatusChangeRemove,
            [] { U::ChatUserStatusChangeNotify(CsdkChatUserStatus::Online); }, U::CleanDelegate,
            true),
        Watcher(
            "UserCustomEvent", &U::UserCustomEventProxyAdd, &U::UserCustomEventProxyemove,
            [] { U::UserCustomEventProxyNotify(OK, "m", std::make_shared<UserCustomEventData>()); },
            U::CleanDelegate, false),
        OneShot(
            "SignUp", &U::BindCsdkSingeUp, [](const auto& t) { U::NotifySingeUp(t, OK, "m"); },
            U::CleanDelegate, true, true),
        OneShot(
            "RequestAuthToken", &U::BindRequestAuthCode,
            [](const auto& t) { U::NotifyRequestAuthToken(t, OK, "m", "code", "u"); },
            U::CleanDelegate, true, false),
        OneShot(
            "SignUpByToken", &U::BindCsdkSingeUpByToken,
            [](const auto& t) { U::NotifySingeUpByToken(t, OK, "m", "u", "t"); }, U::CleanDelegate,
            true, false),
        Public("QueryUidByRoleId", UM::ONQueryUidByRoleId, UM::CleanDelegate, false, OK, s,
               std::string("u1")),
        OneShot(
            "MyProfileUpdate", &UM::BindMyProfileUpdate,
            [](const auto& t) { UM::NotifyMyProfileUpdate(t, OK, "m", nullptr); },
            UM::CleanDelegate, true, true),
        OneShot(
            "BatchProfiles", &UM::BindFetchBatchUsersProfileByUidList,
            [](const auto& t) { UM::NotifyFetchBatchUsersProfileByUidList(t, OK, "m", {}); },
            UM::CleanDelegate, true, true),
        OneShot(
            "ProfileByRoleId", &UM::BindUserProfileByRoleId,
            [](const auto& t) { UM::NotifyUserProfileByRoleId(t, OK, "m", nullptr); },
            UM::CleanDelegate, true, true),
        OneShot(
            "StatusByRoleId", &UM::BindUserStatusByRoleId,
            [](const auto& t) { UM::NotifyUserStatusByRoleId(t, OK, "m", nullptr); },
            UM::CleanDelegate, true, true),
        OneShot(
            "AssetList", &UM::BindUserAssetList,
            [](const auto& t) { UM::NotifyUserAssetList(t, OK, "m", {}); }, UM::CleanDelegate, true,
            true),
        Watcher(
            "VoiceStatus", &CsdkVoiceDelegateProxy::BindChatVoiceStatus,
            &CsdkVoiceDelegateProxy::UnBindChatVoiceStatus,
            [] {
                // The data argument is left empty, as in many rows: the counting callback ignores
                // its arguments, so only the delivery itself is measured.
                CsdkVoiceDelegateProxy::NotifyChatVoiceStatus(CsdkVoiceAction::RecordStart, "m",
                                                              {});
            },
            CsdkVoiceDelegateProxy::CleanDelegate, true),
        // Messages and recent conversations.
        OneShot(
            "MsgSend", &CsdkMsgSendDp::BindMsgSendCall,
            [](const auto& t) { CsdkMsgSendDp::NotifyMsgSendCall(t, OK, "i", nullptr); },
            CsdkMsgSendDp::CleanDelegate, true, true),
        OneShot(
            "MsgHistoryFetch", &CsdkMsgHistoryDp::BindMsgHistoryFetch,
            [](const auto& t) {
                // The only row whose clean step does nothing. Both its flags are false, so the
                // callback stays through repeated firing with the same ticket and only the undo
                // takes it out.
                CsdkMsgHistoryDp::NotifyMsgHistoryFetch(t, OK, "0:u", {}, false, "", "m", {});
            },
            [] {}, false, false),
        Watcher(
            "RcMsgReceive", &CsdkMsgObserverDp::BindRcMsgReceiveHandler,
            &CsdkMsgObserverDp::UnBindRcMsgReceiveHandler,
            [] {
                // The conversation is null and the message list empty, so the notification has to
                // pass such values on without looking into them.
                CsdkMsgObserverDp::NotifyRcMsgReceiveHandler(
                    OK, CsdkRecentConversationOp::InsertOne, nullptr, {}, "m");
            },
            CsdkMsgObserverDp::CleanDelegate, true),
        Watcher(
            "RcObserver", &RC::AddRecentConversationObserve, &RC::RemoveRecentConversationObserve,
            [] {
                RC::UpdateRecentConversationChange(OK, CsdkRecentConversationOp::RefreshAll, {},
                                                   "m");
            },
            RC::CleanDelegate, true),
        OneShot(
            "CreateRc", &RC::BindCreateRc,
            [](const auto& t) { RC::NotifyCreateRc(t, OK, nullptr, ""); }, RC::CleanDelegate, true,
            true),
        OneShot(
            "CreateCrossServerRc", &RC::BindCreateCrossServerSingleRc,
            [](const auto& t) { RC::NotifyCreateCrossServerSingleRc(t, OK, nullptr, ""); },
            RC::CleanDelegate, true, false),
        OneShot(
            "DeleteRc", &RC::BindDeleteRc,
            [](const auto& t) { RC::NotifyDeleteRc(t, OK, nullptr, ""); }, RC::CleanDelegate, true,
            false),
        Public("MsgUpdate", CsdkMsgDelegateProxy::ONCsdkMsgUpdate,
               CsdkMsgDelegateProxy::CleanDelegate, false, OK, s, CsdkChatMsgItem{}),
        Public("MsgTextSend", CsdkMsgDelegateProxy::ONOnCsdkMsgTextSend,
               CsdkMsgDelegateProxy::CleanDelegate, false, OK, s,
               std::shared_ptr<CsdkChatSendResult>()),
        // Relationships, groups and chat rooms.
        OneShot(
            "RelationshipNotify", &RS::RelationshipNotifyCreate,
            [](const auto& t) { RS::NotifyRelationshipNotify(t, OK, "m"); }, RS::CleanDelegate,
            true, true),
        OneShot(
            "LoadMyFriends", &RS::LoadMyFriendsDelegateCreate,
            [](const auto& t) { RS::NotifyLoadMyFriendsDelegate(t, OK, "m", {}); },
            RS::CleanDelegate, true, true),
        OneShot(
            "QueryLocalNewFriend", &RS::QueryLocalNewFriendDelegateCreate,
            [](const auto& t) { RS::NotifyQueryLocalNewFriendDelegate(t, OK, "m", {}); },
            RS::CleanDelegate, false, true),
        OneShot(
            "FetchBlockFriends", &RS::FetchBlockFriendsDelegateCreate,
            [](const auto& t) { RS::NotifyFetchBlockFriendsDelegate(t, OK, "m", {}); },
            RS::CleanDelegate, true, true),
        Watcher(
            "FriendRefresh", &RS::FriendRefreshDelegateAdd, &RS::FriendRefreshDelegateRemove,
            [] {
                // Of the relationship watchers, this one and "FriendNew" are emptied by cleaning.
                // The watchers for profile, connection, status and control changes share the same
                // clean operation but stay registered.
                RS::NotifyFriendRefreshDelegate(OK, "m", RelationChangedReason::DeleteFriend, {});
            },
            RS::CleanDelegate, true),
        Watcher(
            "UserProfileChanged", &RS::UserProfileChangedHandlerAdd,
            &RS::UserProfileChangedHandlerRemove,
            [] { RS::NotifyUserProfileChangedHandler(OK, "m", nullptr); }, RS::CleanDelegate,
            false),
        Watcher(
            "UserConnect", &RS::UserConnectHandlerAdd, &RS::UserConnectHandlerRemove,
            [] { RS::NotifyUserConnectHandler(OK, "m", UserConnectStatus::Online, nullptr); },
            RS::CleanDelegate, false),
        Watcher(
            "UserStatusChanged", &RS::UserStatusChangedHandlerAdd,
            &RS::UserStatusChangedHandlerRemove,
            [] { RS::NotifyUserStatusChangedHandler(OK, "m", nullptr); }, RS::CleanDelegate, false),
        Watcher(
            "UserControlChanged", &RS::UserControlChangedHandlerAdd,
            &RS::UserControlChangedHandlerRemove,
            [] { RS::NotifyUserControlChangedHandler(OK, "m", nullptr); }, RS::CleanDelegate,
            false),
        Watcher(
            "FriendNew", &RS::FriendNewHandlerAdd, &RS::FriendNewHandlerRemove,
            [] { RS::NotifyFriendNewHandler(OK, "m", nullptr); }, RS::CleanDelegate, true),
        Public("AddFriendOp", CsdkFriendDelegateProxy::ONAddFriendOp,
               CsdkFriendDelegateProxy::CleanDelegate, false, OK, s),
        Public("AcceptAddFriendOp", CsdkFriendDelegateProxy::ONAcceptAddFriendOp,
               CsdkFriendDelegateProxy::CleanDelegate, true, OK, s),
        Public("RefusedAddFriendOp", CsdkFriendDelegateProxy::ONRefusedAddFriendOp,
               CsdkFriendDelegateProxy::CleanDelegate, false, OK, s),
        Public("QueryProfileByUid", CsdkFriendDelegateProxy::ONQueryProfileByUid,
               CsdkFriendDelegateProxy::CleanDelegate, false, OK, s,
               std::shared_ptr<CsdkChatFriend>()),
        Public("GroupInto", CsdkGroupDelegateProxy::ONGroupInto,
               CsdkGroupDelegateProxy::CleanDelegate, true, OK, s,
               std::shared_ptr<CsdkChatGroup>()),
        Public("GroupOut", CsdkGroupDelegateProxy::ONGroupOut,
               CsdkGroupDelegateProxy::CleanDelegate, true, OK, s,
               std::shared_ptr<CsdkChatGroup>()),
        Public("GroupAddMembers", CsdkGroupDelegateProxy::ONGroupAddMembers,
               CsdkGroupDelegateProxy::CleanDelegate, true, OK, s),
        Public("GroupRemoveMembers", CsdkGroupDelegateProxy::ONGroupRemoveMembers,
               CsdkGroupDelegateProxy::CleanDelegate, true, OK, s),
        Public("CheckRoleInCall", CsdkGroupDelegateProxy::ONCheckRoleInCall,
               CsdkGroupDelegateProxy::CleanDelegate, false, OK, s, true,
               CsdkGroupDelegateProxy::GroupList{}),
        Public("CreateChatRoomOp", CsdkGroupDelegateProxy::ONCreateChatRoomOp,
               CsdkGroupDelegateProxy::CleanDelegate, false, OK, s,
               std::shared_ptr<CsdkChatGroupIntoResp>()),
        Public("GroupFind", CsdkGroupDelegateProxy::ONGroupFind,
               CsdkGroupDelegateProxy::CleanDelegate, false, OK, s,
               std::shared_ptr<CsdkChatGroup>()),
        OneShot(
            "FetchMyGroups", &CsdkGroupDp::FetchMyGroupsDelegateCreate,
            [](const auto& t) { CsdkGroupDp::NotifyFetchMyGroupsDelegate(t, OK, "m", {}); },
            CsdkGroupDp::CleanDelegate, true, true),
        Watcher(
            "GroupIntoNotice", &CsdkGroupDp::BindGroupIntoSystemNotifyHandler,
            &CsdkGroupDp::UnBindGroupIntoSystemNotifyHandler,
            [] { CsdkGroupDp::NotifyGroupIntoSystemNotifyHandler(OK, "m", nullptr); },
            CsdkGroupDp::CleanDelegate, true),
        Watcher(
            "GroupDismissedNotice", &CsdkGroupDp::BindGroupDismissedSystemNotifyHandler,
            &CsdkGroupDp::UnBindGroupDismissedSystemNotifyHandler,
            [] { CsdkGroupDp::NotifyGroupDismissedSystemNotifyHandler(OK, "m", nullptr); },
            CsdkGroupDp::CleanDelegate, false),
        Watcher(
            "ChatRoomChange", &CsdkChatRoomDp::AddChatRoomChange,
            &CsdkChatRoomDp::RemoveChatRoomChange,
            [] {
                // This watcher is emptied by cleaning, whereas "GroupProfileChanged" in the same
                // holder is kept. Tests that add to the latter must remove their callbacks one by
                // one.
                CsdkChatRoomDp::UpdateChatRoomChange(OK, CsdkChatGroupOperator::Join, nullptr, "m");
            },
            CsdkChatRoomDp::CleanDelegate, true),
        Watcher(
            "GroupProfileChanged", &CsdkChatRoomDp::AddGroupProfileChangedProxy,
            &CsdkChatRoomDp::RemoveGroupProfileChangedProxy,
            [] { CsdkChatRoomDp::NotifyGroupProfileChangedProxy(OK, "m", nullptr); },
            CsdkChatRoomDp::CleanDelegate, false),
    };
}

// Gives each test its own engine and a clock moved by hand, so queued callbacks run exactly when
// the test asks for a frame.
class SlotsTest : public ::testing::Test {
protected:
    // Done on the test's own thread before anything is fired, since the deliveries checked here
    // depend on it.
    void SetUp() override { runtime::VSLoom::Initialize(); }
    // Runs one frame after moving the clock on by 0.05. Callbacks fired earlier are delivered
    // inside this call, so a check placed before it sees none of them and a check after it sees
    // them all.
    void Pump() {
        clock->Advance(0.05);
        engine.RunFrame();
    }

    // Must stay above the engine: members are initialised in the order they are declared, and the
    // engine's initialiser already uses the clock.
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::Engine engine{clock};
};

// Each case goes through three rounds: two fires in a row, a clean followed by a fire, and a fire
// from another thread. Each round uses a new counter, so a callback left from the round before
// cannot distort the result.
TEST_F(SlotsTest, EveryHolderFiresThroughTheMainThreadAndEmptiesAsItsTableSays) {
    for (const SlotCase& c : AllSlots()) {
        // Adds the case name to a failure message, without which a failing row in the loop could
        // not be identified.
        SCOPED_TRACE(c.name);
        // Firing twice: a slot that is emptied after firing answers once.
        auto hits = std::make_shared<Hits>();
        auto undo = c.fill(hits);
        c.fire();
        Pump();
        EXPECT_EQ(hits->Count(), 1);
        // Fires again without refilling. A one-shot slot stays at 1 because its ticket has been
        // answered, and a kept slot goes to 2.
        c.fire();
        Pump();
        EXPECT_EQ(hits->Count(), c.emptiedAfterFiring ? 1 : 2);
        // Read without the lock, which works because the firing threads have been joined and the
        // deliveries ran on this thread inside the frame.
        EXPECT_FALSE(hits->offMain);
        undo();

        // CleanDelegate empties exactly the marked slots, without calling anything.
        auto cleaned = std::make_shared<Hits>();
        undo = c.fill(cleaned);
        // Cleaning comes before the fire, so an emptied slot has nothing to call. The zero checked
        // right after it shows that cleaning does not call the callback as a way of cancelling it.
        c.clean();
        EXPECT_EQ(cleaned->Count(), 0);
        c.fire();
        Pump();
        EXPECT_EQ(cleaned->Count(), c.emptiedByClean ? 0 : 1);
        // Needed even after cleaning: a slot marked false still holds the callback, and it would
        // remain in the static holder for later cases and tests.
        undo();

        // A fire from another thread is never delivered on that thread.
        auto offThread = std::make_shared<Hits>();
        undo = c.fill(offThread);
        // The thread is joined before the count is read, so 0 really means "queued and not run"
        // and not "thread still busy".
        std::thread([&] { c.fire(); }).join();
        EXPECT_EQ(offThread->Count(), 0);
        Pump();
        EXPECT_EQ(offThread->Count(), 1);
        EXPECT_FALSE(offThread->offMain);
        undo();
        // A last frame runs whatever may still be queued, so the next case starts with nothing
        // pending.
        Pump();
    }
}

// Follows one watcher list through adding, firing and removing. The same receiver is registered
// twice on purpose, because only then does it matter which occurrence a removal takes.
TEST_F(SlotsTest, WatchersRunInOrderAddedAndRemoveTakesTheLastOccurrence) {
    std::vector<std::string> calls;
    using D = CsdkMsgObserverDp::MsgReceiveByRcHandler;
    // A delegate made from an object and a member function equals another made from the same two,
    // so it can be rebuilt for removal. The counting lambdas used elsewhere have to be kept
    // instead.
    struct Receiver {
        std::vector<std::string>* calls;
        std::string name;
        void On(const CsdkChatCode&, const CsdkRecentConversationOp&,
                const std::shared_ptr<CsdkChatConversation>&, const CsdkMsgObserverDp::MsgList&,
                const std::string& msg) {
            calls->push_back(name + ":" + msg);
        }
    };
    // The delegates refer to these locals by address, so every registration must be gone before
    // the test returns; the removals at the end see to that.
    Receiver first{&calls, "A"}, second{&calls, "B"};
    CsdkMsgObserverDp::BindRcMsgReceiveHandler(D(&first, &Receiver::On));
    CsdkMsgObserverDp::BindRcMsgReceiveHandler(D(&second, &Receiver::On));
    CsdkMsgObserverDp::BindRcMsgReceiveHandler(D(&first, &Receiver::On));
    CsdkMsgObserverDp::NotifyRcMsgReceiveHandler(OK, CsdkRecentConversationOp::InsertOne, nullptr,
                                                 {}, "1");
    // Fired before the first one has been delivered. Both wait for the frame and then run one
    // after the other, each going through the whole list A, B, A before the next starts.
    CsdkMsgObserverDp::NotifyRcMsgReceiveHandler(OK, CsdkRecentConversationOp::InsertOne, nullptr,
                                                 {}, "2");
    EXPECT_TRUE(calls.empty());
    Pump();
    EXPECT_EQ(calls, (std::vector<std::string>{"A:1", "B:1", "A:1", "A:2", "B:2", "A:2"}));
    calls.clear();
    // A delegate built again for the same object and operation removes the last occurrence.
    CsdkMsgObserverDp::UnBindRcMsgReceiveHandler(D(&first, &Receiver::On));
    CsdkMsgObserverDp::NotifyRcMsgReceiveHandler(OK, CsdkRecentConversationOp::InsertOne, nullptr,
                                                 {}, "3");
    Pump();
    // The list was A, B, A. Taking out the last A leaves A, B, whereas removing the first would
    // have given B:3 before A:3.
    EXPECT_EQ(calls, (std::vector<std::string>{"A:3", "B:3"}));
    CsdkMsgObserverDp::UnBindRcMsgReceiveHandler(D(&second, &Receiver::On));
    CsdkMsgObserverDp::UnBindRcMsgReceiveHandler(
        D(&second, &Receiver::On));  // not there: no change
    // Removes the remaining A, so the list is empty and the fire below reaches nobody.
    CsdkMsgObserverDp::UnBindRcMsgReceiveHandler(D(&first, &Receiver::On));
    calls.clear();
    CsdkMsgObserverDp::NotifyRcMsgReceiveHandler(OK, CsdkRecentConversationOp::InsertOne, nullptr,
                                                 {}, "4");
    Pump();
    EXPECT_TRUE(calls.empty());
}

// Two creates in flight on the one create slot: each request answers through the ticket its
// Bind gave, so the first caller gets the first outcome and the second its own.
TEST_F(SlotsTest, OverlappingRequestsEachReachTheirOwnCallback) {
    std::vector<std::string> got;
    // Makes a callback that records who was answered with what. The name is captured by value
    // because the callback outlives this call; the list is captured by reference and lives until
    // the end of the test.
    auto cb = [&](const std::string& who) {
        return CsdkRecentConversationDp::CreateRc(
            [&got, who](const CsdkChatCode&, const std::shared_ptr<CsdkChatConversation>&,
                        const std::string& msg) { got.push_back(who + "<-" + msg); });
    };
    // The second bind happens while the first request is still open. It must not displace the
    // first callback or make the first ticket invalid.
    auto first = CsdkRecentConversationDp::BindCreateRc(cb("first"));
    auto second = CsdkRecentConversationDp::BindCreateRc(cb("second"));
    std::thread([&] {
        CsdkRecentConversationDp::NotifyCreateRc(first, OK, nullptr, "r1");
        CsdkRecentConversationDp::NotifyCreateRc(first, OK, nullptr,
                                                 "r1-again");  // answered once only
        CsdkRecentConversationDp::NotifyCreateRc(second, OK, nullptr, "r2");
    }).join();
    Pump();
    // The repeated answer to the first ticket is missing here: it was not passed on to the second
    // request, which was still waiting at that moment.
    EXPECT_EQ(got, (std::vector<std::string>{"first<-r1", "second<-r2"}));
    // Each answered once: a late repeat of the second is dropped too.
    CsdkRecentConversationDp::NotifyCreateRc(second, OK, nullptr, "stray");
    Pump();
    EXPECT_EQ(got.size(), 2u);
}

// A plain fire (no ticket) with several requests pending answers the oldest one still waiting,
// so neither request is left unanswered nor a result lost.
TEST_F(SlotsTest, PlainFiresAnswerTheOldestRequestStillWaiting) {
    std::vector<std::string> got;
    // A slot local to the test, in its default mode, where one answer uses up one request. No
    // other test can have left anything in it.
    CsdkResultSlot<CsdkChatCode, std::string> slot;
    auto cb = [&](const std::string& who) {
        return Delegate<CsdkChatCode, std::string>(
            [&got, who](const CsdkChatCode&, const std::string& r) {
                got.push_back(who + "<-" + r);
            });
    };
    // The tickets for A and C are dropped, so these two can be reached only by a plain fire; B
    // keeps its ticket.
    slot.Bind(cb("A"));
    auto b = slot.Bind(cb("B"));
    slot.Bind(cb("C"));
    // A was bound first and has waited longest, so it gets r1.
    slot.Fire(OK, "r1");
    slot.Fire(b, OK, "rb");  // B through its ticket: it leaves the waiting requests
    // Checked before any frame has run, so a request stops waiting when it is fired and not when
    // its callback runs. A and B are taken, which leaves C.
    EXPECT_EQ(slot.WaitingCount(), 1u);
    slot.Fire(OK, "r2");
    slot.Fire(OK, "r3");  // nobody is waiting any more
    Pump();
    // r3 appears nowhere, since A, B and C each had their answer by then. Delivery follows the
    // order of the fires.
    EXPECT_EQ(got, (std::vector<std::string>{"A<-r1", "B<-rb", "C<-r2"}));
    EXPECT_TRUE(slot.IsEmpty());
    // A kept slot's plain fire calls what it holds.
    CsdkResultSlot<CsdkChatCode, std::string> kept{
        CsdkResultSlot<CsdkChatCode, std::string>::AfterFiring::Keep};
    // In this mode the slot holds one callback and K2 replaces K1. Both plain fires reach K2, so
    // the list grows from 3 entries to 5.
    kept.Bind(cb("K1"));
    kept.Bind(cb("K2"));
    kept.Fire(OK, "k");
    kept.Fire(OK, "k");
    Pump();
    EXPECT_EQ(got.size(), 5u);
    EXPECT_EQ(got[3], "K2<-k");
}

TEST_F(SlotsTest, UidQueriesCaptureTheirOwnCallbackAndAnswerOnTheMainThread) {
    std::vector<std::string> got;
    // A plain bool is enough, as the callback that writes it is expected on the test's own thread
    // during the frame.
    bool offMain = false;
    auto cb = [&](const std::string& who) {
        return CsdkUserMrgDelegateProxy::QueryUidByRoleId(
            [&, who](const CsdkChatCode&, const std::string&, const std::string& uid) {
                if (!engine::Engine::IsMainThread()) offMain = true;
                got.push_back(who + "<-" + uid);
            });
    };
    auto& slot = CsdkUserMrgDelegateProxy::ONQueryUidByRoleId;
    // Assigning replaces the slot's callback, and capturing right after it fixes the one that
    // belongs to this query. With the steps the other way round, the capture would hold the
    // previous callback.
    slot = cb("q1");
    auto q1 = slot.Capture();
    // Overwrites q1 in the slot, but the earlier capture still leads to it.
    slot = cb("q2");
    auto q2 = slot.Capture();
    // The answers come in the reverse order of the queries. Each must still reach its own
    // callback, and the deliveries keep the order of the answers: q2, then q1.
    std::thread([&] {
        slot.Invoke(q2, OK, "m", "u2");
        slot.Invoke(q1, OK, "m", "u1");
    }).join();
    EXPECT_TRUE(got.empty());
    Pump();
    EXPECT_EQ(got, (std::vector<std::string>{"q2<-u2", "q1<-u1"}));
    EXPECT_FALSE(offMain);
    EXPECT_FALSE(slot.IsEmpty());  // kept after the answer
    // Besides checking the clean, this takes out a callback that refers to local variables, which
    // must not stay in a static slot after the test.
    CsdkUserMrgDelegateProxy::CleanDelegate();
    EXPECT_TRUE(slot.IsEmpty());
}

// Compares two one-shot slots in the window between fire and delivery: the sign-up slot is emptied
// by its holder's clean operation, the delete slot is not.
TEST_F(SlotsTest, CleanAfterFireDropsTheQueuedDeliveryOfACleanedSlot) {
    auto signUp = std::make_shared<Hits>();
    auto deleteRc = std::make_shared<Hits>();
    auto signUpRequest = CsdkUserDelegateProxy::BindCsdkSingeUp(
        Counting<CsdkUserDelegateProxy::OnCsdkSignUp>(signUp));
    auto deleteRequest = CsdkRecentConversationDp::BindDeleteRc(
        Counting<CsdkRecentConversationDp::DeleteRc>(deleteRc));
    CsdkUserDelegateProxy::NotifySingeUp(signUpRequest, OK, "m");
    CsdkRecentConversationDp::NotifyDeleteRc(deleteRequest, OK, nullptr, "");
    // The order fire, clean, frame is the point of the test. Both deliveries are already queued
    // here, and cleaning decides only through the slot whether the queued call still finds a
    // callback.
    CsdkUserDelegateProxy::CleanDelegate();
    CsdkRecentConversationDp::CleanDelegate();
    Pump();
    EXPECT_EQ(signUp->Count(), 0);    // cleaned: finds its slot empty
    EXPECT_EQ(deleteRc->Count(), 1);  // not cleaned: still answered
}

// Two threads add to the same watcher list at once. If an add worked from an outdated copy of the
// list, some callbacks would be missing and the count would be below 200.
TEST_F(SlotsTest, ConcurrentAddsAreNeverLost) {
    auto hits = std::make_shared<Hits>();
    std::vector<CsdkRelationshipDp::FriendRefreshDelegate> added;
    // The delegates are made up front, so the threads only read this vector, each its own half,
    // and compete solely for the watcher list.
    for (int i = 0; i < 200; ++i)
        added.push_back(Counting<CsdkRelationshipDp::FriendRefreshDelegate>(hits));
    std::thread t1([&] {
        for (int i = 0; i < 100; ++i) CsdkRelationshipDp::FriendRefreshDelegateAdd(added[i]);
    });
    std::thread t2([&] {
        for (int i = 100; i < 200; ++i) CsdkRelationshipDp::FriendRefreshDelegateAdd(added[i]);
    });
    t1.join();
    t2.join();
    // One fire is enough: each registered callback counts once, so the total equals the number of
    // adds that survived.
    CsdkRelationshipDp::NotifyFriendRefreshDelegate(OK, "m", RelationChangedReason::AddFriendSucess,
                                                    {});
    Pump();
    EXPECT_EQ(hits->Count(), 200);
    // This slot is one that cleaning empties, so a single call takes out all 200 callbacks.
    CsdkRelationshipDp::CleanDelegate();
}

// An exception stops the remaining watchers of the same fire, but deliveries queued behind it
// still run and the error text reaches the log.
TEST_F(SlotsTest, AThrowingWatcherEndsItsDeliveryOnly) {
    engine::LogCapture log;
    std::vector<int> calls;
    using D = CsdkChatRoomDp::GroupProfileChangedProxy;
    // Records its call before throwing, so the list shows that it ran and did not merely go
    // missing.
    D boom([&](const CsdkChatCode&, const std::string&,
               const std::shared_ptr<CsdkGroupProfileChangedData>&) {
        calls.push_back(1);
        throw std::runtime_error("watcher failed");
    });
    D after([&](const CsdkChatCode&, const std::string&,
                const std::shared_ptr<CsdkGroupProfileChangedData>&) { calls.push_back(2); });
    // The throwing watcher is added first so that the other stands behind it; in the opposite
    // order both would have run.
    CsdkChatRoomDp::AddGroupProfileChangedProxy(boom);
    CsdkChatRoomDp::AddGroupProfileChangedProxy(after);
    auto signUp = std::make_shared<Hits>();
    auto signUpRequest = CsdkUserDelegateProxy::BindCsdkSingeUp(
        Counting<CsdkUserDelegateProxy::OnCsdkSignUp>(signUp));
    CsdkChatRoomDp::NotifyGroupProfileChangedProxy(OK, "m", nullptr);
    // Fired after the failing notification, so its delivery is queued behind the one that throws.
    CsdkUserDelegateProxy::NotifySingeUp(signUpRequest, OK, "m");
    Pump();
    EXPECT_EQ(calls, (std::vector<int>{1}));
    EXPECT_EQ(signUp->Count(), 1);  // the rest of the drain still ran
    EXPECT_TRUE(log.Contains("watcher failed"));
    // Cleaning does not empty this slot, so both watchers are removed by hand. They refer to local
    // variables, and the throwing one would also disturb later tests.
    CsdkChatRoomDp::RemoveGroupProfileChangedProxy(boom);
    CsdkChatRoomDp::RemoveGroupProfileChangedProxy(after);
}

// Uses no fixture, because nothing here is queued: the holder offers only callback types.
TEST(CsdkSecurityDpTest, CallbackTypesOnly) {
    CsdkSecurityDp holder;  // constructible; carries nothing
    (void)holder;
    CsdkGroupDp groups;
    (void)groups;
    bool pass = false;
    // Called directly like a function, so the lambda runs at once on this thread and the flag can
    // be read straight afterwards, with no frame in between.
    CsdkSecurityDp::CsdkTextSecurityCallback check(
        [&](const CsdkChatCode&, const bool& ok, const std::string&,
            const std::vector<std::string>&) { pass = ok; });
    check(OK, true, "text", {});
    EXPECT_TRUE(pass);
}

}  // namespace
}  // namespace vorn::chat
