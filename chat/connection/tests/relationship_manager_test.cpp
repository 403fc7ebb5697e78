/*
 * Runs the relationship manager against the development service and compares what a caller is told
 * with what the service recorded and the event bus raised. The fixture signs in one role,
 * registers two more and listens to two bus events, writing events and callbacks into one shared
 * log so that tests can check their order. Some answers come to a callback given with the call,
 * others to static slots that a test fills and teardown empties. Faults set on a service path make
 * requests fail or lag, and a fake socket keeps what it was given to send.
 */
#include <gtest/gtest.h>

#include "chat/connection/managers/CsdkRelationshipMrg.h"
#include "chat/connection/tests/FakeSocketOps.h"
#include "chat/connection/tests/ManagerFixture.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "chat/foundation/events/VCEventKeys.h"
#include "chat/foundation/slots/CsdkFriendDelegateProxy.h"
#include "client/v2/dto/relationship/relationship_dto.pb.h"
#include "client/v2/dto/search/search.pb.h"
#include "client/v3beta/dto/relationship/relationship_dto.pb.h"
#include "engine/core/LogCapture.h"

namespace vorn::chat {
namespace {

using testing::Answers;
using testing::FakeSocketOps;
namespace rs = zezedu::client::v2::dto::relationship;
namespace search = zezedu::client::v2::dto::search;
namespace v3rs = zezedu::client::v3beta::dto::relationship;
using chatd::ChatdFault;
using chatd::ChatdReply;
using chatd::ChatdRoute;
using ProfileList = CsdkRelationshipDp::ProfileList;
using Sent = FakeSocketOps::Sent;

using CodeAnswers = Answers<CsdkChatCode, std::string>;
// The answer shape of calls that hand back the raw exchange: field 0 is the code, 1 the text, 2
// the service's response, 3 the request and 4 the caller's extra value.
template <class Resp, class Req>
using ReplyAnswers =
    Answers<CsdkChatCode, std::string, std::shared_ptr<Resp>, std::shared_ptr<Req>, std::any>;

struct RelationshipManagerTest : testing::ManagerFixture {
    std::shared_ptr<CsdkChatUserProfile> me;
    chatd::ChatdUser bob;    // same server
    chatd::ChatdUser carol;  // another server
    std::shared_ptr<FakeSocketOps> socket = std::make_shared<FakeSocketOps>();
    std::shared_ptr<CsdkRelationshipMrg> rel;

    // What the bus raised, in order.
    testing::Received<std::string> events;
    using RefreshEvent = Delegate<CsdkChatCode, std::string, RelationChangedReason, ProfileList>;
    using BlockEvent = Delegate<CsdkChatCode, std::string, std::string, std::string>;
    // Field 2 is the reason for the change, field 3 the profiles concerned.
    Answers<CsdkChatCode, std::string, RelationChangedReason, ProfileList> refreshes;
    // Fields 2 and 3 are both uids and one of them is empty: a block puts the uid in field 2, an
    // unblock puts it in field 3.
    Answers<CsdkChatCode, std::string, std::string, std::string> blocks;
    // Kept as members because TearDown has to hand these same delegates back to the bus for
    // removal.
    RefreshEvent onRefresh;
    BlockEvent onBlock;

    // The base fixture has to come first, since the configuration, API and managers used here come
    // from it. Signing in before the manager is built means it starts with a logged-in role, r1 on
    // s1.
    void SetUp() override {
        ManagerFixture::SetUp();
        me = SignIn("s1", "r1");
        bob = OtherUser("s1", "r2", "Bob");
        carol = OtherUser("s2", "r3", "Carol");
        rel = std::make_shared<CsdkRelationshipMrg>(
            Product().id, Config(), Api(), managers->csdkChatConnAuthMrg, managers->csdkChatUserMrg,
            managers->csdkUserMappingMrg, socket);
        // The recorder is wrapped rather than registered directly, so that the event is in the
        // shared log before its values are recorded. A test that waits on the values then finds
        // the log entry in place.
        auto refreshed = refreshes.Callback();
        onRefresh = RefreshEvent([this, refreshed](CsdkChatCode c, std::string m,
                                                   RelationChangedReason r, ProfileList l) {
            events.Add("refresh");
            refreshed(c, m, r, l);
        });
        auto blocked = blocks.Callback();
        onBlock = BlockEvent(
            [this, blocked](CsdkChatCode c, std::string m, std::string b, std::string u) {
                events.Add("block-uid");
                blocked(c, m, b, u);
            });
        VCEventCenter::Instance()->AddHandle(VCEventKeys::REFRESH_FRIEND_NOTIFY, onRefresh);
        VCEventCenter::Instance()->AddHandle(VCEventKeys::NOTIFY_BLOCK_FRIEND_UID_UPDATE, onBlock);
    }
    void TearDown() override {
        // The bus is reached through a global instance and the handlers capture this, so they must
        // go before the fixture does, or a later event would call into a dead object.
        VCEventCenter::Instance()->RemoveHandle(VCEventKeys::REFRESH_FRIEND_NOTIFY, onRefresh);
        VCEventCenter::Instance()->RemoveHandle(VCEventKeys::NOTIFY_BLOCK_FRIEND_UID_UPDATE,
                                                onBlock);
        // The slots are static and outlive the test, so a recorder left in them could receive the
        // answers of the next one.
        CsdkRelationshipDp::CleanDelegate();
        CsdkFriendDelegateProxy::CleanDelegate();
        ManagerFixture::TearDown();
    }

    // Runs one operation that takes a plain code-and-text callback, waits for its answer and
    // returns it. The callback also writes to the shared log, so a test that compares the whole
    // log has to count one "callback" entry for each earlier use of this helper.
    CodeAnswers Call(const std::function<void(CsdkRelationshipDp::OnRelationshipNotify)>& run) {
        CodeAnswers answers;
        auto record = answers.Callback();
        run([this, record](CsdkChatCode c, const std::string& m) {
            events.Add("callback");
            record(c, m);
        });
        EXPECT_TRUE(Await(answers));
        EXPECT_EQ(answers.Count(), 1u);
        return answers;
    }
    // Makes the application in the service's own state instead of through the manager, then finds
    // its token by the applicant's uid among those addressed to the signed-in role. Nothing found
    // gives an empty string.
    std::string ApplicationTokenFrom(const chatd::ChatdUser& from) {
        EXPECT_TRUE(chatd->social().relations().Apply(from.uid, me->uid).ok());
        for (const auto& application : chatd->social().relations().ApplicationsTo(me->uid))
            if (application.fromUid == from.uid) return application.actToken;
        return {};
    }
    // Makes the friendship in the service's state alone: the other user applies and the signed-in
    // role's answer of true accepts. The manager is not involved, so no callback entry is added to
    // the log.
    void MakeFriends(const chatd::ChatdUser& other) {
        const std::string token = ApplicationTokenFrom(other);
        chatd->social().relations().Answer(me->uid, {token}, true);
    }
};

TEST_F(RelationshipManagerTest, ApplicationsAreSentAcceptedAndRefused) {
    // The caller names a role and a server while the request carries a uid, so the role is looked
    // up before anything is posted.
    auto applied = Call([&](auto cb) { rel->RsFriendApply(CsdkBaseArgs("r2", "s1"), cb); });
    EXPECT_EQ(applied.Get<0>(), CsdkChatCode::CODE_SUCCEED);
    EXPECT_EQ(Posted<rs::RSFriendApplyAddRequest>(V2("/rs/friend/apply")).back().distuid(),
              bob.uid);
    EXPECT_EQ(chatd->social().relations().ApplicationsTo(bob.uid).size(), 1u);
    // Bob has not answered the first application, so applying again is a repeat.
    auto repeated = Call([&](auto cb) { rel->RsFriendApply(CsdkBaseArgs("r2", "s1"), cb); });
    EXPECT_EQ(repeated.Get<0>(), CsdkChatCode::CODE_FRIEND_APPLY_REPEATE);
    // An unknown role ends with a text that names the role id asked for.
    auto unknown = Call([&](auto cb) { rel->RsFriendApply(CsdkBaseArgs("r404", "s1"), cb); });
    EXPECT_EQ(unknown.Get<0>(), CsdkChatCode::CODE_NOT_FOUND);
    EXPECT_EQ(unknown.Get<1>(), "not found roleId by: r404");

    // Carol applies to me: the list shows it, the accept runs the done action first.
    const std::string token = ApplicationTokenFrom(carol);
    ReplyAnswers<rs::RSFriendApplyListResponse, rs::RSFriendApplyListRequest> pending;
    rel->FriendSelfApplyList(pending.Callback());
    ASSERT_TRUE(Await(pending));
    ASSERT_EQ(pending.Get<2>()->list_size(), 1);
    EXPECT_EQ(pending.Get<2>()->list(0).acttoken(), token);
    EXPECT_EQ(pending.Get<2>()->list(0).applyuser().base().roleid(), "r3");
    CsdkChatAcceptFriendArgs accept;
    accept.actToken = token;
    auto accepted = Call([&](auto cb) {
        rel->AcceptAddFriend(
            accept, [&] { events.Add("done"); }, cb);
    });
    EXPECT_EQ(accepted.Get<0>(), CsdkChatCode::CODE_SUCCEED);
    // The first three entries come from the three applications made above. "done" and the last
    // "callback" belong to this accept and show the order of the two.
    EXPECT_EQ(events.All(),
              (std::vector<std::string>{"callback", "callback", "callback", "done", "callback"}));
    EXPECT_TRUE(chatd->social().relations().Friendship(me->uid, carol.uid));

    // The answer is the first application's own: an answered token again is refused inside a
    // 2000 envelope.
    auto again = Call([&](auto cb) { rel->AcceptAddFriend(accept, nullptr, cb); });
    // The text is that of the envelope, which succeeded, while the code reflects the refused entry
    // inside it. A caller has to go by the code.
    EXPECT_EQ(again.Get<0>(), CsdkChatCode::CODE_FAIL);
    EXPECT_EQ(again.Get<1>(), "success");

    const std::string other = ApplicationTokenFrom(bob);
    CsdkChatRefusedFriendArgs refuse;
    refuse.actToken = other;
    auto refused = Call([&](auto cb) { rel->FriendRefused(refuse, cb); });
    EXPECT_EQ(refused.Get<0>(), CsdkChatCode::CODE_SUCCEED);
    // A refusal uses the application up: it leaves the list without making a friendship.
    EXPECT_TRUE(chatd->social().relations().ApplicationsTo(me->uid).empty());
    EXPECT_FALSE(chatd->social().relations().Friendship(me->uid, bob.uid));
}

TEST_F(RelationshipManagerTest, OverlappingAcceptsRunTheLatestDoneAction) {
    const std::string first = ApplicationTokenFrom(bob);
    const std::string second = ApplicationTokenFrom(carol);
    // The delay keeps the agree reply back, so that the second accept is made while the first is
    // still waiting.
    chatd->http().SetFault(V2("/rs/friend/apply/agree"), {ChatdFault::Kind::Delay, 0, "", 0.3, 1});
    std::vector<int> ran;
    CodeAnswers a;
    CodeAnswers b;
    CsdkChatAcceptFriendArgs one;
    one.actToken = first;
    CsdkChatAcceptFriendArgs two;
    two.actToken = second;
    rel->AcceptAddFriend(
        one, [&] { ran.push_back(1); }, a.Callback());
    rel->AcceptAddFriend(
        two, [&] { ran.push_back(2); }, b.Callback());
    ASSERT_TRUE(Pump([&] { return a.Count() && b.Count(); }));
    Settle();
    // Both answers run the action given last: the second call's replaces the first's, so the
    // record reads 2, 2 and a 1 never appears. The callbacks stay separate, as both callers were
    // answered through their own.
    EXPECT_EQ(ran, (std::vector<int>{2, 2}));

    // A failed envelope answers with its own code, the action still first.
    chatd->http().SetFault(V2("/rs/friend/apply/agree"), {ChatdFault::Kind::Code, 2004, "down"});
    // Emptied so that the runs counted below belong to the failing accept alone.
    ran.clear();
    auto failed = Call([&](auto cb) {
        rel->AcceptAddFriend(
            one, [&] { ran.push_back(3); }, cb);
    });
    // Service code 2004 reaches the caller as CODE_SYSTEM_ERROR. The done action runs on failure
    // too, so it must not be taken as a sign that the friendship exists.
    EXPECT_EQ(failed.Get<0>(), CsdkChatCode::CODE_SYSTEM_ERROR);
    EXPECT_EQ(ran, (std::vector<int>{3}));
}

TEST_F(RelationshipManagerTest, AllAtOnceAnswersInListOrderAndNeedsAnAuthManager) {
    const std::string a = ApplicationTokenFrom(bob);
    const std::string b = ApplicationTokenFrom(carol);
    ReplyAnswers<rs::RSFriendApplyAgreeResponse, rs::RSFriendApplyAgreeRequest> agreed;
    // With the unknown token in the middle, the reply shows both that order is kept and that a
    // refused entry does not stop the ones after it: entry 1 has 2006 and entry 2 still has 2000.
    rel->OnAcceptAllFriendApply({b, "nope", a}, agreed.Callback());
    ASSERT_TRUE(Await(agreed));
    ASSERT_EQ(agreed.Get<2>()->list_size(), 3);
    EXPECT_EQ(agreed.Get<2>()->list(0).acttoken(), b);
    EXPECT_EQ(agreed.Get<2>()->list(1).code(), 2006);
    EXPECT_EQ(agreed.Get<2>()->list(2).code(), 2000);

    // Differs from the fixture's manager in the null auth manager alone.
    auto lonely = std::make_shared<CsdkRelationshipMrg>(Product().id, Config(), Api(), nullptr,
                                                        managers->csdkChatUserMrg,
                                                        managers->csdkUserMappingMrg, socket);
    // Drops the requests made so far, so that the empty check at the end covers the three calls
    // below and nothing else.
    chatd->http().ClearRequests();
    ReplyAnswers<rs::RSFriendApplyListResponse, rs::RSFriendApplyListRequest> list;
    ReplyAnswers<rs::RSFriendApplyAgreeResponse, rs::RSFriendApplyAgreeRequest> all;
    ReplyAnswers<rs::RSFriendApplyDisagreeResponse, rs::RSFriendApplyDisagreeRequest> none;
    // Nothing is pumped between these calls and the checks, so each refusal has to come before its
    // call returns.
    lonely->FriendSelfApplyList(list.Callback());
    lonely->OnAcceptAllFriendApply({a}, all.Callback());
    lonely->OnRefusedAllFriendApply({a}, none.Callback());
    for (auto [count, code, msg] : {std::tuple{list.Count(), list.Get<0>(), list.Get<1>()},
                                    std::tuple{all.Count(), all.Get<0>(), all.Get<1>()},
                                    std::tuple{none.Count(), none.Get<0>(), none.Get<1>()}}) {
        EXPECT_EQ(count, 1u);
        EXPECT_EQ(code, CsdkChatCode::CODE_ERROR);
        EXPECT_EQ(msg, "not use Init before ApiReq");
    }
    // Settling first gives a request posted late the chance to show up.
    Settle();
    EXPECT_TRUE(chatd->http().Requests().empty());
}

// A delete that reaches the service has two outputs: the callback with the service's answer, then
// a refresh event that also carries the former friend's profile.
TEST_F(RelationshipManagerTest, AFriendDeleteAnswersThenNamesWhoLeft) {
    MakeFriends(bob);
    auto deleted = Call([&](auto cb) { rel->FriendDelete(CsdkBaseArgs("r2", "s1"), cb); });
    EXPECT_EQ(deleted.Get<0>(), CsdkChatCode::CODE_SUCCEED);
    // The event follows once the former friend's profile came.
    ASSERT_TRUE(Await(refreshes));
    ASSERT_EQ(refreshes.Count(), 1u);
    EXPECT_EQ(refreshes.Get<2>(), RelationChangedReason::DeleteFriend);
    ASSERT_EQ(refreshes.Get<3>().size(), 1u);
    EXPECT_EQ(refreshes.Get<3>()[0]->roleName, "Bob");
    EXPECT_EQ(events.All(), (std::vector<std::string>{"callback", "refresh"}));

    // Refused by the service: the same code in the event.
    auto notFriend = Call([&](auto cb) { rel->FriendDelete(CsdkBaseArgs("r2", "s1"), cb); });
    EXPECT_EQ(notFriend.Get<0>(), CsdkChatCode::CODE_NOT_FRIEND);
    // The recorder counts over the whole test, so the wait is for the second event in total.
    ASSERT_TRUE(Await(refreshes, 2));
    ASSERT_EQ(refreshes.Count(), 2u);
    EXPECT_EQ(refreshes.Get<0>(), CsdkChatCode::CODE_NOT_FRIEND);

    // Unknown role: the lookup's answer, nothing posted, no event.
    chatd->http().ClearRequests();
    auto unknown = Call([&](auto cb) { rel->FriendDelete(CsdkBaseArgs("r404", "s1"), cb); });
    EXPECT_EQ(unknown.Get<1>(), "not found roleId by: r404");
    EXPECT_EQ(RequestCount(V2("/rs/friend/delete")), 0u);
    // Still the two events of the deletes before: one that stops at the lookup changes no
    // relationship and raises none.
    EXPECT_EQ(refreshes.Count(), 2u);

    // The profile fetch after the delete fails: the entry still holds the uid.
    MakeFriends(bob);
    auto* http = &chatd->http();
    // Takes over the delete route so that the profile fault is set while the delete is being
    // answered. What the manager asks before posting the delete still succeeds, and the fetch that
    // follows it fails.
    chatd->http().AddRoute(ChatdRoute::Of<rs::RSFriendDeleteRequest, rs::RSFriendDeleteResponse>(
        V2("/rs/friend/delete"), ChatdRoute::Generation::V2, ChatdRoute::Access::LoggedIn,
        [http](const rs::RSFriendDeleteRequest&, const chatd::ChatdCall&) {
            http->SetFault(V2("/user/find"), {ChatdFault::Kind::Code, 2004, "down"});
            return ChatdReply::Ok(rs::RSFriendDeleteResponse());
        }));
    Call([&](auto cb) { rel->FriendDelete(CsdkBaseArgs("r2", "s1"), cb); });
    ASSERT_TRUE(Await(refreshes, 3));
    ASSERT_EQ(refreshes.Count(), 3u);
    // The event is raised even so, with a profile that has the uid but no name, so a handler must
    // cope with empty fields.
    ASSERT_EQ(refreshes.Get<3>().size(), 1u);
    ASSERT_TRUE(refreshes.Get<3>()[0]);
    EXPECT_EQ(refreshes.Get<3>()[0]->uid, bob.uid);
    EXPECT_TRUE(refreshes.Get<3>()[0]->roleName.empty());
}

TEST_F(RelationshipManagerTest, BatchDeleteAndFriendUpdateCarryUserKeys) {
    MakeFriends(bob);
    MakeFriends(carol);
    Answers<CsdkChatCode, std::string,
            std::vector<std::shared_ptr<CsdkRelationShipBatchCallbackData>>>
        empty;
    // An empty list is answered before the call returns, so no wait is needed.
    rel->FriendBatchDelete({}, empty.Callback());
    ASSERT_EQ(empty.Count(), 1u);
    EXPECT_EQ(empty.Get<1>(), "delete friend count is 0");

    CsdkRelationShipFriendInfoUpdateArgs update;
    update.roleId = "r3";
    update.serverId = "s2";
    update.extra["note"] = "from the guild";
    // The extra entries land on the friendship record itself, and the friend list loaded further
    // down brings them back.
    auto updated = Call([&](auto cb) { rel->FriendInfoUpdate(&update, cb); });
    EXPECT_EQ(updated.Get<0>(), CsdkChatCode::CODE_SUCCEED);
    EXPECT_EQ(chatd->social().relations().Friendship(me->uid, carol.uid)->extra.at("note"),
              "from the guild");
    CodeAnswers none;
    // The arguments come by pointer, so a null is possible; it too is answered at once.
    rel->FriendInfoUpdate(nullptr, none.Callback());
    ASSERT_EQ(none.Count(), 1u);
    EXPECT_EQ(none.Get<1>(), "args is null");

    Answers<CsdkChatCode, std::string, std::vector<std::shared_ptr<CsdkChatFriendProfile>>> friends;
    // The friend list takes no callback and answers to this static slot, which therefore has to be
    // filled before the load.
    CsdkRelationshipDp::LoadMyFriendsDelegateCreate(friends.Callback());
    CsdkChatFriendArgs args(0);
    rel->LoadMyFriends(args);
    // The load writes into the caller's own record, here the signed-in role's server, and does so
    // before it returns.
    EXPECT_EQ(args.serverId, "s1");
    ASSERT_TRUE(Await(friends));
    ASSERT_EQ(friends.Get<2>().size(), 2u);
    // The order of the friends is not relied on: the updated one is found by its role id.
    for (const auto& f : friends.Get<2>()) {
        ASSERT_TRUE(f->onlineStatus);
        if (f->roleId == "r3") {
            EXPECT_EQ(f->relationShipExtra.at("note"), "from the guild");
        }
    }

    CsdkReRelationShipBatchDeleteArgs batch;
    batch.List = {std::make_shared<CsdkUserKeyArg>("r3", "s2"),
                  std::make_shared<CsdkUserKeyArg>("r404", "s1"),
                  std::make_shared<CsdkUserKeyArg>("r2", "s1")};
    Answers<CsdkChatCode, std::string,
            std::vector<std::shared_ptr<CsdkRelationShipBatchCallbackData>>>
        result;
    rel->FriendBatchDelete(batch, result.Callback());
    ASSERT_TRUE(Await(result));
    auto sent = Posted<v3rs::FriendBatchDeleteRequest>(V3("/rs/friend/batch/delete")).back();
    // The keys are posted as given. r404 goes out too and the service is the one to refuse it,
    // unlike the single delete, which stops at the lookup.
    ASSERT_EQ(sent.userkey_size(), 3);
    EXPECT_EQ(sent.userkey(1).roleid(), "r404");
    auto items = result.Get<2>();
    ASSERT_EQ(items.size(), 3u);
    // Results line up with the keys by position and each has its own code: r3 succeeds, r404 is
    // not found, and the third is Bob's key on s1.
    EXPECT_EQ(items[0]->code, CsdkChatCode::CODE_SUCCEED);
    EXPECT_EQ(items[0]->roleId, "r3");
    EXPECT_EQ(items[1]->code, CsdkChatCode::CODE_NOT_FOUND);
    EXPECT_EQ(items[2]->serverId, "s1");
    // Both real friendships are gone, so the failed entry in the middle did not hold back the one
    // after it.
    EXPECT_TRUE(chatd->social().relations().FriendsOf(me->uid).empty());
}

TEST_F(RelationshipManagerTest, BlocksRaiseTheirEventsBeforeTheCallback) {
    // Blocking needs no friendship: none was made with Bob in this test.
    auto blocked = Call([&](auto cb) { rel->BlockFriend(CsdkBaseArgs("r2", "s1"), cb); });
    EXPECT_EQ(blocked.Get<0>(), CsdkChatCode::CODE_SUCCEED);
    // The opposite order to a friend delete: both events have been raised by the time the caller
    // is answered.
    EXPECT_EQ(events.All(), (std::vector<std::string>{"block-uid", "refresh", "callback"}));
    EXPECT_EQ(blocks.Get<2>(), bob.uid);
    EXPECT_EQ(blocks.Get<3>(), "");
    EXPECT_EQ(refreshes.Get<2>(), RelationChangedReason::Blockd);
    EXPECT_EQ(refreshes.Get<3>()[0]->uid, bob.uid);
    EXPECT_EQ(refreshes.Get<3>()[0]->roleId, "r2");
    EXPECT_TRUE(chatd->social().relations().BlockedSince(me->uid, bob.uid));

    // Across servers the record names no role.
    Call([&](auto cb) { rel->BlockCsFriend(CsdkRsRelationShipCorssServerArgs("r3", "s2"), cb); });
    EXPECT_EQ(refreshes.Get<3>()[0]->uid, carol.uid);
    EXPECT_TRUE(refreshes.Get<3>()[0]->roleId.empty());

    // Refused: no uid update, the refresh with the failure, then the callback.
    chatd->http().SetFault(V2("/rs/blocked/add"), {ChatdFault::Kind::Code, 2009, "limited", 0, 1});
    // Baseline for the rest of the test. The refused block adds nothing, and of the two unblocks
    // of Bob the first adds one and the second none, hence the blockEvents + 1 further down.
    const size_t blockEvents = blocks.Count();
    auto refused = Call([&](auto cb) { rel->BlockFriend(CsdkBaseArgs("r2", "s1"), cb); });
    EXPECT_EQ(refused.Get<0>(), CsdkChatCode::CODE_LIMITED);
    EXPECT_EQ(blocks.Count(), blockEvents);
    // A failure still raises the refresh, so a handler has to look at the code before it treats
    // the profile as blocked.
    EXPECT_EQ(refreshes.Get<0>(), CsdkChatCode::CODE_LIMITED);

    // The blocked list, to its slot and to a caller's own callback.
    Answers<CsdkChatCode, std::string, ProfileList> list;
    // As with the friend list, the answer goes to a static slot that must be filled before the
    // load.
    CsdkRelationshipDp::FetchBlockFriendsDelegateCreate(list.Callback());
    CsdkChatFriendArgs args(0);
    rel->LoadBlockFriends(args);
    ASSERT_TRUE(Await(list));
    // Bob and Carol, both blocked above; the refused call added no one.
    ASSERT_EQ(list.Get<2>().size(), 2u);
    EXPECT_EQ(list.Get<2>()[0]->blocked, 1);
    ASSERT_TRUE(list.Get<2>()[0]->onlineStatus);
    ReplyAnswers<rs::RSBlockedListResponse, rs::RSBlockedListRequest> raw;
    rel->LoadBlockFriendsByCall(args, raw.Callback(), std::string("dropped"));
    ASSERT_TRUE(Await(raw));
    EXPECT_EQ(raw.Get<2>()->list_size(), 2);
    EXPECT_FALSE(raw.Get<4>().has_value());  // the extra is not handed on

    // Unblocks: the uid fourth; the refresh of that road reaches no handler.
    const size_t refreshCount = refreshes.Count();
    auto unblocked = Call([&](auto cb) { rel->UnBlockFriend(CsdkBaseArgs("r2", "s1"), cb); });
    EXPECT_EQ(unblocked.Get<0>(), CsdkChatCode::CODE_SUCCEED);
    EXPECT_EQ(blocks.Get<2>(), "");
    EXPECT_EQ(blocks.Get<3>(), bob.uid);
    EXPECT_EQ(refreshes.Count(), refreshCount);
    // Bob is unblocked by now, so this one fails and raises no uid update.
    auto notBlocked = Call([&](auto cb) { rel->UnBlockFriend(CsdkBaseArgs("r2", "s1"), cb); });
    EXPECT_EQ(notBlocked.Get<0>(), CsdkChatCode::CODE_NOT_FOUND);
    EXPECT_EQ(blocks.Count(), blockEvents + 1);
    // The road across servers takes its own argument type but clears the same blocked record in
    // the service.
    Call([&](auto cb) { rel->UnBlockCsFriend(CsdkRsRelationShipCorssServerArgs("r3", "s2"), cb); });
    EXPECT_FALSE(chatd->social().relations().BlockedSince(me->uid, carol.uid));
}

TEST_F(RelationshipManagerTest, SearchesSendTheirPagesAndConditions) {
    using SearchAnswers = Answers<CsdkChatCode, std::string, ProfileList>;
    // Arguments built from 0 keep the default paging, which goes out as page 0 with 10 entries.
    CsdkChatFriendArgs byName(0);
    byName.roleName = "o";  // Bob and Carol
    SearchAnswers found;
    rel->FetchUser(byName, found.Callback());
    ASSERT_TRUE(Await(found));
    // The letter matches inside a name, not just at its start.
    EXPECT_EQ(found.Get<2>().size(), 2u);
    auto page = Posted<search::SearchUserRequest>(V2("/search/user/list")).back().page();
    EXPECT_EQ(page.pageno(), 0);
    EXPECT_EQ(page.pagesize(), 10);
    // The last two values are the page and its size, as the request shows. Page 2 with 20 entries
    // a page lies past the few users registered here, so the list comes back empty.
    CsdkChatFriendArgs paged(1, 2, 20);
    SearchAnswers later;
    rel->FetchUser(paged, later.Callback());
    ASSERT_TRUE(Await(later));
    auto sent = Posted<search::SearchUserRequest>(V2("/search/user/list")).back();
    EXPECT_EQ(sent.page().pageno(), 2);
    EXPECT_EQ(sent.page().pagesize(), 20);
    EXPECT_TRUE(sent.showassets());
    EXPECT_TRUE(later.Get<2>().empty());

    CsdkChatSearchUserArg conditions;
    conditions.pageSize = 10;
    auto condition = std::make_shared<CsdkChatSearchUserConditionArg>();
    condition->field = CsdkChatSearchField::roleName;
    condition->condition = CsdkChatCompareOperation::Equal;
    condition->value = "Carol";
    conditions.conditionArgs.push_back(condition);
    SearchAnswers byCondition;
    rel->SearchUserByCondition(conditions, byCondition.Callback());
    ASSERT_TRUE(Await(byCondition));
    // The answer has to arrive on the thread that runs the test, not on a network thread.
    EXPECT_EQ(byCondition.Last().thread, std::this_thread::get_id());
    EXPECT_EQ(byCondition.Get<0>(), CsdkChatCode::CODE_SUCCEED);
    EXPECT_EQ(byCondition.Get<1>(), "");  // a success reads the empty text
    ASSERT_EQ(byCondition.Get<2>().size(), 1u);
    EXPECT_EQ(byCondition.Get<2>()[0]->uid, carol.uid);
    // The field goes over the wire as text, not as the enum's number.
    EXPECT_EQ(Posted<search::SearchUserByConditionRequest>(V2("/search/user/list/bycondition"))
                  .back()
                  .conditions(0)
                  .field(),
              "roleName");
}

TEST_F(RelationshipManagerTest, StatusAndProfileLookups) {
    // Written straight into the service's state so that the status answer has an extra entry to
    // bring back.
    chatd->state().UpdateUser(carol.uid, [](chatd::ChatdUser& u) { u.extra["mood"] = "calm"; });
    using StatusAnswers = Answers<CsdkChatCode, std::string,
                                  std::vector<std::shared_ptr<CsdkRelationShipUserStatusData>>>;
    StatusAnswers empty;
    // An empty key list is answered before the call returns.
    rel->BatchGetUserStatus({}, empty.Callback());
    ASSERT_EQ(empty.Count(), 1u);
    EXPECT_EQ(empty.Get<1>(), "args list count = 0");
    CsdkRelationShipBatchGetUserStatusArgs keys;
    keys.List = {std::make_shared<CsdkUserKeyArg>("r1", "s1"),
                 std::make_shared<CsdkUserKeyArg>("r3", "s2")};
    StatusAnswers status;
    rel->BatchGetUserStatus(keys, status.Callback());
    ASSERT_TRUE(Await(status));
    auto list = status.Get<2>();
    // Statuses come back in the order of the keys: the signed-in role first, then Carol.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list[0]->isOnline);  // signed in
    EXPECT_EQ(list[1]->extra.at("mood"), "calm");

    Answers<CsdkChatCode, std::string, std::shared_ptr<CsdkChatFriend>> profile;
    // The same recorder in this slot takes both queries below, hence the later wait for a second
    // answer.
    CsdkFriendDelegateProxy::ONQueryProfileByUid = profile.Callback();
    CsdkChatQueryProArgs query;
    query.uid = carol.uid;
    rel->ONQueryProfileByUid(query);
    ASSERT_TRUE(Await(profile));
    EXPECT_EQ(profile.Get<2>()->roleName, "Carol");
    query.uid = "u-nobody";
    rel->ONQueryProfileByUid(query);
    ASSERT_TRUE(Await(profile, 2));
    EXPECT_EQ(profile.Get<0>(), CsdkChatCode::CODE_NOT_FOUND);
    // A failed query gives a null profile, so a receiver must test the code or the pointer before
    // reading it.
    EXPECT_FALSE(profile.Get<2>());
}

TEST_F(RelationshipManagerTest, SocketFriendDeletesResolveTheUidFirst) {
    CsdkChatFriendOpArgs given;
    given.toRoleId = "r2";
    given.toUid = bob.uid;
    // With the uid at hand no lookup is needed, so the send happens inside the call.
    rel->DelFriendOp(given);
    EXPECT_EQ(given.fromRoleId, "r1");  // the caller's record takes the signed-in role
    ASSERT_EQ(socket->Count(), 1u);     // at once
    EXPECT_EQ(socket->All()[0], (Sent{"DelFriend", 0, {"r1", "r2", bob.uid}}));

    // Unknown uid: asked on the signed-in role's server, then sent.
    CsdkChatFriendOpArgs lookup;
    lookup.toRoleId = "r2";
    // Just the role id is given, so the send has to wait until the uid has come back from the
    // service.
    rel->DelFriendOp(lookup);
    ASSERT_TRUE(Pump([&] { return socket->Count() >= 2; }));
    EXPECT_EQ(socket->All()[1], (Sent{"DelFriend", 1, {"r1", "r2", bob.uid}}));
    EXPECT_EQ(
        Posted<zezedu::client::v2::dto::user::UserIdFindRequest>(V2("/user/uid")).back().serverid(),
        "s1");
    // Now cached: at once.
    CsdkChatFriendOpArgs cached;
    cached.toRoleId = "r2";
    rel->DelFriendOp(cached);
    EXPECT_EQ(socket->Count(), 3u);

    Answers<CsdkChatCode, std::string> slot;
    // DelFriendOp takes no callback, so its failures are reported through this slot.
    CsdkFriendDelegateProxy::ONDelFriendOp = slot.Callback();
    CsdkChatFriendOpArgs none;
    rel->DelFriendOp(none);
    EXPECT_EQ(slot.Count(), 0u);  // the next frame
    ASSERT_TRUE(Await(slot));
    EXPECT_EQ(slot.Get<1>(), "toRoleId is IsNullOrEmpty");
    CsdkChatFriendOpArgs missing;
    missing.toRoleId = "r404";
    rel->DelFriendOp(missing);
    ASSERT_TRUE(Await(slot, 2));
    EXPECT_EQ(slot.Get<1>(), "not found roleId by: r404");

    // The uids are given third but sent last, after the name. This is the fourth send, after three
    // deletes: neither failed delete got as far as the socket.
    rel->CreateChatRoomOp({"guild", "c9", {bob.uid}, "Nine"});
    EXPECT_EQ(socket->All().back(), (Sent{"CreateChatRoom", 3, {"guild", "c9", "Nine", bob.uid}}));
}

// Every operation that reaches the service answers a server error once, with its code.
TEST_F(RelationshipManagerTest, EveryOperationAnswersAServerErrorOnce) {
    // Gives the delete case a real friend, so that the fault alone accounts for its failure.
    MakeFriends(carol);
    // What callers see of the service code 2009 that both loops below set.
    const CsdkChatCode fault = CsdkChatCode::CODE_LIMITED;
    using ListAnswers = Answers<CsdkChatCode, std::string, ProfileList>;
    // One operation per entry: path is the service path to make fail, and run performs the call
    // and returns how often and with which code it was answered.
    struct Case {
        const char* path;
        std::function<std::pair<size_t, CsdkChatCode>()> run;
    } cases[] = {
        {"/rs/friend/apply",
         [&] {
             auto a = Call([&](auto cb) { rel->RsFriendApply(CsdkBaseArgs("r2", "s1"), cb); });
             return std::pair{a.Count(), a.Get<0>()};
         }},
        {"/rs/friend/apply/disagree",
         [&] {
             CsdkChatRefusedFriendArgs args;
             // The token need not exist, because the fault answers in its place.
             args.actToken = "t";
             auto a = Call([&](auto cb) { rel->FriendRefused(args, cb); });
             return std::pair{a.Count(), a.Get<0>()};
         }},
        {"/rs/friend/apply/list",
         [&] {
             ReplyAnswers<rs::RSFriendApplyListResponse, rs::RSFriendApplyListRequest> a;
             rel->FriendSelfApplyList(a.Callback());
             Await(a);
             return std::pair{a.Count(), a.Get<0>()};
         }},
        {"/rs/friend/apply/disagree",
         [&] {
             ReplyAnswers<rs::RSFriendApplyDisagreeResponse, rs::RSFriendApplyDisagreeRequest> a;
             rel->OnRefusedAllFriendApply({"t"}, a.Callback());
             Await(a);
             return std::pair{a.Count(), a.Get<0>()};
         }},
        {"/rs/friend/delete",
         [&] {
             // r3 is a known role, so the lookup succeeds and the request gets as far as the
             // faulted path.
             auto a = Call([&](auto cb) { rel->FriendDelete(CsdkBaseArgs("r3", "s2"), cb); });
             return std::pair{a.Count(), a.Get<0>()};
         }},
        {"/rs/blocked/delete",
         [&] {
             auto a = Call([&](auto cb) { rel->UnBlockFriend(CsdkBaseArgs("r2", "s1"), cb); });
             return std::pair{a.Count(), a.Get<0>()};
         }},
        {"/search/user/list",
         [&] {
             CsdkChatFriendArgs args(0);
             ListAnswers a;
             rel->FetchUser(args, a.Callback());
             Await(a);
             return std::pair{a.Count(), a.Get<0>()};
         }},
        {"/search/user/list/bycondition",
         [&] {
             // Empty conditions are still posted; there is no local refusal as there is for an
             // empty batch.
             ListAnswers a;
             rel->SearchUserByCondition({}, a.Callback());
             Await(a);
             EXPECT_TRUE(a.Get<2>().empty());
             return std::pair{a.Count(), a.Get<0>()};
         }},
        {"/rs/friend/list",
         [&] {
             Answers<CsdkChatCode, std::string, std::vector<std::shared_ptr<CsdkChatFriendProfile>>>
                 a;
             CsdkRelationshipDp::LoadMyFriendsDelegateCreate(a.Callback());
             CsdkChatFriendArgs args(0);
             rel->LoadMyFriends(args);
             Await(a);
             EXPECT_TRUE(a.Get<2>().empty());
             return std::pair{a.Count(), a.Get<0>()};
         }},
        {"/rs/blocked/list",
         [&] {
             ListAnswers a;
             CsdkRelationshipDp::FetchBlockFriendsDelegateCreate(a.Callback());
             CsdkChatFriendArgs args(0);
             rel->LoadBlockFriends(args);
             Await(a);
             return std::pair{a.Count(), a.Get<0>()};
         }},
        {"/rs/refresh",
         [&] {
             CodeAnswers a;
             CsdkFriendDelegateProxy::ONOnFriendshipNotify = a.Callback();
             rel->OnFriendshipNotify({});
             Await(a);
             return std::pair{a.Count(), a.Get<0>()};
         }},
    };
    // The fault is set before the call and cleared right after it, so each case fails by its own
    // path and the next one starts with a working service.
    for (const auto& c : cases) {
        // Names the path in a failure message, since all cases share the two checks below.
        SCOPED_TRACE(c.path);
        chatd->http().SetFault(V2(c.path), {ChatdFault::Kind::Code, 2009, "limited"});
        auto [count, code] = c.run();
        chatd->http().ClearFaults();
        EXPECT_EQ(count, 1u);
        EXPECT_EQ(code, fault);
    }
    // The same check for the operations under V3 paths, in a table of their own because the loop
    // chooses the prefix.
    struct V3Case {
        const char* path;
        std::function<std::pair<size_t, CsdkChatCode>()> run;
    } v3cases[] = {
        {"/rs/friend/batch/delete",
         [&] {
             CsdkReRelationShipBatchDeleteArgs args;
             // At least one key is needed: an empty list is answered locally and would never meet
             // the fault.
             args.List = {std::make_shared<CsdkUserKeyArg>("r3", "s2")};
             Answers<CsdkChatCode, std::string,
                     std::vector<std::shared_ptr<CsdkRelationShipBatchCallbackData>>>
                 a;
             rel->FriendBatchDelete(args, a.Callback());
             Await(a);
             return std::pair{a.Count(), a.Get<0>()};
         }},
        {"/rs/friend/update",
         [&] {
             CsdkRelationShipFriendInfoUpdateArgs args;
             auto a = Call([&](auto cb) { rel->FriendInfoUpdate(&args, cb); });
             return std::pair{a.Count(), a.Get<0>()};
         }},
        {"/user/status/list",
         [&] {
             CsdkRelationShipBatchGetUserStatusArgs args;
             // One key again, as an empty list would be answered before any request.
             args.List = {std::make_shared<CsdkUserKeyArg>("r3", "s2")};
             Answers<CsdkChatCode, std::string,
                     std::vector<std::shared_ptr<CsdkRelationShipUserStatusData>>>
                 a;
             rel->BatchGetUserStatus(args, a.Callback());
             Await(a);
             return std::pair{a.Count(), a.Get<0>()};
         }},
    };
    for (const auto& c : v3cases) {
        SCOPED_TRACE(c.path);
        chatd->http().SetFault(V3(c.path), {ChatdFault::Kind::Code, 2009, "limited"});
        auto [count, code] = c.run();
        chatd->http().ClearFaults();
        EXPECT_EQ(count, 1u);
        EXPECT_EQ(code, fault);
    }
}

TEST_F(RelationshipManagerTest, ActTokensReachNoLogLine) {
    // Capturing starts before the token exists, so no line that could hold it is missed.
    engine::LogCapture log;
    testing::LogHelperScope logging;
    const std::string token = ApplicationTokenFrom(bob);
    ReplyAnswers<rs::RSFriendApplyListResponse, rs::RSFriendApplyListRequest> pending;
    rel->FriendSelfApplyList(pending.Callback());
    ASSERT_TRUE(Await(pending));
    CsdkChatAcceptFriendArgs accept;
    accept.actToken = token;
    // The list brought the token in with a response; the accept now sends it out in a request, so
    // both directions are covered.
    Call([&](auto cb) { rel->AcceptAddFriend(accept, nullptr, cb); });
    // Without this check the loop would pass on an empty capture and prove nothing.
    ASSERT_FALSE(log.Lines().empty());
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.text.find(token), std::string::npos) << line.text;
}

}  // namespace
}  // namespace vorn::chat
