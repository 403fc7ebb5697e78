/*
 * Runs CsdkChatMsgHistory against the fixture's fake connection: a pull is answered from the
 * memory cache at once, or it posts a request that the test answers by hand through
 * LastPost().Reply. Each answer to the game lands in `answers` in order of arrival, so its size
 * after a pull tells whether the cache served it or a post is still waiting. Cache resets take the
 * same route with their own callback. A post must exist before it is replied to, so tests check
 * the count of posts where the choice between cache and server matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chat/data/history/CsdkChatMsgHistory.h"
#include "chat/data/tests/DataFixture.h"
#include "engine/core/LogCapture.h"

namespace vorn::chat::testing {
namespace {

using Code = CsdkChatCode;

// One call of the pull callback. The session id and the extra are left out, so a test that cares
// about them needs its own callback.
struct Answer {
    Code code;
    std::vector<std::string> ids;
    bool more;
    std::string cursor;
    std::string text;
};

// Messages seq from..to (newest first) of conversation target, ids "m<seq>", each following
// the one before it.
std::vector<PbMessage> Page(int from, int to, const std::string& sender = "u1") {
    // The number in an id is the sequence plus 100: Page(11, 40) runs from "m140" down to "m111".
    // With three digits throughout, the order of the ids as text is the order of the sequences.
    // The "Last" link marks sequence 1 as the start of the conversation.
    std::vector<PbMessage> list;
    for (int seq = to; seq >= from; --seq) {
        PbMessage m = Message("m" + std::to_string(100 + seq), seq, sender);
        m.set_prevmsgid(seq == 1 ? "Last" : "m" + std::to_string(100 + seq - 1));
        list.push_back(m);
    }
    return list;
}

// Start() has to come before the history is made, since the history is built on the hub that Hub()
// returns at that moment. The `history` member here hides the recording one of DataFixture, so
// these tests run the actual class.
struct HistoryPullTest : DataFixture {
    std::shared_ptr<CsdkChatMsgHistory> history;
    std::vector<Answer> answers;

    void SetUp() override {
        DataFixture::SetUp();
        Start();
        history = std::make_shared<CsdkChatMsgHistory>(Hub());
    }
    // The callback holds the fixture by its plain address, so it may only run while the test is
    // alive.
    CsdkMsgHistoryDp::MsgHistoryPullCall Call() {
        return [this](const Code& code, const std::string&, const CsdkMsgHistoryDp::MsgList& list,
                      const bool& more, const std::string& cursor, const std::string& text,
                      const std::any&) {
            std::vector<std::string> ids;
            for (const auto& m : list) ids.push_back(m->msgId);
            answers.push_back({code, ids, more, cursor, text});
        };
    }
    void Pull(const std::string& session, int32_t size, const std::string& cursor = "",
              bool forbidCache = false, bool reverse = false) {
        CsdkHistoryMsgArg arg;
        arg.LastMsgId = cursor;
        arg.IsForbiddenCache = forbidCache;
        arg.Reverse = reverse;
        arg.QueryDirection = CsdkHistoryMsgArg::QueryDirectionType::Oldest;
        history->HistoryPull(session, size, arg, Call());
    }
    // Returns a copy: a reply can itself post the next request, and the copy stays usable while
    // that list grows.
    FakeConnection::HistoryPost LastPost() { return connection->Histories().back(); }
};

TEST_F(HistoryPullTest, TheFirstPullLoadsACachePageAndLaterPullsWalkItThenTheServer) {
    // With nothing cached, the game's size of 10 is widened to a cache page of 30. The game still
    // gets 10 of them, m140 to m131, and the cursor is the oldest one handed out.
    Pull("0:u1", 10);
    ASSERT_EQ(connection->Histories().size(), 1u);
    EXPECT_EQ(LastPost().request.size(), 30);
    EXPECT_EQ(LastPost().request.lastmsgid(), "");
    LastPost().Reply(Page(11, 40));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].ids.size(), 10u);
    EXPECT_EQ(answers[0].ids.front(), "m140");
    EXPECT_TRUE(answers[0].more);
    EXPECT_EQ(answers[0].cursor, "m131");

    // The cache answers the next pages at once, then the oldest cached message sends the
    // game's own request to the server, whose answer is not cached.
    Pull("0:u1", 10, answers[0].cursor);
    // Three pages of 10 use up the 30 cached messages: m140 to m131, m130 to m121, m120 to m111.
    // The count of posts stays at 1 until the cursor m111 has nothing older in the cache.
    Pull("0:u1", 10, answers[1].cursor);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[1].ids.front(), "m130");
    EXPECT_EQ(answers[2].ids.back(), "m111");
    EXPECT_EQ(connection->Histories().size(), 1u);
    Pull("0:u1", 10, answers[2].cursor);
    ASSERT_EQ(connection->Histories().size(), 2u);
    EXPECT_EQ(LastPost().request.lastmsgid(), "m111");
    EXPECT_EQ(LastPost().request.size(), 10);
    EXPECT_EQ(LastPost().request.direction(), zezedu::client::v2::dto::message::Oldest);
    LastPost().Reply(Page(1, 10));
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[3].ids.size(), 10u);
    // This page also ends at the "Last" message, yet more stays true because the pull is not
    // reversed; compare the reversed pull in the next test.
    EXPECT_TRUE(answers[3].more);
    EXPECT_EQ(history->MemCache().MessageCount("0:u1"), 30);
}

TEST_F(HistoryPullTest, ForbiddenCacheAndReverseToTheFirstMessage) {
    Pull("0:u1", 5);
    LastPost().Reply(Page(1, 8));
    // Eight messages are cached by now, so only the forbidden cache explains a second post. Its
    // page of three then replaces those eight, which is why the count ends at 3.
    Pull("0:u1", 5, "", true, true);
    ASSERT_EQ(connection->Histories().size(), 2u);
    LastPost().Reply(Page(1, 3));
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers[1].more);  // reversed, and the page reached the "Last" message
    EXPECT_EQ(history->MemCache().MessageCount("0:u1"), 3);
}

TEST_F(HistoryPullTest, ChatRoomPagesOfBlockedSendersAreSkippedWithoutAnAnswerBetween) {
    // All ten messages of the first page are blocked, so the history asks again from the oldest of
    // them, m121, and the game hears nothing until a page has something to show.
    filter->blocked = {"bad"};
    Pull("1:g1", 5);
    LastPost().Reply(Page(21, 30, "bad"));
    EXPECT_TRUE(answers.empty());
    ASSERT_EQ(connection->Histories().size(), 2u);
    EXPECT_EQ(LastPost().request.lastmsgid(), "m121");
    LastPost().Reply(Page(11, 20));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].ids.front(), "m120");

    // Cached pages are filtered too, also the last one (no cursor follows it).
    history->HistoryCacheResetBySession("1:g2", {}, false);
    // A device message has no server id to continue from, so nothing can be asked for next: the
    // game gets an empty answer instead of silence. The client id is needed because the cache
    // refuses messages without one.
    auto blocked = Msg("b1", 0);
    blocked->clientMsgId = "cb1";
    blocked->fromUser = std::make_shared<CsdkCharUserBaseInfo>();
    blocked->fromUser->uid = "bad";
    blocked->m_messageType = CsdkMsgFromEnum::Local;
    history->HistoryCacheAppend("1:g2", {blocked}, false);
    Pull("1:g2", 5);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[1].ids.empty());
    EXPECT_FALSE(answers[1].more);
}

TEST_F(HistoryPullTest, CacheResets) {
    struct ResetAnswer {
        Code code;
        size_t count;
    };
    std::vector<ResetAnswer> resets;
    auto reset = [&](Code code, std::string, ICsdkChatMsgHistory::MsgList list,
                     std::shared_ptr<CsdkMsgStruct>, std::string) {
        resets.push_back({code, list.size()});
    };
    // A reply without a body leaves an empty cache, which then answers pulls itself.
    history->HistoryMsgCacheLoad4ResetCache(nullptr, "0:u1", false, reset);
    // The callback is called directly, since the case needs a null body, which differs from a body
    // with an empty list as used further down.
    connection->Histories().back().callback(
        Code::CODE_SUCCEED, "", nullptr,
        std::make_shared<HistoryRequest>(connection->Histories().back().request),
        connection->Histories().back().extra, nullptr);
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_TRUE(history->MemCache().CacheHas("0:u1"));
    Pull("0:u1", 5);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].ids.empty());
    EXPECT_FALSE(answers[0].more);

    // A reply without messages keeps the cache and still answers.
    auto kept = Msg("k", 3);
    kept->clientMsgId = "ck";
    history->HistoryCacheAppend("0:u1", {kept}, false);
    history->HistoryMsgCacheLoad4ResetCache(nullptr, "0:u1", false, reset);
    LastPost().Reply({});
    ASSERT_EQ(resets.size(), 2u);
    EXPECT_EQ(resets[1].code, Code::CODE_SUCCEED);
    EXPECT_EQ(resets[1].count, 0u);
    EXPECT_EQ(history->MemCache().MessageCount("0:u1"), 1);

    // A failure reaches the callback with its code.
    history->HistoryMsgCacheLoad4ResetCache(nullptr, "0:u1", false, reset);
    LastPost().Reply({}, Code::CODE_SYSTEM_ERROR, "down");
    ASSERT_EQ(resets.size(), 3u);
    EXPECT_EQ(resets[2].code, Code::CODE_SYSTEM_ERROR);

    history->HistoryMsgCacheLoad4ResetCache(nullptr, "0:u1", false, reset);
    LastPost().Reply(Page(1, 40));
    ASSERT_EQ(resets.size(), 4u);
    // The callback gets the whole reply of 40, while the cache keeps its bound of 30.
    EXPECT_EQ(resets[3].count, 40u);
    EXPECT_EQ(history->MemCache().MessageCount("0:u1"), 30);
}

// Pages from the service, for the game's pull or a cache reset, bring the signed-in role's own
// messages back: they are read, and all before them.
TEST_F(HistoryPullTest, TheRolesOwnMessagesInAPageAreRead) {
    // Both routes to the service must move the read position, so the same steps run for each, with
    // a fresh uid per case so that no stored position carries over.
    struct Case {
        const char* name;
        bool reset;
    };
    const Case cases[] = {{"the game's pull", false}, {"a cache reset", true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string uid = "u" + std::to_string(++n);
        const std::string mark = "0:" + uid;
        // Stored read position 10 and newest sequence 20 give the 10 unread messages checked below
        // before any page arrives.
        CsdkConversationReadSeqStroage::Set(*Hub()->ReadSeqKey(mark), 10);
        Topic()->CreateSingleByUid(uid, nullptr, nullptr);
        connection->UidQueries().back().callback(Code::CODE_SUCCEED, Profile(uid, "r" + uid, "9"),
                                                 "");
        auto conversation = Topic()->SingleBySessionId(mark);
        Topic()->UpdateNewestConversationByMsgStruct(conversation, Msg("m120", 20));
        ASSERT_EQ(Hub()->GetUnreadCount(CsdkChatConversationType::Single, uid, ""), 10);
        if (c.reset)
            history->HistoryMsgCacheLoad4ResetCache(nullptr, mark, false, nullptr);
        else
            Pull(mark, 10);
        auto page = Page(11, 20);
        // Index 5 of 20, 19, 18, 17, 16, 15 is sequence 15. Sender "500" is the signed-in role, so
        // the read position moves from 10 to 15 and 20 - 15 = 5 stay unread.
        page[5] = Message("m115", 15, "500");  // newest first: sequence 15
        LastPost().Reply(page);
        EXPECT_EQ(Hub()->GetUnreadCount(CsdkChatConversationType::Single, uid, ""), 5);
        EXPECT_EQ(CsdkConversationReadSeqStroage::Find(*Hub()->ReadSeqKey(mark)), 15);
    }
}

// The caller's own object travels with each request as its extra; the reply lines end in an
// empty extra for it, never in the name of its C++ type.
TEST_F(HistoryPullTest, ReplyLinesShowNoTypeNameForTheCallersObjects) {
    LogHelperScope logging;
    engine::LogCapture log;
    Pull("0:u1", 10);
    LastPost().Reply(Page(1, 5));
    history->HistoryMsgCacheLoad4ResetCache(nullptr, "0:u1", false,
                                            [](Code, std::string, ICsdkChatMsgHistory::MsgList,
                                               std::shared_ptr<CsdkMsgStruct>, std::string) {});
    LastPost().Reply(Page(1, 5));
    int replies = 0;
    for (const auto& line : log.Lines()) {
        if (line.text.find("------ CsdkChatMsgHistory.") == std::string::npos) continue;
        ++replies;
        EXPECT_TRUE(line.text.ends_with(" | extra:")) << line.text;
    }
    // Guards the loop above: without a count it would pass when no reply line was logged. One line
    // comes from the pull and one from the reset.
    EXPECT_EQ(replies, 2);
}

}  // namespace
}  // namespace vorn::chat::testing
