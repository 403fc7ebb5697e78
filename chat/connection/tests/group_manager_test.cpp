/*
 * Drives CsdkChatGroupMrg from both sides: its HTTP requests go to the fixture's chatd, and its
 * socket requests are only recorded by FakeSocketOps. A test makes a call, waits with Await or
 * Pump until the answer is in, then compares the answer with the request that was posted or the
 * state chatd holds. Some operations answer through a callback passed in, others through static
 * slots in CsdkGroupDelegateProxy and CsdkGroupDp, which must be set before the call and are
 * cleared after each test. The manager needs a signed-in user, because it fills missing identity
 * fields from it.
 */
#include <gtest/gtest.h>

#include "chat/connection/managers/CsdkChatGroupMrg.h"
#include "chat/connection/tests/FakeSocketOps.h"
#include "chat/connection/tests/ManagerFixture.h"
#include "chat/foundation/slots/CsdkGroupDelegateProxy.h"
#include "client/v2/dto/group/group_dto.pb.h"
#include "client/v2/dto/user/user_dto.pb.h"
#include "client/v3beta/dto/message/session_dto.pb.h"

namespace vorn::chat {
namespace {

using testing::Answers;
using testing::FakeSocketOps;
namespace group = zezedu::client::v2::dto::group;
namespace user = zezedu::client::v2::dto::user;
namespace v3msg = zezedu::client::v3beta::dto::message;
using chatd::ChatdFault;
using chatd::ChatdReply;
using chatd::ChatdRoute;
using Sent = FakeSocketOps::Sent;
using GroupPtr = std::shared_ptr<CsdkChatGroup>;

// Collects the answers of operations that reply with a response. Get<0> is the code, Get<1> the
// message, Get<2> the response and Get<3> the request.
template <class Resp, class Req>
using ReplyAnswers =
    Answers<CsdkChatCode, std::string, std::shared_ptr<Resp>, std::shared_ptr<Req>, std::any>;
// The same, with the join callback at index 5 and the create callback at index 6, as Create and
// Join pass them on.
template <class Resp, class Req>
using RoomAnswers =
    Answers<CsdkChatCode, std::string, std::shared_ptr<Resp>, std::shared_ptr<Req>, std::any,
            CsdkChatRoomDp::ChartRoomJoin, CsdkChatRoomDp::ChartRoomCreate>;

// Used to put a user into a group directly on chatd, so that no manager request is posted for it.
chatd::ChatdGroupRequest Room(const std::string& type, const std::string& customId) {
    chatd::ChatdGroupRequest room;
    room.type = type;
    room.customId = customId;
    return room;
}

struct GroupManagerTest : testing::ManagerFixture {
    std::shared_ptr<CsdkChatUserProfile> me;
    std::shared_ptr<FakeSocketOps> socket = std::make_shared<FakeSocketOps>();
    std::shared_ptr<CsdkChatGroupMrg> groups;

    // The base fixture comes first and the sign-in second, since the manager is built from the
    // fixture's configuration and its auth manager.
    void SetUp() override {
        ManagerFixture::SetUp();
        me = SignIn("s1", "r1");
        groups = std::make_shared<CsdkChatGroupMrg>(Product().id, Config(), Api(),
                                                    managers->csdkChatConnAuthMrg, socket);
    }
    // The slots are static, so a callback left in them would still be installed when the next test
    // runs.
    void TearDown() override {
        CsdkGroupDelegateProxy::CleanDelegate();
        CsdkGroupDp::CleanDelegate();
        ManagerFixture::TearDown();
    }

    // Creates a "guild" group and checks what holds for each create, whether it succeeds or not.
    // It returns the response for the caller to examine, so a caller that needs the group has to
    // test it for null first.
    std::shared_ptr<group::GroupCreateResponse> Create(const std::string& customId,
                                                       const std::string& title,
                                                       CsdkChatCode expected) {
        CsdkChatGroupCreateReq arg;
        arg.groupType = "guild";
        arg.customId = customId;
        arg.title = title;
        RoomAnswers<group::GroupCreateResponse, group::GroupCreateRequest> answers;
        int created = 0;
        CsdkChatRoomDp::ChartRoomCreate onCreate = [&](auto&&...) { ++created; };
        groups->Create(arg, "create", answers.Callback(), onCreate);
        EXPECT_TRUE(Await(answers));
        EXPECT_EQ(answers.Count(), 1u);
        EXPECT_EQ(answers.Get<0>(), expected) << answers.Get<1>();
        EXPECT_FALSE(static_cast<bool>(answers.Get<5>()));  // no join callback on a create
        EXPECT_TRUE(static_cast<bool>(answers.Get<6>()));
        // The manager hands the create callback back with the answer but does not call it; that is
        // left to whoever receives the answer.
        EXPECT_EQ(created, 0);
        return answers.Get<2>();
    }
};

TEST_F(GroupManagerTest, GroupRequestsCarryTheirFieldsAndChatdKeepsTheGroups) {
    auto made = Create("g1", "Knights", CsdkChatCode::CODE_SUCCEED);
    ASSERT_TRUE(made);
    const std::string groupId = made->group().groupid();
    EXPECT_EQ(made->group().owner(), me->uid);
    auto sent = Posted<group::GroupCreateRequest>(V2("/group/create")).back();
    EXPECT_EQ(sent.grouptype(), "guild");
    EXPECT_EQ(sent.title(), "Knights");
    // Fields not set in the request record go out empty.
    EXPECT_TRUE(sent.iconurl().empty());
    EXPECT_EQ(sent.uids_size(), 0);
    // The kind and custom id are the same as before, so chatd reports the existing group and makes
    // no second one.
    Create("g1", "", CsdkChatCode::CODE_GROUP_CREATE_EXISTS);

    // Another user joins it without a title; nothing but the kind and custom id are sent.
    auto bob = OtherUser("s1", "r2");
    // From here the group has two members, which the totals of 2 below rely on.
    chatd->social().groups().Join(bob.uid, "s1", Room("guild", "g1"));
    CsdkChatGroupJoinReq join;
    join.groupType = "world";
    join.customId = "w1";
    RoomAnswers<group::GroupJoinResponse, group::GroupJoinRequest> joined;
    groups->Join(
        join, "join", joined.Callback(), [](auto&&...) {}, [](auto&&...) {});
    ASSERT_TRUE(Await(joined));
    EXPECT_EQ(joined.Get<0>(), CsdkChatCode::CODE_SUCCEED);
    EXPECT_TRUE(static_cast<bool>(joined.Get<5>()));
    EXPECT_TRUE(static_cast<bool>(joined.Get<6>()));
    EXPECT_TRUE(Posted<group::GroupJoinRequest>(V2("/group/join")).back().title().empty());

    // Find fills the signed-in identity into its record.
    CsdkChatGroupFindReq find;
    find.groupId = groupId;
    ReplyAnswers<group::GroupFindResponse, group::GroupFindRequest> found;
    groups->Find(find, "find", found.Callback());
    // Checked before Await on purpose: the manager fills the caller's own record during the call,
    // not when the answer arrives.
    EXPECT_EQ(find.productId, Product().id);
    EXPECT_EQ(find.serverId, "s1");
    ASSERT_TRUE(Await(found));
    EXPECT_EQ(found.Get<2>()->group().title(), "Knights");

    // Members: a server id given is kept, an empty one filled.
    CsdkChatRoomMemberReq members;
    members.groupId = groupId;
    // With a page size of 1 the answer lists one member while the total still counts both.
    members.pageNo = 0;
    members.pageSize = 1;
    members.serverId = "s9";
    ReplyAnswers<group::GroupUserListResponse, group::GroupUserListRequest> page;
    groups->ChatRoomMembers(members, page.Callback());
    EXPECT_EQ(members.serverId, "s9");
    ASSERT_TRUE(Await(page));
    EXPECT_EQ(page.Get<2>()->list_size(), 1);
    EXPECT_EQ(page.Get<2>()->page().total(), 2);
    // The counterpart of the request above: its server id is empty, so it is filled from the
    // sign-in along with the product id.
    CsdkChatRoomMemberReq unfilled;
    unfilled.groupId = groupId;
    ReplyAnswers<group::GroupUserListResponse, group::GroupUserListRequest> second;
    groups->ChatRoomMembers(unfilled, second.Callback());
    EXPECT_EQ(unfilled.serverId, "s1");
    EXPECT_EQ(unfilled.productId, Product().id);
    ASSERT_TRUE(Await(second));

    CsdkChatGroupDataReq data;
    data.groupId = groupId;
    ReplyAnswers<group::GroupDataResponse, group::GroupDataRequest> counts;
    groups->GroupUpdateData(data, counts.Callback());
    ASSERT_TRUE(Await(counts));
    EXPECT_EQ(counts.Get<2>()->item().usercount(), 2);

    CsdkChatGroupUpdateReq update;
    update.groupId = groupId;
    update.title = "Paladins";
    ReplyAnswers<group::GroupUpdateResponse, group::GroupUpdateRequest> updated;
    groups->GroupUpdateProfile(update, nullptr, updated.Callback());
    ASSERT_TRUE(Await(updated));
    EXPECT_EQ(updated.Get<0>(), CsdkChatCode::CODE_SUCCEED);
    // Read from chatd's own store, which proves that the change arrived and was not just
    // acknowledged.
    EXPECT_EQ(chatd->social().groups().Find(groupId)->title, "Paladins");

    CsdkChatGroupQuitReq quit;
    quit.groupId = groupId;
    ReplyAnswers<group::GroupQuitResponse, group::GroupQuitRequest> left;
    groups->Quit(quit, "quit", left.Callback());
    ASSERT_TRUE(Await(left));
    EXPECT_EQ(left.Get<0>(), CsdkChatCode::CODE_SUCCEED);
    // A new collector, so that the code read below belongs to the second quit.
    ReplyAnswers<group::GroupQuitResponse, group::GroupQuitRequest> again;
    groups->Quit(quit, "quit", again.Callback());
    ASSERT_TRUE(Await(again));
    EXPECT_EQ(again.Get<0>(), CsdkChatCode::CODE_NOT_JOIN_GROUP);

    // The owner dismisses it, also after leaving it.
    ReplyAnswers<group::GroupDismissResponse, group::GroupDismissRequest> dismissed;
    groups->GroupDismiss({groupId}, dismissed.Callback());
    ASSERT_TRUE(Await(dismissed));
    EXPECT_EQ(dismissed.Count(), 1u);
    EXPECT_EQ(dismissed.Get<0>(), CsdkChatCode::CODE_SUCCEED);
    EXPECT_FALSE(chatd->social().groups().Find(groupId));
}

// A session key names its target by role id and server for a single chat, and by custom id and
// server for a room. Both conversations also carry another id, the uid or "g-room", and the test
// fails if that one is sent instead.
TEST_F(GroupManagerTest, PinsNameTheSessionAsTheNewerGenerationDoes) {
    auto bob = OtherUser("s2", "r2", "Bob");
    CsdkChatConversation single(CsdkChatConversationType::Single);
    auto profile = std::make_shared<CsdkChatUserProfile>();
    profile->uid = bob.uid;
    profile->roleId = "r2";
    profile->serverId = "s2";
    single.SetUserProfile(profile);
    CsdkChatConversation room(CsdkChatConversationType::ChatRoom);
    auto roomStruct = std::make_shared<CsdkChatRoomStruct>("world", "g-room", "w7");
    roomStruct->ServerId = "s1";
    room.SetChatRoomStruct(roomStruct);
    // Joined on chatd itself, so the sort request is the only thing the manager has to send for
    // the room.
    chatd->social().groups().Join(me->uid, "s1", Room("world", "w7"));

    struct Case {
        const CsdkChatConversation* conversation;
        int32_t status;
        const char* target;
        const char* server;
        // The session type expected on the wire: 0 for the single chat, 1 for the room.
        int type;
    } cases[] = {{&single, 1, "r2", "s2", 0}, {&room, 0, "w7", "s1", 1}};
    for (const auto& c : cases) {
        ReplyAnswers<v3msg::SessionSortResponse, v3msg::SessionSortRequest> answers;
        groups->SetConvatsationTop(*c.conversation, c.status, answers.Callback());
        ASSERT_TRUE(Await(answers));
        EXPECT_EQ(answers.Get<0>(), CsdkChatCode::CODE_SUCCEED) << answers.Get<1>();
        EXPECT_GT(answers.Get<2>()->time(), 0);
        auto sent = Posted<v3msg::SessionSortRequest>(V3("/message/session/sort")).back();
        EXPECT_EQ(sent.sessionkey().targetid(), c.target);
        EXPECT_EQ(sent.sessionkey().serverid(), c.server);
        EXPECT_EQ(static_cast<int>(sent.sessionkey().sessiontype()), c.type);
        // The status is passed on as given, for 1 as well as for 0.
        EXPECT_EQ(static_cast<int>(sent.status()), c.status);
    }
}

TEST_F(GroupManagerTest, SlotResultsArriveOnTheMainThreadAfterTheReply) {
    Answers<CsdkChatCode, std::string, bool, CsdkGroupDelegateProxy::GroupList> check;
    // The slot has to be set before the call, since the result has no other way back.
    CsdkGroupDelegateProxy::ONCheckRoleInCall = check.Callback();
    groups->CheckRoleInGroup({});
    ASSERT_TRUE(Await(check));
    EXPECT_EQ(check.Count(), 1u);
    // The test runs on the main thread, so the slot must have been called on this same thread.
    EXPECT_EQ(check.Last().thread, std::this_thread::get_id());
    EXPECT_EQ(check.Get<0>(), CsdkChatCode::CODE_SUCCEED);
    // Being in no group is a successful answer with false and an empty list, not an error code.
    EXPECT_FALSE(check.Get<2>());
    EXPECT_TRUE(check.Get<3>().empty());

    auto made = Create("g1", "Knights", CsdkChatCode::CODE_SUCCEED);
    groups->CheckRoleInGroup({});
    // The collector still holds the first answer, so this waits for a second one; Get then reads
    // the newest.
    ASSERT_TRUE(Await(check, 2));
    EXPECT_TRUE(check.Get<2>());
    ASSERT_EQ(check.Get<3>().size(), 1u);
    EXPECT_EQ(check.Get<3>()[0]->customId, "g1");

    Answers<CsdkChatCode, std::string, GroupPtr> find;
    CsdkGroupDelegateProxy::ONGroupFind = find.Callback();
    CsdkChatGroupsArgs args(made->group().groupid());
    groups->GroupFind(args);
    // As with Find, the caller's record is filled during the call.
    EXPECT_EQ(args.serverId, "s1");
    ASSERT_TRUE(Await(find));
    ASSERT_TRUE(find.Get<2>());
    EXPECT_EQ(find.Get<2>()->groupId, made->group().groupid());
    EXPECT_TRUE(find.Get<2>()->id.empty());  // the find form leaves id unset
    CsdkChatGroupsArgs missing("g-none");
    groups->GroupFind(missing);
    ASSERT_TRUE(Await(find, 2));
    EXPECT_EQ(find.Get<0>(), CsdkChatCode::CODE_NOT_FOUND);
    // A group that is not found still reaches the slot, with a null pointer, so a slot has to test
    // it before use.
    EXPECT_FALSE(find.Get<2>());

    Answers<CsdkChatCode, std::string, CsdkGroupDp::GroupList> mine;
    // The group list arrives through CsdkGroupDp, a different slot holder from the one used above.
    CsdkGroupDp::FetchMyGroupsDelegateCreate(mine.Callback());
    groups->LoadMyGroups({});
    ASSERT_TRUE(Await(mine));
    ASSERT_EQ(mine.Get<2>().size(), 1u);
    EXPECT_EQ(mine.Get<2>()[0]->id, made->group().groupid());  // the list form sets id
}

// Entering a group counts from 1, leaving from 0. Adding and removing members share one counter,
// so they get 1 and 2. Joining and quitting a room each count from 0. Entering a list of groups
// continues the counter of entering a single one, which gives 2 and 3.
TEST_F(GroupManagerTest, SocketRequestsNumberEachFamilyFromItsOwnCounter) {
    groups->GroupIntoById("c1", "guild", "Guild");
    groups->GroupOutById("c1", "guild");
    groups->GroupAddMember({"g1", "guild", "", {"u1", "u2"}});
    groups->GroupRemoveMember({"g1", "", "u2", {}});
    groups->RoomInto("room-a");
    groups->RoomQuit("room-a");
    std::vector<CsdkGroupIntoReq> into = {{"guild", "c2"}, {"world", "c3"}};
    groups->GroupInto(&into);
    // A null list is accepted and sends nothing, so the expected calls end with c3.
    groups->GroupInto(nullptr);
    // Each row is the socket call, its sequence number and its arguments in the order sent.
    // GroupInto takes the type first, but the custom id is sent first; empty fields of the member
    // requests are left out.
    const std::vector<Sent> expected = {
        {"IntoGroup", 1, {"c1", "guild", "Guild"}},
        {"OutGroup", 0, {"c1", "guild"}},
        {"AddGroupMember", 1, {"g1", "guild", "u1", "u2"}},
        {"RemoveGroupMember", 2, {"g1", "u2"}},
        {"RoomJoin", 0, {"room-a"}},
        {"RoomQuit", 0, {"room-a"}},
        {"IntoGroup", 2, {"c2", "guild", ""}},
        {"IntoGroup", 3, {"c3", "world", ""}},
    };
    EXPECT_EQ(socket->All(), expected);
}

TEST_F(GroupManagerTest, EveryRoomWhoseJoinFailedIsJoinedAgain) {
    groups->RoomInto("");  // refused: nothing sent, the counter stays
    EXPECT_EQ(socket->Count(), 0u);
    groups->RoomInto("A");
    groups->RoomInto("B");
    groups->RoomInto("C");
    // A room counts as pending from the moment its join is sent, before any reply.
    EXPECT_EQ(groups->PendingRoomJoins(), (std::set<std::string>{"A", "B", "C"}));
    groups->OnRoomIntoBack(CsdkChatCode::CODE_SUCCEED, "B", "ok");
    groups->OnRoomIntoBack(CsdkChatCode::CODE_NOT_FOUND, "A", "no room");
    // Only success takes a room off the list. A stays because its join failed, C because it has no
    // reply yet.
    EXPECT_EQ(groups->PendingRoomJoins(), (std::set<std::string>{"A", "C"}));
    // Retrying sends one new join per pending room in the set's sorted order, with fresh numbers:
    // 0 to 2 are used up, so A gets 3 and C gets 4.
    groups->OnRetryRoomInto();
    auto sent = socket->All();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0], (Sent{"RoomJoin", 0, {"A"}}));
    EXPECT_EQ(sent[3], (Sent{"RoomJoin", 3, {"A"}}));
    EXPECT_EQ(sent[4], (Sent{"RoomJoin", 4, {"C"}}));
    groups->OnRoomIntoBack(CsdkChatCode::CODE_SUCCEED, "A", "ok");
    groups->OnRoomIntoBack(CsdkChatCode::CODE_SUCCEED, "C", "ok");
    groups->OnRetryRoomInto();
    // With nothing pending a retry sends nothing, so the count stays at 3 + 2 = 5.
    EXPECT_EQ(socket->Count(), 5u);
}

TEST_F(GroupManagerTest, EnteringOwnGroupsSkipsThoseWithoutACustomId) {
    user::UserGroupListResponse listed;
    // The group in the middle has no custom id, so the test also shows that skipping it does not
    // end the loop.
    for (const char* customId : {"a", "", "b"}) {
        auto* item = listed.add_list()->mutable_group();
        item->set_groupid(std::string("g-") + customId);
        item->set_customid(customId);
        item->set_type("guild");
        item->set_title(std::string("T") + customId);
    }
    // This route answers the group list request with the three groups prepared above, whatever
    // chatd itself stores.
    chatd->http().AddRoute(ChatdRoute::Of<user::UserGroupListRequest, user::UserGroupListResponse>(
        V2("/user/group/list"), ChatdRoute::Generation::V2, ChatdRoute::Access::LoggedIn,
        [listed](const user::UserGroupListRequest&, const chatd::ChatdCall&) {
            return ChatdReply::Ok(listed);
        }));
    groups->IntoMyGroups();
    ASSERT_TRUE(Pump([&] { return socket->Count() >= 2; }));
    // Pump returns as soon as two calls are in; settling gives a wrong third call time to show up
    // before the comparison.
    Settle();
    // This operation numbers its requests from 1000, apart from the enter counter. The skipped
    // group uses up no number, so the second one gets 1001.
    const std::vector<Sent> expected = {{"IntoGroup", 1000, {"a", "guild", "Ta"}},
                                        {"IntoGroup", 1001, {"b", "guild", "Tb"}}};
    EXPECT_EQ(socket->All(), expected);
    groups->GroupIntoById("c", "guild", "");
    EXPECT_EQ(socket->All().back().seq, 1);  // the enter counter was not touched

    chatd->http().SetFault(V2("/user/group/list"), {ChatdFault::Kind::Code, 2004, "down"});
    groups->IntoMyGroups();
    // A failed list sends nothing on the socket, so the wait is for the second HTTP request
    // instead.
    ASSERT_TRUE(Pump([&] { return RequestCount(V2("/user/group/list")) == 2; }));
    Settle();
    // Still the two groups entered from the list and the single "c"; the failed request added
    // none.
    EXPECT_EQ(socket->Count(), 3u);
}

TEST_F(GroupManagerTest, EveryHttpOperationAnswersAServerErrorOnce) {
    const CsdkChatCode fault = CsdkChatCode::CODE_GROUP_BLOCKED;
    // run makes one operation and returns how many answers came and the code of the last, so that
    // operations with different answer types fit into one table.
    struct Case {
        const char* path;
        std::function<std::pair<size_t, CsdkChatCode>()> run;
    } cases[] = {
        {"/group/find",
         [&] {
             CsdkChatGroupFindReq arg;
             ReplyAnswers<group::GroupFindResponse, group::GroupFindRequest> a;
             groups->Find(arg, "m", a.Callback());
             Await(a);
             return std::pair{a.Count(), a.Get<0>()};
         }},
        {"/group/create",
         [&] {
             CsdkChatGroupCreateReq arg;
             RoomAnswers<group::GroupCreateResponse, group::GroupCreateRequest> a;
             groups->Create(arg, "m", a.Callback(), nullptr);
             Await(a);
             return std::pair{a.Count(), a.Get<0>()};
         }},
        {"/group/join",
         [&] {
             CsdkChatGroupJoinReq arg;
             RoomAnswers<group::GroupJoinResponse, group::GroupJoinRequest> a;
             groups->Join(arg, "m", a.Callback(), nullptr, nullptr);
             Await(a);
             return std::pair{a.Count(), a.Get<0>()};
         }},
        {"/group/quit",
         [&] {
             ReplyAnswers<group::GroupQuitResponse, group::GroupQuitRequest> a;
             // An empty request is enough, because the fault set for the path decides the answer.
             groups->Quit({}, "m", a.Callback());
             Await(a);
             return std::pair{a.Count(), a.Get<0>()};
         }},
        {"/group/user/paging",
         [&] {
             CsdkChatRoomMemberReq req;
             ReplyAnswers<group::GroupUserListResponse, group::GroupUserListRequest> a;
             groups->ChatRoomMembers(req, a.Callback());
             Await(a);
             return std::pair{a.Count(), a.Get<0>()};
         }},
        {"/group/update",
         [&] {
             ReplyAnswers<group::GroupUpdateResponse, group::GroupUpdateRequest> a;
             groups->GroupUpdateProfile({}, nullptr, a.Callback());
             Await(a);
             return std::pair{a.Count(), a.Get<0>()};
         }},
        {"/group/data",
         [&] {
             ReplyAnswers<group::GroupDataResponse, group::GroupDataRequest> a;
             groups->GroupUpdateData({}, a.Callback());
             Await(a);
             return std::pair{a.Count(), a.Get<0>()};
         }},
        {"/group/dismiss",
         [&] {
             ReplyAnswers<group::GroupDismissResponse, group::GroupDismissRequest> a;
             groups->GroupDismiss({}, a.Callback());
             Await(a);
             return std::pair{a.Count(), a.Get<0>()};
         }},
        {"/user/group/list",
         [&] {
             // This operation answers through a static slot and not through a callback argument,
             // so the collector is installed there first. On an error the slot gets an empty list
             // along with the code.
             Answers<CsdkChatCode, std::string, CsdkGroupDp::GroupList> a;
             CsdkGroupDp::FetchMyGroupsDelegateCreate(a.Callback());
             groups->LoadMyGroups({});
             Await(a);
             EXPECT_TRUE(a.Get<2>().empty());
             return std::pair{a.Count(), a.Get<0>()};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The fault is set on one path only, so a case also fails if its operation posts to a
        // different path.
        chatd->http().SetFault(V2(c.path), {ChatdFault::Kind::Code, 4002, "blocked"});
        auto [count, code] = c.run();
        // Cleared before the checks, so that no case runs with the fault of an earlier one.
        chatd->http().ClearFaults();
        EXPECT_EQ(count, 1u);
        EXPECT_EQ(code, fault);
    }
    // Sorting belongs to the newer generation, whose paths are built with V3, so it stands outside
    // the table. The conversation has no room set, yet the request is still sent and answered
    // once.
    chatd->http().SetFault(V3("/message/session/sort"), {ChatdFault::Kind::Code, 4002, "blocked"});
    ReplyAnswers<v3msg::SessionSortResponse, v3msg::SessionSortRequest> sorted;
    groups->SetConvatsationTop(CsdkChatConversation(CsdkChatConversationType::ChatRoom), 1,
                               sorted.Callback());
    ASSERT_TRUE(Await(sorted));
    EXPECT_EQ(sorted.Count(), 1u);
    EXPECT_EQ(sorted.Get<0>(), fault);
}

}  // namespace
}  // namespace vorn::chat
