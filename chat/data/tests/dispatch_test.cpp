#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/data/dispatch/CsdkDataMsgObserveMrg.h"
#include "chat/data/history/CsdkChatMsgHistory.h"
#include "chat/data/tests/DataFixture.h"

namespace vorn::chat::testing {
namespace {

using Code = CsdkChatCode;
using Package = zezedu::client::v2::dto::message::model::MessagePackage;
using NewResponse = zezedu::client::v2::dto::message::MessageNewResponse;
using NewRequest = zezedu::client::v2::dto::message::MessageNewRequest;

// A message of conversation sessionType:targetId.
PbMessage In(int32_t sessionType, const std::string& targetId, const std::string& msgId,
             int64_t sequence, const std::string& fromUid = "u1") {
    PbMessage m = Message(msgId, sequence, fromUid);
    m.set_sessiontype(sessionType);
    m.set_targetid(targetId);
    m.set_content("text " + msgId);
    return m;
}

Package PackageOf(const std::vector<PbMessage>& list) {
    Package p;
    p.set_sessionid("s");
    for (const auto& m : list) *p.add_list() = m;
    return p;
}

std::vector<std::string> Ids(const CsdkMsgObserverDp::MsgList& list) {
    std::vector<std::string> ids;
    for (const auto& m : list) ids.push_back(m->msgId);
    return ids;
}

// The real dispatch and history over the fake connection.
struct DispatchTest : DataFixture {
    struct Delivery {
        std::string sessionMark;
        std::vector<std::string> ids;
    };
    std::vector<Delivery> deliveries;  // main thread

    void SetUp() override {
        DataFixture::SetUp();
        CsdkDataServiceParts parts;
        parts.connection = [c = connection] { return c; };
        parts.chatRoom = [r = chatRoom](CsdkDataServiceParts::Hub) { return r; };
        parts.senderFilter = [f = filter] { return f; };
        parts.msgObserver = [](CsdkDataServiceParts::Hub hub) {
            return std::make_shared<CsdkDataMsgObserveMrg>(hub);
        };
        parts.history = [](CsdkDataServiceParts::Hub hub) {
            return std::make_shared<CsdkChatMsgHistory>(hub);
        };
        parts.sender = [s = sender](CsdkDataServiceParts::Hub, bool) { return s; };
        CsdkDataService::SetParts(std::move(parts));
        CsdkMsgObserverDp::BindRcMsgReceiveHandler(
            [this](const CsdkChatCode&, const CsdkRecentConversationOp&, const Conversation& c,
                   const CsdkMsgObserverDp::MsgList& list, const std::string&) {
                deliveries.push_back({c->SessionMark(), Ids(list)});
            });
        CsdkStaticSetting::SetConversationCacheSingleMaxSize(
            CsdkStaticSetting::MinConversationSingle);
        Start();
    }

    std::shared_ptr<CsdkDataMsgObserveMrg> Observer() {
        return std::dynamic_pointer_cast<CsdkDataMsgObserveMrg>(Hub()->MsgObserver());
    }
    std::shared_ptr<CsdkChatMsgHistory> History() {
        return std::dynamic_pointer_cast<CsdkChatMsgHistory>(Hub()->MsgHistory());
    }
    void Push(const std::vector<PbMessage>& list, Code code = Code::CODE_SUCCEED) {
        Hub()->OpMsgObserverRt(code, PackageOf(list), "");
    }
    // A live single conversation with the uid, as the store makes it.
    Conversation AddSingle(const std::string& uid) {
        Topic()->CreateSingleByUid(uid, nullptr, nullptr);
        auto queries = connection->UidQueries();
        queries.back().callback(Code::CODE_SUCCEED, Profile(uid, "r" + uid, "9"), "");
        Settle();
        return Topic()->SingleBySessionId("0:" + uid);
    }
    Conversation AddRoom(const std::string& groupId) {
        return Topic()->AddChatRoomByResp(CsdkChatConversationType::ChatRoom,
                                          Room(groupId, "c" + groupId), nullptr);
    }
    void Distribute() { Advance(0.25); }
};

TEST_F(DispatchTest, OnePeriodGivesOneWatcherCallPerConversationInArrivalOrder) {
    auto conversation = AddSingle("u1");
    Push({In(0, "u1", "m1", 1)});
    Push({In(0, "u1", "m2", 2), In(0, "u1", "m3", 3)});
    // The same message again within the period takes the first copy's place.
    Push({In(0, "u1", "m2", 2)});
    EXPECT_EQ(Observer()->PendingMessageCount("0:u1"), 3);
    Distribute();

    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].sessionMark, "0:u1");
    EXPECT_EQ(deliveries[0].ids, (std::vector<std::string>{"m1", "m2", "m3"}));
    EXPECT_EQ(Observer()->PendingSessionCount(), 0);
    EXPECT_EQ(History()->MemCache().MessageCount("0:u1"), 3);
    EXPECT_EQ(Hub()->GetUnreadCount(CsdkChatConversationType::Single, "u1", ""), 3);
    auto newest = Topic()->Edit(conversation, [](const CsdkChatConversation& c) {
        return c.NewestMsg ? c.NewestMsg->msgId : std::string();
    });
    EXPECT_EQ(newest, "m3");

    // Pushed again in a later period it is delivered again; the cache holds it once.
    Push({In(0, "u1", "m3", 3)});
    Distribute();
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(deliveries[1].ids, (std::vector<std::string>{"m3"}));
    EXPECT_EQ(History()->MemCache().MessageCount("0:u1"), 3);
}

TEST_F(DispatchTest, RefusedPushesAndMessagesNeverReachABuffer) {
    AddSingle("u1");
    Push({In(0, "u1", "m1", 1)}, Code::CODE_REALTIME_RECEIVE_ERROR);
    Hub()->OpMsgObserverRt(Code::CODE_SUCCEED, Package(), "");  // no session id
    Push({In(2, "u1", "m2", 2)});                               // system session type
    PbMessage anonymous = In(0, "u1", "", 3);
    anonymous.clear_clientmsgid();
    Push({anonymous});
    EXPECT_EQ(Observer()->PendingSessionCount(), 0);
    Distribute();
    EXPECT_TRUE(deliveries.empty());
}

// The newest list holds the highest sequences, newest first, whatever order a package lists
// its messages in and whatever the list held before.
TEST_F(DispatchTest, NewestListHoldsTheHighestSequencesNewestFirst) {
    struct Case {
        const char* name;
        std::vector<int64_t> shown;   // the list before, newest first
        std::vector<int64_t> pushed;  // one package, in its order
        std::vector<int64_t> newest;
    };
    const Case cases[] = {
        {"a batch above the list", {3, 2, 1}, {4, 5}, {5, 4, 3}},
        {"a package listed newest first", {}, {45, 44, 43, 42, 41}, {45, 44, 43}},
        {"a package listed oldest first", {}, {41, 42, 43, 44, 45}, {45, 44, 43}},
        {"a late message below the list", {50, 49, 48}, {47}, {50, 49, 48}},
        {"a batch around the list", {6, 4}, {7, 5, 3}, {7, 6, 5}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string uid = "u" + std::to_string(++n);
        auto conversation = AddSingle(uid);
        conversation->Conf()->SetNewestMsgItemCount(3);
        Topic()->Edit(conversation, [&](CsdkChatConversation& conv) {
            for (int64_t seq : c.shown)
                conv.NewestMsgItem.push_back(Msg("m" + std::to_string(seq), seq));
        });
        std::vector<PbMessage> package;
        for (int64_t seq : c.pushed)
            package.push_back(In(0, uid, "m" + std::to_string(seq), seq, uid));
        Push(package);
        Distribute();
        auto items = Topic()->Edit(conversation, [](const CsdkChatConversation& conv) {
            std::vector<int64_t> sequences;
            for (const auto& m : conv.NewestMsgItem) sequences.push_back(m->sequence);
            return sequences;
        });
        EXPECT_EQ(items, c.newest);
    }
}

TEST_F(DispatchTest, ChatRoomBatchesLeaveBlockedSendersOutAndSelfBatchesOtherRoles) {
    auto room = AddRoom("g1");
    filter->blocked = {"bad"};
    Push({In(1, "g1", "m1", 1, "bad")});
    Distribute();
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_TRUE(deliveries[0].ids.empty());
    EXPECT_FALSE(Topic()->Edit(room, [](const CsdkChatConversation& c) { return c.NewestMsg; }));

    // Messages of the signed-in user's other role on this server: self-sent by user mark only
    // when the role matches, so a batch of them all is dropped whole.
    PbMessage mine = In(1, "g1", "m2", 2, "500");
    mine.mutable_fromuser()->set_roleid("r500");
    Push({mine});
    Distribute();
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(deliveries[1].ids, (std::vector<std::string>{"m2"}));
}

TEST_F(DispatchTest, AMessageRevivesASoftDeletedConversationAfterItsHistoryReset) {
    auto conversation = AddSingle("u1");
    Topic()->Edit(conversation, [](CsdkChatConversation& c) { c.ConversationStatus = -1; });
    Push({In(0, "u1", "m1", 1)});
    Distribute();
    EXPECT_TRUE(deliveries.empty());
    auto posts = connection->Histories();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].request.sessionid(), "0:u1");
    posts[0].Reply({In(0, "u1", "m0", 0)});
    Settle();
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].ids, (std::vector<std::string>{"m1"}));
    EXPECT_EQ(Topic()->Edit(conversation,
                            [](const CsdkChatConversation& c) { return c.ConversationStatus; }),
              0);
}

TEST_F(DispatchTest, AMissingConversationIsCreatedOnceForAllItsMessages) {
    Push({In(0, "u7", "m1", 1, "u7"), In(0, "u7", "m2", 2, "u7")});
    Push({In(0, "u7", "m3", 3, "u7")});
    auto queries = connection->UidQueries();
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].uid, "u7");
    queries[0].callback(Code::CODE_SUCCEED, Profile("u7", "ru7", "9"), "");
    Distribute();
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].ids, (std::vector<std::string>{"m1", "m2", "m3"}));

    // A failed creation drops its messages, and a later push asks again.
    Push({In(0, "u8", "n1", 1, "u8")});
    connection->UidQueries().back().callback(Code::CODE_FAIL, nullptr, "no user");
    Distribute();
    EXPECT_EQ(deliveries.size(), 1u);
    Push({In(0, "u8", "n2", 2, "u8")});
    EXPECT_EQ(connection->UidQueries().size(), 3u);
}

TEST_F(DispatchTest, ABufferWhoseConversationWentAwayIsDistributedOnceItIsBack) {
    AddSingle("u1");
    Push({In(0, "u1", "m1", 1)});
    // Before the pass the store evicts the conversation for newer ones.
    for (int i = 0; i < CsdkStaticSetting::ConversationCacheSingleMaxSize(); ++i)
        AddSingle("x" + std::to_string(i));
    ASSERT_FALSE(Topic()->SingleBySessionId("0:u1"));
    const size_t before = connection->UidQueries().size();
    Distribute();
    Distribute();
    auto queries = connection->UidQueries();
    ASSERT_EQ(queries.size(), before + 1);  // asked once, however many passes
    EXPECT_EQ(queries.back().uid, "u1");
    queries.back().callback(Code::CODE_SUCCEED, Profile("u1", "ru1", "9"), "");
    Distribute();
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].ids, (std::vector<std::string>{"m1"}));

    // A failed creation drops the buffer: no pass asks again.
    Push({In(0, "u1", "m2", 2)});
    for (int i = 0; i < CsdkStaticSetting::ConversationCacheSingleMaxSize(); ++i)
        AddSingle("y" + std::to_string(i));
    Distribute();
    connection->UidQueries().back().callback(Code::CODE_FAIL, nullptr, "no user");
    const size_t after = connection->UidQueries().size();
    Distribute();
    Distribute();
    EXPECT_EQ(connection->UidQueries().size(), after);
    EXPECT_EQ(Observer()->PendingSessionCount(), 0);
    EXPECT_EQ(deliveries.size(), 1u);
}

// What the signed-in role sends comes back pushed: it is read, and so is what came before it;
// the position is kept for the next sign-in.
TEST_F(DispatchTest, ARolesOwnMessagesNeverCountAsUnread) {
    AddSingle("u1");
    auto unread = [&] { return Hub()->GetUnreadCount(CsdkChatConversationType::Single, "u1", ""); };
    auto kept = [&] { return CsdkConversationReadSeqStroage::Find(*Hub()->ReadSeqKey("0:u1")); };
    Push({In(0, "u1", "m1", 1), In(0, "u1", "m2", 2), In(0, "u1", "m3", 3)});
    Distribute();
    EXPECT_EQ(unread(), 3);
    Push({In(0, "u1", "m4", 4, "500")});
    Distribute();
    EXPECT_EQ(unread(), 0);
    EXPECT_EQ(kept(), 4);
    // One package, the own message between two of the other role's.
    Push({In(0, "u1", "m7", 7), In(0, "u1", "m6", 6, "500"), In(0, "u1", "m5", 5)});
    Distribute();
    EXPECT_EQ(unread(), 1);
    EXPECT_EQ(kept(), 6);
}

// Clearing the unread count then stores that newest: the read position never goes back.
TEST_F(DispatchTest, TheNewestIsTheHighestSequenceHoweverTheMessagesArrive) {
    struct Case {
        const char* name;
        std::vector<std::vector<int64_t>> periods;  // the sequences pushed in each period
        int64_t newest;
    };
    const Case cases[] = {
        {"a message delivered again after a newer one", {{2, 3}, {2}}, 3},
        {"a package listed newest first", {{45, 44, 43, 42, 41}}, 45},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string uid = "u" + std::to_string(++n);
        auto conversation = AddSingle(uid);
        for (const auto& period : c.periods) {
            std::vector<PbMessage> list;
            for (int64_t seq : period)
                list.push_back(In(0, uid, "m" + std::to_string(seq), seq, uid));
            Push(list);
            Distribute();
        }
        EXPECT_EQ(
            Topic()->Edit(conversation,
                          [](const CsdkChatConversation& c) { return c.NewestMsg->sequence; }),
            c.newest);
        Hub()->ClearUnreadCount(CsdkChatConversationType::Single, uid, "");
        EXPECT_EQ(CsdkConversationReadSeqStroage::Find(*Hub()->ReadSeqKey("0:" + uid)), c.newest);
        EXPECT_EQ(Hub()->GetUnreadCount(CsdkChatConversationType::Single, uid, ""), 0);
    }
}

// In a busy room a push comes before the snapshot the join asked for: the room counts from its
// stored read position, or nothing unread until the snapshot sets one (the newest it has, when
// the snapshot fails), and keeps the pushed newest message. Later pushes count.
TEST_F(DispatchTest, APushBeforeTheRoomsFirstSnapshotCountsFromItsReadPosition) {
    struct Case {
        const char* name;
        bool resetHistory;  // the join's road (else a room from the server's list)
        std::optional<int64_t> stored;
        bool snapshotFails;
        int64_t unread;  // before the snapshot's reply and after it
    };
    const Case cases[] = {
        {"joined, nothing stored", true, std::nullopt, false, 0},
        {"joined, read up to 40", true, 40, false, 6},
        {"listed, nothing stored", false, std::nullopt, false, 0},
        {"listed, read up to 40", false, 40, false, 6},
        {"joined, nothing stored, the snapshot fails", true, std::nullopt, true, 0},
        {"listed, read up to 40, the snapshot fails", false, 40, true, 6},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string groupId = "g" + std::to_string(++n);
        auto unread = [&] {
            return Hub()->GetUnreadCount(CsdkChatConversationType::ChatRoom, "c" + groupId,
                                         "world");
        };
        if (c.stored)
            CsdkConversationReadSeqStroage::Set(*Hub()->ReadSeqKey("1:" + groupId), *c.stored);
        const size_t posted = connection->Histories().size();
        if (c.resetHistory)
            Topic()->AddChatRoomByRespAndResetHistory(CsdkChatConversationType::ChatRoom,
                                                      Room(groupId, "c" + groupId), nullptr,
                                                      nullptr, nullptr);
        else
            AddRoom(groupId);
        Push({In(1, groupId, "m46", 46)});
        Distribute();
        EXPECT_EQ(unread(), c.unread) << "before the snapshot's reply";
        auto posts = connection->Histories();
        for (size_t i = posted; i < posts.size(); ++i) {
            if (posts[i].mark != "CsdkChatConversationTopic.Try2AppendConversationMsgSnapShoot")
                continue;
            std::vector<PbMessage> snapshot;
            for (int64_t seq = 41; seq <= 45; ++seq)
                snapshot.push_back(In(1, groupId, "m" + std::to_string(seq), seq));
            if (c.snapshotFails)
                posts[i].Reply({}, Code::CODE_SYSTEM_ERROR, "down");
            else
                posts[i].Reply(snapshot);
        }
        auto room = Topic()->ChatRoomBySessionId("1:" + groupId);
        ASSERT_TRUE(room);
        EXPECT_EQ(Topic()->Edit(
                      room, [](const CsdkChatConversation& r) { return r.NewestMsg->sequence; }),
                  46);
        EXPECT_EQ(unread(), c.unread) << "after the snapshot's reply";
        Push({In(1, groupId, "m47", 47)});
        Distribute();
        EXPECT_EQ(unread(), c.unread + 1) << "a later push";
    }
}

// The catch-up and a push both need a conversation this device does not hold: one creation,
// one record, and it counts from the stored read position.
TEST_F(DispatchTest, TheCatchUpAndAPushMakeAMissingConversationOnce) {
    CsdkConversationReadSeqStroage::Set(*Hub()->ReadSeqKey("0:u9"), 40);
    const size_t asked = connection->UidQueries().size();
    auto session = std::make_shared<CsdkMessageSessionItem>();
    session->sessionId = "0:u9";
    session->last = Msg("m50", 50);
    Observer()->CheckSessionList({session});
    Push({In(0, "u9", "m51", 51, "u9")});
    auto queries = connection->UidQueries();
    ASSERT_EQ(queries.size(), asked + 1) << "one profile query for both";
    queries.back().callback(Code::CODE_SUCCEED, Profile("u9", "ru9", "9"), "");
    auto made = Topic()->SingleBySessionId("0:u9");
    ASSERT_TRUE(made);
    EXPECT_EQ(Hub()->GetUnreadCount(CsdkChatConversationType::Single, "u9", ""), 10);
    Distribute();
    EXPECT_EQ(Topic()->SingleBySessionId("0:u9"), made) << "the record the catch-up renewed";
    EXPECT_EQ(Hub()->GetUnreadCount(CsdkChatConversationType::Single, "u9", ""), 11);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].ids, (std::vector<std::string>{"m51"}));
}

// A conversation the store evicted (or never held) comes back with a push: it counts from the
// read position kept for it, not from its first message.
TEST_F(DispatchTest, AConversationMadeByAPushCountsFromItsStoredReadPosition) {
    struct Case {
        const char* name;
        int32_t sessionType;
        std::string targetId;
    };
    const Case cases[] = {{"single", 0, "u9"}, {"chat room", 1, "g9"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sessionMark = std::to_string(c.sessionType) + ":" + c.targetId;
        CsdkConversationReadSeqStroage::Set(*Hub()->ReadSeqKey(sessionMark), 90);
        Push({In(c.sessionType, c.targetId, "m91", 91)});
        if (c.sessionType == 0) {
            connection->UidQueries().back().callback(
                Code::CODE_SUCCEED, Profile(c.targetId, "r" + c.targetId, "9"), "");
        } else {
            auto find = connection->Finds().back();
            auto reply = std::make_shared<zezedu::client::v2::dto::group::GroupFindResponse>();
            reply->mutable_group()->set_groupid(c.targetId);
            reply->mutable_group()->set_customid("c" + c.targetId);
            reply->mutable_group()->set_type("world");
            find.callback(Code::CODE_SUCCEED, "", reply,
                          std::make_shared<zezedu::client::v2::dto::group::GroupFindRequest>(),
                          find.extra);
        }
        Distribute();
        const bool single = c.sessionType == 0;
        EXPECT_EQ(
            Hub()->GetUnreadCount(
                single ? CsdkChatConversationType::Single : CsdkChatConversationType::ChatRoom,
                single ? c.targetId : "c" + c.targetId, single ? "" : "world"),
            1);
    }
}

// A reconnect loads the session list again: what was pushed and not read stays unread, and
// the messages missed while offline add to it.
TEST_F(DispatchTest, ACatchUpKeepsWhatWasUnreadBeforeTheReconnect) {
    struct Case {
        const char* name;
        int64_t readBeforeReconnect;  // cleared after this many of the 5 pushes (0: never)
        int64_t unread;               // after 2 missed messages
    };
    const Case cases[] = {{"nothing read, nothing stored", 0, 7}, {"read up to 3", 3, 4}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string uid = "u" + std::to_string(++n);
        AddSingle(uid);
        for (int64_t seq = 1; seq <= 5; ++seq) {
            Push({In(0, uid, "m" + std::to_string(seq), seq, uid)});
            Distribute();
            if (seq == c.readBeforeReconnect)
                Hub()->ClearUnreadCount(CsdkChatConversationType::Single, uid, "");
        }
        auto session = std::make_shared<CsdkMessageSessionItem>();
        session->sessionId = "0:" + uid;
        session->last = Msg("m7", 7);
        Observer()->CheckSessionList({session});
        EXPECT_EQ(Hub()->GetUnreadCount(CsdkChatConversationType::Single, uid, ""), c.unread);
    }
}

// A history reset (catch-up, revive, room join) is answered with the page the server had when
// it was asked; a message pushed and delivered meanwhile stays in the history.
TEST_F(DispatchTest, AMessagePushedDuringAHistoryResetStaysInTheHistory) {
    enum class Road { CatchUp, Revive, RoomJoin };
    struct Case {
        const char* name;
        Road road;
        std::string sessionMark;
    };
    const Case cases[] = {{"catch-up", Road::CatchUp, "0:u1"},
                          {"revive", Road::Revive, "0:u2"},
                          {"room join", Road::RoomJoin, "1:g3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t type = c.road == Road::RoomJoin ? 1 : 0;
        const std::string target = c.sessionMark.substr(2);
        const size_t posted = connection->Histories().size();
        if (c.road == Road::RoomJoin) {
            Topic()->AddChatRoomByRespAndResetHistory(CsdkChatConversationType::ChatRoom,
                                                      Room(target, "c" + target), nullptr, nullptr,
                                                      nullptr);
        } else {
            auto conversation = AddSingle(target);
            if (c.road == Road::CatchUp) {
                auto session = std::make_shared<CsdkMessageSessionItem>();
                session->sessionId = c.sessionMark;
                session->last = Msg("m5", 5);
                Observer()->CheckSessionList({session});
            } else {
                Topic()->Edit(conversation,
                              [](CsdkChatConversation& r) { r.ConversationStatus = -1; });
                Push({In(type, target, "m6", 6)});
                Distribute();  // revived: its history reset goes out
            }
        }
        // Delivered while the reset is on its way.
        Push({In(type, target, c.road == Road::Revive ? "m7" : "m6",
                 c.road == Road::Revive ? 7 : 6)});
        Distribute();
        auto posts = connection->Histories();
        for (size_t i = posted; i < posts.size(); ++i) {
            if (posts[i].mark != "CsdkChatMsgHistory.HistoryMsgCacheLoad4ResetCache") continue;
            std::vector<PbMessage> page;
            for (int64_t seq = 5; seq >= 1; --seq)
                page.push_back(In(type, target, "m" + std::to_string(seq), seq));
            posts[i].Reply(page);
        }
        Settle();

        std::vector<std::string> walked;
        std::string cursor;
        bool more = true;
        for (int page = 0; more && page < 5; ++page) {
            CsdkHistoryMsgArg arg;
            arg.LastMsgId = cursor;
            Hub()->MessageHistoryPull(
                c.sessionMark, 3, arg,
                [&](const Code&, const std::string&, const CsdkMsgHistoryDp::MsgList& list,
                    const bool& hasMore, const std::string& next, const std::string&,
                    const std::any&) {
                    for (const auto& m : list) walked.push_back(m->msgId);
                    more = hasMore;
                    cursor = next;
                });
        }
        const std::vector<std::string> all =
            c.road == Road::Revive
                ? std::vector<std::string>{"m7", "m6", "m5", "m4", "m3", "m2", "m1"}
                : std::vector<std::string>{"m6", "m5", "m4", "m3", "m2", "m1"};
        EXPECT_EQ(walked, all);
    }
}

// Conversations come and go through the store; the history keeps no more of them than the
// store holds, and the ones just written are there.
TEST_F(DispatchTest, TheHistoryHoldsNoMoreConversationsThanTheStore) {
    const int held = CsdkStaticSetting::ConversationCacheSingleMaxSize() +
                     CsdkStaticSetting::ConversationCacheChatRoomMaxSize() +
                     CsdkStaticSetting::ConversationCacheCustomMaxSize();
    const int total = held + 15;
    for (int first = 0; first < total; first += 10) {
        for (int i = first; i < std::min(first + 10, total); ++i) {
            const std::string uid = "x" + std::to_string(i);
            Push({In(0, uid, "m" + uid, 1, uid)});
            connection->UidQueries().back().callback(Code::CODE_SUCCEED,
                                                     Profile(uid, "r" + uid, "9"), "");
        }
        Distribute();
    }
    EXPECT_EQ(History()->MemCache().SessionCount(), held);
    EXPECT_EQ(History()->MemCache().MessageCount("0:x" + std::to_string(total - 1)), 1);
    EXPECT_EQ(deliveries.size(), static_cast<size_t>(total));
}

// One conversation's messages reach the watcher in sequence order, each once, however the
// packages list them, the periods cut them, and whatever was being made meanwhile.
TEST_F(DispatchTest, TheWatcherHearsAConversationsMessagesInSequenceOrder) {
    auto seqs = [](int64_t from, int64_t to) {
        std::vector<PbMessage> list;  // listed newest first
        for (int64_t seq = to; seq >= from; --seq)
            list.push_back(In(0, "u7", "m" + std::to_string(seq), seq, "u7"));
        return list;
    };
    Push(seqs(1, 3));  // a new sender: its conversation is made first
    Push(seqs(4, 6));
    connection->UidQueries().back().callback(Code::CODE_SUCCEED, Profile("u7", "ru7", "9"), "");
    Push(seqs(7, 8));
    Distribute();
    Push(seqs(9, 10));
    Distribute();
    std::vector<std::string> heard;
    for (const auto& d : deliveries) heard.insert(heard.end(), d.ids.begin(), d.ids.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9",
                                               "m10"}));
}

TEST_F(DispatchTest, NewMessagePullGathersPagesUpToItsLimitAndDispatchesOnce) {
    AddSingle("u1");
    CsdkStaticSetting::SetMsgObserverNewLimit(2);
    Observer()->TlNew("0:u1");
    for (int page = 0; page < 3; ++page) {
        auto posts = connection->Posts("MessageNew");
        ASSERT_EQ(posts.size(), static_cast<size_t>(page + 1));
        auto reply = std::make_shared<NewResponse>();
        *reply->add_list() = In(0, "u1", "p" + std::to_string(page), 10 - page);
        reply->set_more(1);
        posts.back().Callback<ICsdkDataConnection::NewCall>()(
            Code::CODE_SUCCEED, "", reply,
            std::make_shared<NewRequest>(posts.back().Request<NewRequest>()), posts.back().extra);
    }
    EXPECT_EQ(connection->Posts("MessageNew").size(), 3u);
    Distribute();
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].ids, (std::vector<std::string>{"p2", "p1", "p0"}));
}

}  // namespace
}  // namespace vorn::chat::testing
