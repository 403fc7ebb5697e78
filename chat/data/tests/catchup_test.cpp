#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "chat/data/dispatch/CsdkDataMsgObserveMrg.h"
#include "chat/data/tests/DataFixture.h"

namespace vorn::chat::testing {
namespace {

using Code = CsdkChatCode;
using Item = std::shared_ptr<CsdkMessageSessionItem>;

// A session whose last message is the other role's, or the signed-in role's own (user 500,
// role r500 of server 9).
Item Session(const std::string& sessionId, int64_t lastSequence, bool ownLast = false) {
    auto item = std::make_shared<CsdkMessageSessionItem>();
    item->sessionId = sessionId;
    if (lastSequence > 0) item->last = Msg("last" + std::to_string(lastSequence), lastSequence);
    if (ownLast) {
        item->last->fromUser = std::make_shared<CsdkCharUserBaseInfo>();
        item->last->fromUser->uid = "500";
        item->last->fromUser->roleId = "r500";
        item->last->fromUser->serverId = "9";
    }
    return item;
}

// The real catch-up with the fake history (its resets are recorded).
struct CatchUpTest : DataFixture {
    std::shared_ptr<CsdkDataMsgObserveMrg> observer;
    int allMessages = 0;

    void SetUp() override {
        DataFixture::SetUp();
        Start();
        observer = std::make_shared<CsdkDataMsgObserveMrg>(Hub());
        VCEventCenter::Instance()->AddHandle(
            VCEventKeys::GetAllMessage, Delegate<CsdkChatCode, std::string>(
                                            [this](const CsdkChatCode& code, const std::string&) {
                                                EXPECT_EQ(code, Code::CODE_SUCCEED);
                                                ++allMessages;
                                            }));
    }
    Conversation AddSingle(const std::string& uid, int64_t newest) {
        Topic()->CreateSingleByUid(uid, nullptr, nullptr);
        connection->UidQueries().back().callback(Code::CODE_SUCCEED, Profile(uid, "r" + uid, "9"),
                                                 "");
        auto conversation = Topic()->SingleBySessionId("0:" + uid);
        if (newest > 0)
            Topic()->Edit(conversation, [&](CsdkChatConversation& c) {
                c.NewestMsg = Msg("n" + std::to_string(newest), newest);
            });
        return conversation;
    }
    int64_t NewestOf(const Conversation& c) {
        return Topic()->Edit(c, [](const CsdkChatConversation& conv) {
            return conv.NewestMsg ? conv.NewestMsg->sequence : 0;
        });
    }
    int64_t ReadSeqOf(const Conversation& c) {
        return Topic()->Edit(c, [](const CsdkChatConversation& conv) { return conv.seq; });
    }
    // Whether another thread can use the store now: false when the caller holds its lock.
    // Waits at most 30 s; a free store answers at once. The probe is joined at the test's end,
    // when the store is surely free.
    std::vector<std::thread> probes;
    bool StoreIsFree() {
        auto answered = std::make_shared<std::promise<void>>();
        auto done = answered->get_future();
        probes.emplace_back([topic = Topic(), answered] {
            topic->IsDisposed();
            answered->set_value();
        });
        return done.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    }
    void TearDown() override {
        for (auto& probe : probes) probe.join();
        DataFixture::TearDown();
    }
};

TEST_F(CatchUpTest, KnownSessionsThatAreCurrentAskNothingAndEndTheCatchUp) {
    auto a = AddSingle("a", 5);
    auto b = AddSingle("b", 7);
    observer->CheckSessionList({Session("0:a", 5), Session("0:b", 0)});
    EXPECT_EQ(allMessages, 1);
    EXPECT_TRUE(history->resets.empty());
    EXPECT_EQ(NewestOf(a), 5);
    EXPECT_EQ(NewestOf(b), 7);
}

TEST_F(CatchUpTest, ANewerServerMessageRenewsNewestReadPositionAndHistory) {
    auto stored = AddSingle("a", 10);
    auto unstored = AddSingle("b", 10);
    CsdkConversationReadSeqStroage::Set(*Hub()->ReadSeqKey("0:a"), 4);
    observer->CheckSessionList({Session("0:a", 12), Session("0:b", 12)});
    EXPECT_EQ(NewestOf(stored), 12);
    EXPECT_EQ(ReadSeqOf(stored), 4);    // the stored read position: 8 unread
    EXPECT_EQ(ReadSeqOf(unstored), 0);  // none stored: its own, 12 unread
    EXPECT_EQ(history->calls, (std::vector<std::string>{"reset 0:a", "reset 0:b"}));
    EXPECT_EQ(allMessages, 1);
}

TEST_F(CatchUpTest, TheEventFollowsTheLastCreationWhateverItsCode) {
    AddSingle("a", 1);
    const size_t asked = connection->UidQueries().size();
    observer->CheckSessionList({Session("0:a", 1), Session("0:new", 3), Session("0:gone", 3)});
    auto queries = connection->UidQueries();
    ASSERT_EQ(queries.size(), asked + 2);
    EXPECT_EQ(allMessages, 0);
    queries[asked].callback(Code::CODE_SUCCEED, Profile("new", "rnew", "9"), "");
    EXPECT_EQ(allMessages, 0);
    // A created conversation without a newest message is renewed from the server's last, and
    // with no read position of its own or stored it shows nothing unread.
    EXPECT_EQ(history->calls.back(), "reset 0:new");
    auto created = Topic()->SingleBySessionId("0:new");
    ASSERT_TRUE(created);
    EXPECT_EQ(NewestOf(created), 3);
    EXPECT_EQ(ReadSeqOf(created), 3);
    queries[asked + 1].callback(Code::CODE_FAIL, nullptr, "no user");
    EXPECT_EQ(allMessages, 1);
}

TEST_F(CatchUpTest, EachCatchUpCountsItsOwnSessionsAndAnEmptyListEndsAtOnce) {
    const size_t asked = connection->UidQueries().size();
    observer->CheckSessionList({Session("0:x", 1)});
    // A reconnect loads the list again before the first creation answered.
    observer->CheckSessionList({Session("0:y", 1), Session("0:z", 1)});
    auto queries = connection->UidQueries();
    ASSERT_EQ(queries.size(), asked + 3);
    queries[asked + 1].callback(Code::CODE_FAIL, nullptr, "");
    queries[asked + 2].callback(Code::CODE_FAIL, nullptr, "");
    EXPECT_EQ(allMessages, 1);
    queries[asked].callback(Code::CODE_FAIL, nullptr, "");
    EXPECT_EQ(allMessages, 2);

    observer->CheckSessionList({});
    EXPECT_EQ(allMessages, 3);
}

TEST_F(CatchUpTest, ACustomConversationIsCreatedAndNeverRenewedWithoutANewestMessage) {
    observer->CheckSessionList({Session("3:sys", 9)});
    EXPECT_TRUE(Topic()->CustomBySessionId("3:sys"));
    EXPECT_TRUE(history->resets.empty());
    EXPECT_EQ(allMessages, 1);
}

// A role whose earlier runs only sent (it read up to 10, then wrote up to 14): its own texts,
// caught up from the service, are read, and that read position is kept for the next sign-in.
TEST_F(CatchUpTest, ARolesOwnMessagesFromAnEarlierRunAreNotUnread) {
    struct Case {
        const char* name;
        bool onThisDevice;
        bool ownLast;
        int64_t unread;
        int64_t kept;
    };
    const Case cases[] = {
        {"a conversation on this device, its own texts since", true, true, 0, 14},
        {"a conversation new to this device", false, true, 0, 14},
        {"the other role's texts since", true, false, 4, 10},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string uid = "p" + std::to_string(++n);
        const std::string mark = "0:" + uid;
        CsdkConversationReadSeqStroage::Set(*Hub()->ReadSeqKey(mark), 10);
        if (c.onThisDevice) AddSingle(uid, 10);
        const size_t asked = connection->UidQueries().size();
        observer->CheckSessionList({Session(mark, 14, c.ownLast)});
        if (!c.onThisDevice) {
            ASSERT_EQ(connection->UidQueries().size(), asked + 1);
            connection->UidQueries().back().callback(Code::CODE_SUCCEED,
                                                     Profile(uid, "r" + uid, "9"), "");
        }
        EXPECT_EQ(Hub()->GetUnreadCount(CsdkChatConversationType::Single, uid, ""), c.unread);
        EXPECT_EQ(CsdkConversationReadSeqStroage::Find(*Hub()->ReadSeqKey(mark)), c.kept);
    }
}

// A creation that the sign-out's stop overtakes answers without holding the store: whoever
// waits for it (here the catch-up, and the game's all-messages watcher after it) may use the
// store.
TEST_F(CatchUpTest, ACreationOnAStoppedStoreAnswersWithTheStoreFree) {
    struct Case {
        const char* name;
        const char* sessionId;
    };
    const Case cases[] = {{"custom", "3:sys"}, {"chat room", "1:g1"}};
    std::vector<bool> free;
    VCEventCenter::Instance()->AddHandle(
        VCEventKeys::GetAllMessage,
        Delegate<CsdkChatCode, std::string>(
            [&](const CsdkChatCode&, const std::string&) { free.push_back(StoreIsFree()); }));
    Topic()->Dispose();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        free.clear();
        const size_t finds = connection->Finds().size();
        observer->CheckSessionList({Session(c.sessionId, 3)});
        if (connection->Finds().size() > finds) {
            auto reply = std::make_shared<zezedu::client::v2::dto::group::GroupFindResponse>();
            reply->mutable_group()->set_groupid("g1");
            reply->mutable_group()->set_customid("cg1");
            reply->mutable_group()->set_type("world");
            const auto find = connection->Finds().back();
            find.callback(Code::CODE_SUCCEED, "", reply,
                          std::make_shared<zezedu::client::v2::dto::group::GroupFindRequest>(),
                          find.extra);
        }
        EXPECT_EQ(free, std::vector<bool>{true});
    }
}

}  // namespace
}  // namespace vorn::chat::testing
