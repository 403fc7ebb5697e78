/*
 * Tests the hub that ties the topic store, history, sender, chat room and connection together,
 * from before its start to after its disposal. Requests go in through Hub() and server events
 * through the shared event bus; results are read from the fakes' recorded calls, the conversations
 * in Topic(), or the stored preferences. Except where the stopped state is the subject, a test
 * calls Start() first. Settle() lets outstanding answers arrive, and Advance() moves the clock for
 * delayed work, so checks on either must come after them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chat/connection/models/OutGroupSocket.h"
#include "chat/connection/socket/VImMsgBase.h"
#include "chat/data/store/CsdkConversationUtil.h"
#include "chat/data/tests/DataFixture.h"
#include "chat/data/workers/CsdkDelayedTaskMaster.h"
#include "chat/foundation/events/VCEventKeys.h"
#include "engine/core/LogCapture.h"

namespace vorn::chat::testing {
namespace {

using Type = CsdkChatConversationType;
using Code = CsdkChatCode;

struct HubTest : DataFixture {
    // Gives a single conversation an exact unread state: newest 45 and read 40 mean 5 unread. The
    // sequences are set after loading, through Edit, because the profile carries neither of them.
    Conversation Single(const std::string& uid, int64_t newest, int64_t read) {
        auto c = CsdkConversationUtil::ParseConversationByUserProfile(Profile(uid, "r" + uid, "9"),
                                                                      nullptr);
        Topic()->LoadByLocal({c});
        Topic()->Edit(c, [&](CsdkChatConversation& r) {
            r.NewestMsg = Msg("m" + uid, newest);
            r.seq = read;
        });
        return c;
    }
    // The group id also serves as the custom id, so the room can be looked up by one name. The
    // read position is left alone, so the whole newest sequence counts as unread.
    Conversation RoomWith(const std::string& groupId, int64_t newest) {
        auto c = Topic()->AddChatRoomByResp(Type::ChatRoom, Room(groupId, groupId), nullptr);
        Topic()->Edit(c,
                      [&](CsdkChatConversation& r) { r.NewestMsg = Msg("m" + groupId, newest); });
        return c;
    }
    // One bus serves the whole process, so handlers of a disposed hub would go on receiving events
    // unless Dispose takes them off.
    static std::shared_ptr<VCEventCenter> Bus() { return VCEventCenter::Instance(); }
};

// Every operation with a callback or slot, before the start and after Dispose.
void ExpectEachAnswersNotStartedOnce(HubTest& t) {
    // Answers come back on two ways that are checked apart: callbacks write into this list, slots
    // into t.game. Requests that have both must answer on both.
    std::vector<std::string> answers;
    auto note = [&](Code code, const std::string& text) {
        answers.push_back(std::to_string(static_cast<int>(code)) + " " + text);
    };
    auto conversationNote = [&](Code code, Conversation, std::string text) { note(code, text); };
    // The slot is bound anew before each request that reports through it, so four entries at the
    // end mean that each of the four requests answered.
    t.BindCreate();
    t.Hub()->RecentConversationCreate(
        Type::Single, "r1", "9", std::make_shared<CsdkSingleConversationArgs>("r1", "9"), nullptr);
    t.BindCrossCreate();
    t.Hub()->RecentConversationCreateCrossServer("7", "r1", nullptr, nullptr);
    t.BindCreate();
    t.Hub()->RecentConversationByUid("u1", conversationNote, nullptr);
    t.BindCreate();
    t.Hub()->RecentConversationPullChatRoom("g1", conversationNote, nullptr);
    t.BindCreate();
    t.Hub()->RecentConversationPullSystem(Type::Custom, "s1", conversationNote, nullptr);
    t.BindDelete();
    t.Hub()->RecentConversationDelete(Type::Single, "Single:u1");
    // The message is null here and below; the answer is still the not-started one, so the state is
    // checked before the arguments.
    t.Hub()->SendMessage(
        nullptr, [&](const Code& c, const std::string& s, const auto&) { note(c, s); }, false);
    t.Hub()->LocalMessage(nullptr, [&](Code c, std::string s) { note(c, s); });
    t.Hub()->MessageHistoryPull(
        "0:u1", 10, {},
        [&](const Code& c, const std::string&, const auto&, const bool&, const std::string&,
            const std::string& s, const std::any&) { note(c, s); });
    t.Settle();
    const std::string expected = "-92 " + std::string(CsdkDataService::kNotStartedText);
    // Six callbacks: by uid, pull room, pull system, send, local message and history pull. A
    // request that answered twice would break the count just as a silent one would.
    EXPECT_EQ(answers, std::vector<std::string>(6, expected));
    // create, by uid, pull room, pull system through the create slot; cross-server; delete.
    EXPECT_EQ(t.game.creates.size(), 4u);
    EXPECT_EQ(t.game.crossCreates.size(), 1u);
    EXPECT_EQ(t.game.deletes.size(), 1u);
    for (const auto* list : {&t.game.creates, &t.game.crossCreates, &t.game.deletes})
        for (const auto& a : *list)
            EXPECT_EQ(std::to_string(static_cast<int>(a.code)) + " " + a.text, expected);
    // A stopped hub must refuse before it reaches the connection, so no profile query may have
    // gone out.
    EXPECT_EQ(t.connection->RoleQueries().size() + t.connection->UidQueries().size(), 0u);
    // Emptied so that the second run, after Dispose, counts its slot answers from zero.
    t.game = {};
}

TEST_F(HubTest, BeforeTheStartAndAfterDisposeNothingIsKeptAndEveryRequestIsAnswered) {
    EXPECT_FALSE(Hub()->RecentConversation());
    EXPECT_EQ(Hub()->GetUnreadCount(Type::Single, "u1", ""), 0);
    EXPECT_EQ(Hub()->GetAllUnreadCount(), 0);
    EXPECT_EQ(Hub()->Topic(), nullptr);
    ExpectEachAnswersNotStartedOnce(*this);

    // The second half takes the hub through a whole life, to show that a disposed hub answers
    // exactly as one that was not started.
    Start();
    ASSERT_TRUE(Hub()->RecentConversation());
    Hub()->Dispose();
    ExpectEachAnswersNotStartedOnce(*this);
}

TEST_F(HubTest, DisposeThenANewStartGivesFreshCachesAndWorkers) {
    Start();
    // The old topic and hub are kept past Dispose, to see that the topic was emptied and that the
    // next start makes new objects.
    auto firstTopic = Topic();
    const auto firstIds = Hub()->WorkIdsNow();
    for (int32_t id : {firstIds.topicDelayed, firstIds.newMsgDistribute, firstIds.frameNotify,
                       firstIds.chatRoomDelayed, firstIds.chatRoomRetry})
        EXPECT_GT(id, 0);
    EXPECT_EQ(Hub()->TaskMaster()->Count(), 5);
    Single("u1", 5, 0);
    auto firstHub = Hub();
    Hub()->Dispose();
    EXPECT_EQ(firstTopic->SingleCount(), 0);
    EXPECT_EQ(history->calls.back(), "clear");

    Start();
    EXPECT_NE(Hub(), firstHub);
    EXPECT_NE(Topic(), firstTopic);
    EXPECT_EQ(Topic()->SingleCount(), 0);
    // Every new worker id is compared with all five old ones, not just the one of the same role:
    // an id left over from the first hub must not name a worker of the second.
    const auto ids = Hub()->WorkIdsNow();
    for (int32_t id : {ids.topicDelayed, ids.newMsgDistribute, ids.frameNotify, ids.chatRoomDelayed,
                       ids.chatRoomRetry}) {
        EXPECT_GT(id, 0);
        for (int32_t old : {firstIds.topicDelayed, firstIds.newMsgDistribute, firstIds.frameNotify,
                            firstIds.chatRoomDelayed, firstIds.chatRoomRetry})
            EXPECT_NE(id, old);
    }
    // The old hub's handlers are gone: an event reaches the new hub only.
    Bus()->Send(VCEventKeys::RT_RoomJoin, Code::CODE_SUCCEED, std::string(), std::string("g1"));
    // A count of 2 would mean that the first hub is still listening on the shared bus.
    EXPECT_EQ(connection->CountCalls("OnRoomIntoBack 2000 g1"), 1);
}

TEST_F(HubTest, UnreadCountsAreSixtyFourBitAndNeverBelowZero) {
    Start();
    // Unread is the newest sequence minus the read one, with 0 as the floor: 45 - 40 = 5, while 5
    // - 9 gives 0. For "c" the low 32 bits of 3 << 33 are all zero, so a count cut to 32 bits
    // could not come out right.
    Single("a", 45, 40);
    Single("b", 5, 9);          // read ahead of the newest: 0, not -4
    Single("c", 3LL << 33, 1);  // past 32 bits
    RoomWith("g1", 7);          // first snapshot pending: read 0
    Topic()->CreateSystem(Type::Custom, "sys", nullptr, nullptr);
    Topic()->Edit(Topic()->CustomBySessionId("3:sys"),
                  [](CsdkChatConversation& c) { c.NewestMsg = Msg("s", 100); });
    EXPECT_EQ(Hub()->GetUnreadCount(Type::Single, "a", ""), 5);
    EXPECT_EQ(Hub()->GetUnreadCount(Type::Single, "b", ""), 0);
    EXPECT_EQ(Hub()->GetUnreadCount(Type::Single, "c", ""), (3LL << 33) - 1);
    EXPECT_EQ(Hub()->GetUnreadCount(Type::ChatRoom, "g1", "world"), 7);
    EXPECT_EQ(Hub()->GetUnreadCount(Type::Custom, "sys", ""), 0) << "customs never count";
    // The custom conversation's 100 must be missing here too. The sum is 5 + 0 + 25769803775 + 7 =
    // 25769803787.
    EXPECT_EQ(Hub()->GetAllUnreadCount(), 5 + 0 + ((3LL << 33) - 1) + 7);
}

TEST_F(HubTest, ClearingTheUnreadCountPersistsTheReadPosition) {
    Start();
    RoomWith("7782", 63);
    Single("u2", 0, 0);
    // Takes the newest message away altogether, which differs from a newest message with sequence
    // 0: there is then no sequence to store as read.
    Topic()->Edit(Topic()->SingleBySessionId("0:u2"),
                  [](CsdkChatConversation& c) { c.NewestMsg = nullptr; });
    Hub()->ClearUnreadCount(Type::Single, "u2", "");
    EXPECT_FALSE(CsdkConversationReadSeqStroage::HaveRoleID("500")) << "nothing without a newest";

    Hub()->ClearUnreadCount(Type::ChatRoom, "7782", "world");
    EXPECT_EQ(Hub()->GetUnreadCount(Type::ChatRoom, "7782", "world"), 0);
    // The read position becomes the newest sequence, 63. All positions of a role share one
    // preference entry named by the role, a JSON object whose keys have the form that ReadSeqKey
    // returns.
    EXPECT_EQ(engine::PlayerPreferences::GetString("500"), R"({"9/500/1:7782":63})");
}

TEST_F(HubTest, FailedRoomJoinsWithinOnePeriodLeadToOneRetry) {
    Start();
    // Three failures arrive before the clock moves. Each is passed to the connection at once, but
    // they share a single delayed retry.
    for (const char* room : {"g1", "g2", "g3"})
        Bus()->Send(VCEventKeys::RT_RoomJoin, Code::CODE_REALTIME_RECEIVE_ERROR, std::string("x"),
                    std::string(room));
    Bus()->Send(VCEventKeys::RT_RoomJoin, Code::CODE_SUCCEED, std::string(), std::string("g4"));
    EXPECT_EQ(connection->CountCalls("OnRoomIntoBack -195 g2"), 1);
    EXPECT_EQ(connection->CountCalls("OnRoomIntoBack 2000 g4"), 1);
    // The steps add up: nothing at 14.0, one retry by 15.1. The further 15.1 covers another full
    // period and shows that the retry does not repeat itself.
    Advance(14.0);
    EXPECT_EQ(connection->CountCalls("OnRetryRoomInto"), 0);
    Advance(1.1);
    EXPECT_EQ(connection->CountCalls("OnRetryRoomInto"), 1);
    Advance(15.1);
    EXPECT_EQ(connection->CountCalls("OnRetryRoomInto"), 1) << "a success queues nothing";
}

TEST_F(HubTest, GroupJoinAndQuitRepliesReachTheGroupSlots) {
    Start();
    std::vector<std::string> into, out;
    // The returned slot writes into the caller's vector by reference, so that vector must outlive
    // the slot. " group" is added only when a group object came along.
    auto slot = [](std::vector<std::string>& to) {
        return [&to](const Code& c, const std::string& t, const std::shared_ptr<CsdkChatGroup>& g) {
            to.push_back(std::to_string(static_cast<int>(c)) + " " + t + (g ? " group" : ""));
        };
    };
    CsdkGroupDelegateProxy::ONGroupInto.Set(slot(into));
    // A success with a body gives the slot nothing and leaves it bound. The success without a body
    // that follows is turned into 2001 and uses the slot up, so it is set again for the next case.
    Bus()->Send(VCEventKeys::CsdkChatConnectOp_OpGroupJoinReply, Code::CODE_SUCCEED,
                std::make_shared<CsdkChatGroupIntoResp>(), std::string());
    Bus()->Send(VCEventKeys::CsdkChatConnectOp_OpGroupJoinReply, Code::CODE_SUCCEED,
                std::shared_ptr<CsdkChatGroupIntoResp>(), std::string());
    CsdkGroupDelegateProxy::ONGroupInto.Set(slot(into));
    Bus()->Send(VCEventKeys::CsdkChatConnectOp_OpGroupJoinReply, Code::CODE_GROUP_BLOCKED,
                std::shared_ptr<CsdkChatGroupIntoResp>(), std::string("blocked"));
    // The slot was used up by "blocked", so "again" must not show in the list.
    Bus()->Send(VCEventKeys::CsdkChatConnectOp_OpGroupJoinReply, Code::CODE_GROUP_BLOCKED,
                std::shared_ptr<CsdkChatGroupIntoResp>(), std::string("again"));

    // The group-quit socket reply (op 41) goes through the socket layer's own model.
    CsdkGroupDelegateProxy::ONGroupOut.Set(slot(out));
    const std::string body = R"({"code":4001,"msg":"not in","data":null})";
    auto reply = std::make_shared<VImMsgBase>(40, 41, 7);
    reply->Data(std::vector<uint8_t>(body.begin(), body.end()));
    // Calls the socket's handler directly with a finished reply, as the connection would. The
    // second argument, for posting a message back, does nothing because no answer is expected.
    std::make_shared<OutGroupSocket>("c1", "world")
        ->OnVImMsg()(reply, [](int32_t, int32_t, int32_t, VImMsgPostType) {});
    Settle();
    EXPECT_EQ(into, (std::vector<std::string>{"2001 resp is null", "4002 blocked"}));
    EXPECT_EQ(out, std::vector<std::string>{"4001 " + body})
        << "the socket layer's text is the reply";
}

TEST_F(HubTest, RoomQuitEventsSoftDeleteTheRoomAndDropItsRetry) {
    Start();
    Topic()->AddChatRoomByResp(Type::ChatRoom, Room("g1", "c1"), nullptr);
    Topic()->AddChatRoomByResp(Type::ChatRoom, Room("g2", "c2"), nullptr);
    Topic()->AddChatRoomByResp(Type::ChatRoom, Room("g3", "c3"), nullptr);
    // Queues a join for c1, so that the quit of g1 below has a pending retry to remove.
    Hub()->ChatRoomRetryAppendJoin(CsdkChatRoomJoinArg("world", "c1", ""));
    // Adding the rooms may have left calls of its own; from here on only the quits are recorded.
    connection->ClearCalls();

    CsdkDataService::GroupQuitedEvent quited;
    quited.mutable_group()->set_groupid("g1");
    quited.mutable_group()->set_customid("c1");
    Bus()->Send(VCEventKeys::VTE_GroupQuited, Code::CODE_SUCCEED, quited, std::string());
    // Only the group id is set, so the room with custom id c2 has to be found by g2 alone.
    CsdkDataService::GroupMemberRemovedEvent removed;
    removed.mutable_group()->set_groupid("g2");
    // The failed event must change nothing. The single "RoomQuit g2" in the list below belongs to
    // the success after it.
    Bus()->Send(VCEventKeys::VTE_GroupMemberRemoved, Code::CODE_FAIL, removed, std::string());
    Bus()->Send(VCEventKeys::VTE_GroupMemberRemoved, Code::CODE_SUCCEED, removed, std::string());
    CsdkDataService::MessageGroup group;
    group.set_groupid("g3");
    group.set_customid("c3");
    group.set_type("world");
    Bus()->Send(VCEventKeys::CsdkChatConnect_OnGroup_Quit, Code::CODE_SUCCEED, group,
                std::string());

    // Each of the three kinds of quit event must hide its room: own quit, removal as a member, and
    // the connection's group quit.
    for (const char* mark : {"ChatRoom:world:c1", "ChatRoom:world:c2", "ChatRoom:world:c3"})
        EXPECT_EQ(Topic()->QueryByMark(Type::ChatRoom, mark), nullptr) << mark;
    EXPECT_EQ(connection->Calls(),
              (std::vector<std::string>{"RoomQuit g1", "RoomQuit g2", "RoomQuit g3"}));
    Advance(5.1);
    EXPECT_TRUE(chatRoom->Replays().empty()) << "the quit removed the pending join";
}

TEST_F(HubTest, PushesSessionListsAndGroupEntriesAreRouted) {
    Start();
    CsdkDataService::MessagePackage package;
    package.set_sessionid("1:g1");
    Bus()->Send(VCEventKeys::RT_MsgObserverRt, Code::CODE_SUCCEED, package, std::string("ok"));
    EXPECT_EQ(observer->Packages(), std::vector<std::string>{"2000 1:g1 ok"});

    // One session has every part filled in and the other just its id, to cover the defaults: the
    // second still gets a topStruct, with time 0, and a null last message.
    std::vector<CsdkDataService::UserSession> sessions(2);
    sessions[0].set_sessionid("0:u1");
    sessions[0].set_title("peer");
    sessions[0].mutable_sort()->set_status(
        zezedu::client::v2::dto::message::model::UserSessionSort::Enable);
    sessions[0].mutable_sort()->set_time(77);
    *sessions[0].mutable_last() = Message("m1", 1);
    sessions[1].set_sessionid("1:g2");
    Bus()->Send(VCEventKeys::SessionList_load_After, Code::CODE_SUCCEED, sessions);
    const auto items = observer->Sessions();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->title, "peer");
    EXPECT_EQ(items[0]->topStruct->status, ConversationTopStatusEnum::Enable);
    EXPECT_EQ(items[0]->topStruct->topTime, 77);
    ASSERT_NE(items[0]->last, nullptr);
    EXPECT_EQ(items[0]->last->msgId, "m1");
    EXPECT_EQ(items[1]->topStruct->topTime, 0);
    EXPECT_EQ(items[1]->last, nullptr);

    // A joined group is added as a room and entered; its change reaches the watchers.
    std::vector<std::string> changes;
    CsdkChatRoomDp::AddChatRoomChange([&](const Code&, const CsdkChatGroupOperator& op,
                                          const std::shared_ptr<CsdkChatGroupResp>& r,
                                          const std::string&) {
        changes.push_back(std::to_string(static_cast<int>(op)) + " " + r->groupId);
    });
    CsdkDataService::MessageGroup group;
    group.set_groupid("g9");
    group.set_customid("c9");
    group.set_type("world");
    // Two events report the same group. The first adds the room and tells the watchers; the second
    // enters it again without a second change, hence one change but two RoomInto calls.
    Bus()->Send(VCEventKeys::VTE_GroupJoined, Code::CODE_SUCCEED, group, std::string());
    Bus()->Send(VCEventKeys::CsdkChatConnect_OnGroup_Into, Code::CODE_SUCCEED, group,
                std::string());
    Settle();
    EXPECT_EQ(changes, std::vector<std::string>{"1 g9"});
    EXPECT_EQ(connection->CountCalls("RoomInto g9"), 2);
    auto room = Topic()->QueryByMark(Type::ChatRoom, "ChatRoom:world:c9");
    ASSERT_NE(room, nullptr);
    // The event carries no product id, so "p1" shows that the room was completed from what the
    // client already knows.
    EXPECT_EQ(room->ChatRoomStruct()->ProductId, "p1");
}

TEST_F(HubTest, ForwardingAndTheOwnUser) {
    Start();
    // Starting alone saves this mapping; nothing has been asked of the hub yet.
    EXPECT_EQ(connection->CountCalls("SaveRoleMappingByUid r500 500"), 1);
    EXPECT_EQ(Hub()->LocalUserUid(), "9.r500");
    EXPECT_EQ(Hub()->ReadSeqKey("0:u1"), "9/500/0:u1");

    std::vector<std::string> answers;
    // The null message still gets the sender's answer, so a started hub passes it on unchecked.
    // The flag goes in as true and must reach the sender as false.
    Hub()->SendMessage(
        nullptr, [&](const Code&, const std::string& s, const auto&) { answers.push_back(s); },
        true);
    EXPECT_EQ(sender->sends, std::vector<bool>{false}) << "the resend flag is never passed on";
    Hub()->LocalMessage(nullptr, [&](Code, std::string s) { answers.push_back(s); });
    Hub()->MessageHistoryPull("0:u1", 10, {}, nullptr);
    // The hub answers this one itself: without a conversation it reports 2001 and hands back a
    // null one, which is why " conv " is missing from the text.
    Hub()->ConversationSetTop(
        nullptr, 1, [&](const Code& c, const Conversation& conv, const std::string& s) {
            answers.push_back(std::to_string(static_cast<int>(c)) + (conv ? " conv " : " ") + s);
        });
    EXPECT_EQ(answers, (std::vector<std::string>{"sent", "stored", "2001 conversation is null"}));
    EXPECT_EQ(history->calls, std::vector<std::string>{"pull 0:u1"});

    // The capture begins right before the call, so the one warning counted can only come from the
    // empty mark.
    engine::LogCapture log;
    Hub()->AddFrameNotify("", [] {});
    EXPECT_EQ(log.Count(engine::LogKind::Warning, "AddFrameNotify with Null or Empty mark"), 1);
}

}  // namespace
}  // namespace vorn::chat::testing
