/*
 * Tests what a chat room conversation takes from a history request: its newest message, its read
 * position and its unread count. Adding a room posts the request, the test replies through the
 * recorded connection, and the result is read inside Topic()->Edit or as the lists and resets the
 * game receives after a frame pass. Read positions come from a static map keyed by server, user
 * and session id.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chat/data/tests/DataFixture.h"
#include "engine/core/LogCapture.h"

namespace vorn::chat::testing {
namespace {

using Type = CsdkChatConversationType;
using Code = CsdkChatCode;

struct SnapshotTest : DataFixture {
    void SetUp() override {
        DataFixture::SetUp();
        Start();
    }
    // Adds the room and answers its snapshot request with the messages.
    Conversation AddRoom(const std::string& groupId, const std::vector<PbMessage>& messages) {
        // Adding the room posts the request, so the last recorded one belongs to this room.
        auto room =
            Topic()->AddChatRoomByResp(Type::ChatRoom, Room(groupId, "c" + groupId), nullptr);
        connection->Histories().back().Reply(messages);
        return room;
    }
    // Looks the room up by its custom id, "c" plus the group id, whereas session ids are built as
    // "1:" plus the group id.
    int64_t Unread(const std::string& groupId) {
        return Hub()->GetUnreadCount(Type::ChatRoom, "c" + groupId, "world");
    }
};

TEST_F(SnapshotTest, TheNewestMessageIsTheGreatestIdAndStartsTheReadPosition) {
    LogHelperScope logging;
    engine::LogCapture log;
    // Arrival order and sequence disagree with the id order on purpose.
    auto room = AddRoom("g1", {Message("a5", 50), Message("a9", 45), Message("a2", 60)});
    const auto post = connection->Histories().at(0);
    EXPECT_EQ(post.request.sessionid(), "1:g1");
    EXPECT_EQ(post.request.size(), 10) << "the default keeps no newest messages: 0 + 10";
    Topic()->Edit(room, [](const CsdkChatConversation& c) {
        ASSERT_NE(c.NewestMsg, nullptr);
        // "a9" is neither the first to arrive nor the one with the highest sequence, so a choice
        // by arrival or by sequence would fail here.
        EXPECT_EQ(c.NewestMsg->msgId, "a9");
        EXPECT_EQ(c.seq, 45);
        EXPECT_EQ(c.NewestSimpleDesc, "[text]");
        EXPECT_EQ(c.NewestTime, 1045);
        EXPECT_TRUE(c.NewestMsgItem.empty());
    });
    // The room had no stored position, so reading starts at the newest message's 45 and 45 - 45
    // leaves nothing unread.
    EXPECT_EQ(Unread("g1"), 0);
    EXPECT_EQ(log.Count(engine::LogKind::Log,
                        "cancel cc.Conf.NewestMsgItemCount 0 cc.Mark: ChatRoom:world:cg1"),
              1);
    FramePass();
    ASSERT_FALSE(game.lists.empty()) << "02.RC.Refresh";
    EXPECT_EQ(game.lists.back().at(0)->NewestMsg->msgId, "a9");

    // A later snapshot of the same object keeps its read position.
    Topic()->Try2AppendConversationMsgSnapShoot(room);
    connection->Histories().back().Reply({Message("a9", 45), Message("b1", 52)});
    Topic()->Edit(room, [](const CsdkChatConversation& c) {
        EXPECT_EQ(c.NewestMsg->msgId, "b1");
        EXPECT_EQ(c.seq, 45);
    });
    // The read position stays at 45 while the newest sequence moves to 52, giving 52 - 45 = 7.
    EXPECT_EQ(Unread("g1"), 7);
}

TEST_F(SnapshotTest, AStoredReadPositionCountsTheUnread) {
    // Stored before the room is added, as the reply takes its starting position from here. The
    // count is 45 - 40 = 5, a difference of sequences, although a single message arrived.
    CsdkConversationReadSeqStroage::Set("9/500/1:g2", 40);
    AddRoom("g2", {Message("m45", 45)});
    EXPECT_EQ(Unread("g2"), 5);

    // What the signed-in role (user 500) wrote in the room is read, and all before it.
    CsdkConversationReadSeqStroage::Set("9/500/1:g8", 40);
    AddRoom("g8", {Message("m45", 45), Message("m44", 44, "500"), Message("m43", 43)});
    // The own message at 44 lifts the position from 40 to 44, leaving 45 - 44 = 1, and the raised
    // position is written back to the map.
    EXPECT_EQ(Unread("g8"), 1);
    EXPECT_EQ(CsdkConversationReadSeqStroage::Find("9/500/1:g8"), 44);
}

TEST_F(SnapshotTest, ARoomTypesCountKeepsThatManyNewestMessagesNewestFirst) {
    // Must be set before the room is added, because the request size depends on it: 2 + 10 = 12.
    CsdkStaticSetting::SetChatRoomNestMsgCountByType(CsdkStaticSetting::CountMap{{"world", 2}});
    auto room = AddRoom("g3", {Message("m1", 1), Message("m3", 3), Message("m2", 2)});
    EXPECT_EQ(connection->Histories().at(0).request.size(), 12);
    Topic()->Edit(room, [](const CsdkChatConversation& c) {
        ASSERT_EQ(c.NewestMsgItem.size(), 2u);
        EXPECT_EQ(c.NewestMsgItem[0]->msgId, "m3");
        EXPECT_EQ(c.NewestMsgItem[1]->msgId, "m2");
    });
}

TEST_F(SnapshotTest, MessagesOfBlockedSendersAndFailedOrLateReplies) {
    filter->blocked = {"bad"};
    auto blocked = AddRoom("g4", {Message("m1", 1, "bad"), Message("m2", 2, "bad")});
    Topic()->Edit(blocked, [](const CsdkChatConversation& c) {
        EXPECT_EQ(c.NewestMsg, nullptr);
        EXPECT_EQ(c.NewestSimpleDesc, "");
        EXPECT_EQ(c.NewestTime, 0);
    });
    // "m2" has the greater id but a blocked sender, so the choice falls back to "m1".
    auto mixed = AddRoom("g5", {Message("m1", 1, "good"), Message("m2", 2, "bad")});
    Topic()->Edit(mixed,
                  [](const CsdkChatConversation& c) { EXPECT_EQ(c.NewestMsg->msgId, "m1"); });

    // A failed request leaves the conversation as it was and tells nobody.
    auto failed = Topic()->AddChatRoomByResp(Type::ChatRoom, Room("g6", "cg6"), nullptr);
    // Delivers the refresh caused by adding the room, so that a list seen later could come from
    // the failed reply alone.
    FramePass();
    game.lists.clear();
    connection->Histories().back().Reply({Message("m1", 1)}, Code::CODE_SYSTEM_ERROR, "down");
    FramePass();
    EXPECT_TRUE(game.lists.empty());
    Topic()->Edit(failed, [](const CsdkChatConversation& c) { EXPECT_EQ(c.NewestMsg, nullptr); });

    // A reply for a room evicted meanwhile writes its own object but never brings it back.
    auto evicted = Topic()->AddChatRoomByResp(Type::ChatRoom, Room("g7", "cg7"), nullptr);
    // Copied now, since the last recorded request will belong to another room after the loop.
    const auto pending = connection->Histories().back();
    // Twenty more rooms on top of the four already added exceed the 20 that are kept, which pushes
    // "g7" out.
    for (int i = 0; i < 20; ++i)
        Topic()->AddChatRoomByResp(
            Type::ChatRoom, Room("x" + std::to_string(i), "cx" + std::to_string(i)), nullptr);
    ASSERT_EQ(Topic()->ChatRoomBySessionId("1:g7"), nullptr);
    pending.Reply({Message("m1", 1)});
    EXPECT_EQ(Topic()->ChatRoomBySessionId("1:g7"), nullptr);
    EXPECT_EQ(Topic()->ChatRoomCount(), 20);
}

TEST_F(SnapshotTest, AnUpdateReloadsTheHistoryThenResetsTheMessageWatcher) {
    auto room = AddRoom("g1", {Message("m1", 1)});
    history->calls.clear();
    history->resets.clear();
    // Baseline for telling whether a reset led to a new request.
    const size_t posts = connection->Histories().size();

    Topic()->UpdateChatRoomSnapShoot();
    ASSERT_EQ(history->resets.size(), 1u);
    EXPECT_EQ(history->resets[0].sessionId, "1:g1");
    // The test answers the history reset itself; the snapshot request waits for that answer and
    // follows success alone.
    history->resets[0].reset(Code::CODE_SYSTEM_ERROR, "1:g1", {}, nullptr, "down");
    FramePass();
    EXPECT_EQ(connection->Histories().size(), posts) << "a failed reset fetches nothing";
    EXPECT_TRUE(game.resets.empty());

    Topic()->UpdateChatRoomSnapShoot();
    history->resets.back().reset(Code::CODE_SUCCEED, "1:g1", {}, nullptr, "");
    ASSERT_EQ(connection->Histories().size(), posts + 1);
    // Blocked after the room was first filled, so the new reply has to be filtered again: "m2" is
    // greater but must not become the newest.
    filter->blocked = {"u2"};
    connection->Histories().back().Reply({Message("m1", 1), Message("m2", 2, "u2")});
    FramePass();
    Topic()->Edit(room, [](const CsdkChatConversation& c) { EXPECT_EQ(c.NewestMsg->msgId, "m1"); });
    ASSERT_EQ(game.resets.size(), 1u);
    EXPECT_EQ(game.resets[0].first, CsdkRecentConversationOp::ResetOne);
    EXPECT_EQ(game.resets[0].second->SessionMark(), "1:g1");
    // The game receives a different object from the one in the store.
    EXPECT_NE(game.resets[0].second, room);
    EXPECT_EQ(history->calls.back(), "reset 1:g1") << "the further reload";
}

}  // namespace
}  // namespace vorn::chat::testing
