#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "chat/data/history/CsdkMsgHistoryMemCache.h"
#include "chat/data/history/CsdkMsgStructSearchUtil.h"
#include "chat/foundation/settings/CsdkStaticSetting.h"

namespace vorn::chat {
namespace {

using Msg = std::shared_ptr<CsdkMsgStruct>;
using MsgList = std::vector<Msg>;

const std::string kSession = "0:u2";

// Message ids grow with the sequence, as the service gives them.
std::string IdOf(int64_t sequence) {
    char id[32];
    std::snprintf(id, sizeof id, "%024lld", static_cast<long long>(sequence));
    return id;
}

Msg Net(int64_t sequence, bool linked = false) {
    auto m = std::make_shared<CsdkMsgStruct>();
    m->sequence = sequence;
    m->msgId = IdOf(sequence);
    m->clientMsgId = "c" + std::to_string(sequence);
    if (linked) m->prevMsgId = sequence == 1 ? "Last" : IdOf(sequence - 1);
    return m;
}

Msg Local(int64_t sequence, const std::string& clientId) {
    auto m = std::make_shared<CsdkMsgStruct>();
    m->sequence = sequence;
    m->clientMsgId = clientId;
    m->m_messageType = CsdkMsgFromEnum::Local;
    return m;
}

MsgList Range(int64_t from, int64_t to, bool linked = false) {
    MsgList list;
    for (int64_t s = from; s <= to; ++s) list.push_back(Net(s, linked));
    return list;
}

std::vector<int64_t> Sequences(const MsgList& list) {
    std::vector<int64_t> out;
    for (const auto& m : list) out.push_back(m->sequence);
    return out;
}

std::vector<std::string> ClientIds(const MsgList& list) {
    std::vector<std::string> out;
    for (const auto& m : list) out.push_back(m->clientMsgId);
    return out;
}

struct HistoryCacheTest : ::testing::Test {
    void SetUp() override { CsdkStaticSetting::ResetToDefaults(); }
    void TearDown() override { CsdkStaticSetting::ResetToDefaults(); }
    CsdkMsgHistoryMemCache cache;
};

// Ten server messages, pages of four: each page follows the last one's cursor until the
// oldest cached message, after which the server must be asked.
TEST_F(HistoryCacheTest, PagingWalkFollowsTheCursorsToTheOldestCachedMessage) {
    for (bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "linked by prevMsgId" : "without links");
        cache.CacheResetBySession(kSession, Range(1, 10, linked), false);
        struct Step {
            std::string cursor;
            std::vector<int64_t> page;
            int64_t sequence;
        };
        const std::vector<Step> walk = {
            {"", {10, 9, 8, 7}, 7},
            {IdOf(7), {6, 5, 4, 3}, 3},
            {IdOf(3), {2, 1}, 1},
            {IdOf(1), {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, -1},
        };
        for (const auto& step : walk) {
            SCOPED_TRACE("cursor " + step.cursor);
            auto page = cache.CacheFetch(kSession, 4, step.cursor, false);
            EXPECT_EQ(Sequences(page.messages), step.page);
            EXPECT_EQ(page.sequence, step.sequence);
            if (step.sequence > 0) {
                EXPECT_EQ(page.nextCursorMsgId, IdOf(step.sequence));
                ASSERT_NE(page.nextCursorStruct, nullptr);
                EXPECT_EQ(page.nextCursorStruct->sequence, step.sequence);
            }
        }
    }
}

TEST_F(HistoryCacheTest, CursorsThatCannotBeServedAskTheServer) {
    cache.CacheResetBySession(kSession, Range(1, 10), false);
    EXPECT_EQ(cache.CacheFetch(kSession, 4, IdOf(42), false).sequence, -1);
    EXPECT_EQ(cache.CacheFetch(kSession, 4, "no such id", false).sequence, -1);
    // A search in the wrong order does not find the cursor either.
    EXPECT_EQ(cache.CacheFetch(kSession, 4, IdOf(7), true).sequence, -1);
}

TEST_F(HistoryCacheTest, BoundsKeepTheHighestSequences) {
    // A reset of 40 keeps the 30 highest, the highest stored last.
    cache.CacheResetBySession(kSession, Range(1, 40), false);
    EXPECT_EQ(cache.MessageCount(kSession), 30);
    ASSERT_NE(cache.GetLast(kSession), nullptr);
    EXPECT_EQ(cache.GetLast(kSession)->sequence, 40);
    EXPECT_EQ(cache.CacheFetch(kSession, 30, "", false).messages.back()->sequence, 11);

    // Known client ids are replaced in place.
    MsgList again = Range(36, 40);
    for (auto& m : again) m->content = "edited";
    cache.CacheAppend(kSession, again, false);
    EXPECT_EQ(cache.MessageCount(kSession), 30);
    auto page = cache.CacheFetch(kSession, 5, "", false);
    EXPECT_EQ(Sequences(page.messages), (std::vector<int64_t>{40, 39, 38, 37, 36}));
    for (const auto& m : page.messages) EXPECT_EQ(m->content, "edited");

    // A batch of 50 stores only its 30 highest.
    cache.CacheAppend("1:room", Range(1, 50), false);
    EXPECT_EQ(cache.MessageCount("1:room"), 30);
    EXPECT_EQ(cache.CacheFetch("1:room", 1, "", false).messages.front()->sequence, 50);
    EXPECT_EQ(cache.CacheFetch("1:room", 30, "", false).messages.back()->sequence, 21);

    // The setting counts when a conversation's cache is made.
    CsdkStaticSetting::SetMsgHistoryEachCacheSize(5);
    cache.CacheResetBySession("3:chan", Range(1, 9), false);
    EXPECT_EQ(cache.MessageCount("3:chan"), 5);
    EXPECT_EQ(cache.MessageCount(kSession), 30);
}

// Batches arrive newest first and late: whatever the order, the cache keeps the newest
// messages without a hole, so a walk over it serves every one of them.
TEST_F(HistoryCacheTest, EvictionDropsTheLowestSequenceWhateverTheArrivalOrder) {
    cache.CacheResetBySession(kSession, Range(1, 30, true), false);
    cache.CacheAppend(kSession, {Net(32, true), Net(31, true)}, false);
    cache.CacheAppend(kSession, {Net(33, true)}, false);
    cache.CacheAppend(kSession, {Net(2, true)}, false);  // older than anything kept: not kept

    std::vector<int64_t> walked;
    std::string cursor;
    for (int i = 0; i < 10; ++i) {
        auto page = cache.CacheFetch(kSession, 7, cursor, false);
        if (page.sequence == -1) break;
        for (auto s : Sequences(page.messages)) walked.push_back(s);
        cursor = page.nextCursorMsgId;
    }
    std::vector<int64_t> expected;
    for (int64_t s = 33; s >= 4; --s) expected.push_back(s);
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(cache.GetLast(kSession)->sequence, 33);
}

// Messages 16 to 19 never arrived (the link dropped): the walk stops before the hole so the
// server fills it, and resumes from the cache below it.
TEST_F(HistoryCacheTest, AGapInTheLinksEndsThePageAndSendsTheNextToTheServer) {
    MsgList held = Range(1, 15, true);
    for (auto& m : Range(20, 25, true)) held.push_back(m);
    cache.CacheResetBySession(kSession, held, false);

    auto first = cache.CacheFetch(kSession, 10, "", false);
    EXPECT_EQ(Sequences(first.messages), (std::vector<int64_t>{25, 24, 23, 22, 21, 20}));
    EXPECT_EQ(first.sequence, 20);
    EXPECT_EQ(cache.CacheFetch(kSession, 10, first.nextCursorMsgId, false).sequence, -1);
    // A server page ending at 14 comes back to the cache for what lies below it.
    EXPECT_EQ(Sequences(cache.CacheFetch(kSession, 3, IdOf(14), false).messages),
              (std::vector<int64_t>{13, 12, 11}));
    // Nothing is older than the conversation's first message.
    EXPECT_EQ(cache.CacheFetch(kSession, 3, IdOf(1), false).sequence, -1);
}

// A device message takes the sequence of the newest cached one: it travels with the server
// message before it, and every message is served exactly once.
TEST_F(HistoryCacheTest, DeviceMessagesAreServedOnceBesideTheServerMessages) {
    cache.CacheResetBySession(kSession, Range(1, 6), false);
    cache.CacheAddNewest(kSession, Local(6, "sys-a"));
    cache.CacheAddNewest(kSession, Local(3, "sys-b"));
    cache.CacheAddNewest(kSession, Local(3, "sys-c"));
    EXPECT_EQ(cache.GetLast(kSession)->clientMsgId, "sys-c");

    std::vector<std::vector<std::string>> pages;
    std::string cursor;
    for (int i = 0; i < 10; ++i) {
        auto page = cache.CacheFetch(kSession, 2, cursor, false);
        if (page.sequence == -1) break;
        pages.push_back(ClientIds(page.messages));
        if (page.nextCursorMsgId.empty()) break;
        cursor = page.nextCursorMsgId;
    }
    EXPECT_EQ(pages, (std::vector<std::vector<std::string>>{
                         {"c6", "sys-a"}, {"c5", "c4"}, {"c3", "sys-b", "sys-c"}, {"c2", "c1"}}));

    // Only device messages: one page of them, with nothing after it.
    cache.CacheResetBySession("3:chan", {}, false);
    cache.CacheAddNewest("3:chan", Local(0, "only"));
    auto page = cache.CacheFetch("3:chan", 5, "", false);
    EXPECT_EQ(ClientIds(page.messages), std::vector<std::string>{"only"});
    EXPECT_EQ(page.sequence, 0);
    EXPECT_TRUE(page.nextCursorMsgId.empty());
}

// A reset asked for at a stamp keeps the messages stored after it beside its page, each
// once; what was cached before it is replaced.
TEST_F(HistoryCacheTest, AResetKeepsWhatWasStoredWhileItWasOnItsWay) {
    cache.CacheResetBySession(kSession, Range(1, 3), false);
    const uint64_t askedAt = cache.Stamp();
    cache.CacheAppend(kSession, {Net(5), Net(6)}, false);
    cache.CacheResetBySession(kSession, Range(2, 5), false, askedAt);
    EXPECT_EQ(Sequences(cache.CacheFetch(kSession, 10, "", false).messages),
              (std::vector<int64_t>{6, 5, 4, 3, 2}));
    // Asked for after everything cached: a plain replacement.
    cache.CacheResetBySession(kSession, Range(1, 2), false, cache.Stamp());
    EXPECT_EQ(Sequences(cache.CacheFetch(kSession, 10, "", false).messages),
              (std::vector<int64_t>{2, 1}));
}

// Beyond its bound the cache drops the conversation written least recently; reading one does
// not keep it.
TEST_F(HistoryCacheTest, TheConversationWrittenLeastRecentlyGoesBeyondTheBound) {
    CsdkMsgHistoryMemCache bounded(3);
    bounded.CacheResetBySession("0:a", Range(1, 2), false);
    bounded.CacheAppend("0:b", Range(1, 2), false);
    bounded.CacheAddNewest("0:c", Net(1));
    bounded.CacheAppend("0:a", {Net(3)}, false);  // a is the most recent now
    EXPECT_EQ(bounded.CacheFetch("0:b", 5, "", false).messages.size(), 2u);
    bounded.CacheAddNewest("0:d", Net(1));
    EXPECT_EQ(bounded.SessionCount(), 3);
    EXPECT_FALSE(bounded.CacheHas("0:b"));
    for (const char* kept : {"0:a", "0:c", "0:d"}) EXPECT_TRUE(bounded.CacheHas(kept)) << kept;
    EXPECT_EQ(bounded.MessageCount("0:a"), 3);
    // A removed conversation leaves room for another without dropping one.
    EXPECT_TRUE(bounded.CacheRemoveBySessionId("0:c"));
    bounded.CacheAddNewest("0:e", Net(1));
    EXPECT_EQ(bounded.SessionCount(), 3);
    EXPECT_TRUE(bounded.CacheHas("0:a"));
}

TEST_F(HistoryCacheTest, RefusalsAndEmptyCaches) {
    auto noClientId = Net(5);
    noClientId->clientMsgId.clear();
    cache.CacheResetBySession(kSession, {Net(1), noClientId, Net(2)}, false);
    EXPECT_EQ(cache.MessageCount(kSession), 2);
    cache.CacheAppend(kSession, {noClientId}, false);
    cache.CacheAddNewest(kSession, noClientId);
    EXPECT_EQ(cache.MessageCount(kSession), 2);

    // Empty session ids and sizes below 1 are refused.
    cache.CacheResetBySession("", Range(1, 3), false);
    EXPECT_FALSE(cache.CacheHas(""));
    EXPECT_EQ(cache.SessionCount(), 1);
    EXPECT_TRUE(cache.CacheFetch(kSession, 0, "", false).messages.empty());
    EXPECT_FALSE(cache.CacheRemoveBySessionId(""));

    // A reset without messages leaves an empty cache: it exists, and its pages are empty.
    cache.CacheResetBySession("1:room", {}, false);
    EXPECT_TRUE(cache.CacheHas("1:room"));
    auto page = cache.CacheFetch("1:room", 10, "", false);
    EXPECT_TRUE(page.messages.empty());
    EXPECT_EQ(page.sequence, 0);
    EXPECT_EQ(cache.GetLast("1:room"), nullptr);

    EXPECT_TRUE(cache.CacheRemoveBySessionId("1:room"));
    EXPECT_FALSE(cache.CacheHas("1:room"));
    EXPECT_FALSE(cache.CacheRemoveBySessionId("1:room"));
    cache.Clear();
    EXPECT_EQ(cache.SessionCount(), 0);
    EXPECT_FALSE(cache.CacheHas(kSession));
}

TEST(MsgStructSearchUtil, FindsServerMessagesInEitherOrder) {
    MsgList ascending = Range(1, 9);
    MsgList descending(ascending.rbegin(), ascending.rend());
    const auto end = static_cast<int32_t>(ascending.size());
    for (int64_t s = 1; s <= 9; ++s) {
        EXPECT_EQ(
            CsdkMsgStructSearchUtil::BinarySearchIndexByMsgId(ascending, IdOf(s), 0, end, false),
            s - 1);
        EXPECT_EQ(
            CsdkMsgStructSearchUtil::BinarySearchIndexByMsgId(descending, IdOf(s), 0, end, true),
            9 - s);
    }
    EXPECT_EQ(CsdkMsgStructSearchUtil::BinarySearchIndexByMsgId(ascending, IdOf(10), 0, end, false),
              -1);
    EXPECT_EQ(CsdkMsgStructSearchUtil::BinarySearchIndexByMsgId({}, IdOf(1), 0, 0, false), -1);
    ascending[4]->m_messageType = CsdkMsgFromEnum::Local;
    EXPECT_EQ(CsdkMsgStructSearchUtil::BinarySearchIndexByMsgId(ascending, IdOf(5), 0, end, false),
              -1);
}

}  // namespace
}  // namespace vorn::chat
