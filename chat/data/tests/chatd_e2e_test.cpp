#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chat/connection/managers/CsdkChatConversationMrg.h"
#include "chat/connection/realtime/CsdkChatConnectMrg.h"
#include "chat/connection/service/CsdkChatConnService.h"
#include "chat/connection/tests/ConnectionFixture.h"
#include "chat/data/convert/CsdkMsgStructUtil.h"
#include "chat/data/history/CsdkChatMsgHistory.h"
#include "chat/data/hub/CsdkDataService.h"
#include "chat/data/readseq/CsdkConversationReadSeqStroage.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "chat/foundation/slots/CsdkMsgObserverDp.h"
#include "runtime/timer/VornDTimerGlobalMrg.h"
#include "tools/chatd/social/ChatdMessages.h"

namespace vorn::chat::testing {
namespace {

using Code = CsdkChatCode;
using Type = CsdkChatConversationType;
using Conversation = std::shared_ptr<CsdkChatConversation>;

// One signed-in client (role B) with the whole data layer over the connection service, against
// chatd; other roles write through chatd's own message store, which pushes to online members.
struct ChatdEndToEndTest : ConnectionFixture {
    chatd::ChatdUser b, a, c;
    struct Delivery {
        std::string sessionMark;
        std::vector<std::string> contents;
        std::vector<int64_t> sequences;
    };
    std::vector<Delivery> deliveries;  // main thread

    void SetUp() override {
        ConnectionFixture::SetUp();
        runtime::VornDTimerGlobalMrg::Instance()->InitMainThread();
        CsdkConversationReadSeqStroage::ResetForTests();
        CsdkDataService::ResetParts();
        ASSERT_EQ(Init().code, Code::CODE_SUCCEED);
        a = Role("ra", "Ann");
        c = Role("rc", "Cid");
        chatd::ChatdRoleLogin role;
        role.serverId = "s1";
        role.roleId = "rb";
        role.roleName = "Bea";
        auto [user, login] = chatd->state().LoginRole(role);
        b = user;
        Config()->RefreshToken(login.token);
        Connect();

        auto hub = CsdkDataService::Instance();
        hub->OnStart();
        auto self = std::make_shared<CsdkChatUserProfile>();
        self->uid = b.uid;
        self->roleId = b.roleId;
        self->serverId = b.serverId;
        hub->UpdateSelfProfile(self);
        hub->SetLocalUserUid(b.serverId + "." + b.roleId);
        CsdkMsgObserverDp::BindRcMsgReceiveHandler(
            [this](const Code&, const CsdkRecentConversationOp&, const Conversation& conv,
                   const CsdkMsgObserverDp::MsgList& list, const std::string&) {
                Delivery d{conv->SessionMark(), {}, {}};
                for (const auto& m : list) {
                    d.contents.push_back(m->content);
                    d.sequences.push_back(m->sequence);
                }
                deliveries.push_back(std::move(d));
            });
    }
    void TearDown() override {
        for (const auto& handler : allMessageHandlers)
            VCEventCenter::Instance()->RemoveHandle(VCEventKeys::GetAllMessage, handler);
        CsdkDataService::Instance()->Dispose();
        engine.RunFrames(2);
        CsdkMsgObserverDp::CleanDelegate();
        if (auto connect = Service()->ConnectMrg()) connect->DisConnectRealtime();
        if (auto timer = runtime::VornDTimerGlobalMrg::Existing()) timer->Dispose();
        runtime::VornDTimerGlobalMrg::Release();
        CsdkConversationReadSeqStroage::ResetForTests();
        ConnectionFixture::TearDown();
    }

    chatd::ChatdUser Role(const std::string& roleId, const std::string& name) {
        chatd::ChatdRoleLogin role;
        role.serverId = "s1";
        role.roleId = roleId;
        role.roleName = name;
        return chatd->state().LoginRole(role).first;
    }
    void Connect() {
        Service()->ConnectMrg()->Connect();
        ASSERT_TRUE(Pump([&] { return Config()->IsPassAuth(); }));
    }
    // A message written to B, or by B to another role (as from another device).
    void Send(const chatd::ChatdUser& from, const std::string& msgType, const std::string& content,
              const chatd::ChatdUser* to = nullptr) {
        const std::string target = to ? to->uid : b.uid;
        chatd::ChatdMessage message;
        message.clientMsgId = from.uid + "-" + content;
        message.fromUid = from.uid;
        message.sessionType = 0;
        message.targetId = target;
        message.msgType = msgType;
        message.content = content;
        chatd->social().messages().Append(chatd::ChatdSessionRef::Single(from.uid, target),
                                          message);
    }
    // Calls f at each "VCE.GetAllMessage" until the test ends.
    std::vector<Delegate<CsdkChatCode, std::string>> allMessageHandlers;
    void OnAllMessages(std::function<void()> f) {
        allMessageHandlers.emplace_back(
            [f = std::move(f)](const CsdkChatCode&, const std::string&) { f(); });
        VCEventCenter::Instance()->AddHandle(VCEventKeys::GetAllMessage, allMessageHandlers.back());
    }
    size_t Delivered() const {
        size_t n = 0;
        for (const auto& d : deliveries) n += d.contents.size();
        return n;
    }
    int64_t Unread(const chatd::ChatdUser& with) {
        return CsdkDataService::Instance()->GetUnreadCount(Type::Single, with.uid, "");
    }
    // What the watcher heard of one conversation, in the order it heard it.
    std::vector<int64_t> Heard(const std::string& sessionMark) const {
        std::vector<int64_t> heard;
        for (const auto& d : deliveries)
            if (d.sessionMark == sessionMark)
                heard.insert(heard.end(), d.sequences.begin(), d.sequences.end());
        return heard;
    }
    std::shared_ptr<CsdkChatMsgHistory> History() {
        return std::dynamic_pointer_cast<CsdkChatMsgHistory>(
            CsdkDataService::Instance()->MsgHistory());
    }
    // The conversation's history as the game walks it, newest first, pages of 10.
    std::vector<std::string> WalkHistory(const std::string& sessionMark) {
        std::vector<std::string> walked;
        std::string cursor;
        bool more = true;
        for (int page = 0; more && page < 20; ++page) {
            bool answered = false;
            CsdkHistoryMsgArg arg;
            arg.LastMsgId = cursor;
            arg.QueryDirection = CsdkHistoryMsgArg::QueryDirectionType::Oldest;
            CsdkDataService::Instance()->MessageHistoryPull(
                sessionMark, 10, arg,
                [&](const Code& code, const std::string&, const CsdkMsgHistoryDp::MsgList& list,
                    const bool& hasMore, const std::string& next, const std::string&,
                    const std::any&) {
                    EXPECT_EQ(code, Code::CODE_SUCCEED);
                    for (const auto& m : list) walked.push_back(m->content);
                    more = hasMore && !list.empty();
                    cursor = next;
                    answered = true;
                });
            if (!Pump([&] { return answered; })) break;
        }
        return walked;
    }
};

bool StrictlyRising(const std::vector<int64_t>& sequences) {
    return std::adjacent_find(sequences.begin(), sequences.end(), std::greater_equal<>()) ==
           sequences.end();
}

TEST_F(ChatdEndToEndTest, PushedMessagesReachTheWatcherOnceAndOfflineOnesComeWithTheSessionList) {
    Send(a, "VT:text", "hello");
    Send(a, "VT:voice", "{\"url\":\"v\",\"duration\":2.0}");
    Send(a, "VT:custom", "custom body");
    ASSERT_TRUE(Pump([&] { return Delivered() >= 3; }));
    engine.RunFrames(5);
    std::vector<std::string> contents;
    for (const auto& d : deliveries) {
        EXPECT_EQ(d.sessionMark, "0:" + a.uid);
        contents.insert(contents.end(), d.contents.begin(), d.contents.end());
    }
    EXPECT_EQ(contents, (std::vector<std::string>{"hello", "{\"url\":\"v\",\"duration\":2.0}",
                                                  "custom body"}));
    // The newest message is recorded on the SDK worker right after the watcher call is queued.
    EXPECT_TRUE(Pump([&] { return Unread(a) == 3; }));
    CsdkDataService::Instance()->ClearUnreadCount(Type::Single, a.uid, "");
    EXPECT_EQ(Unread(a), 0);

    // Offline: A writes 50 more, and C (new to this device) 5.
    Service()->ConnectMrg()->DisConnectRealtime();
    for (int i = 1; i <= 50; ++i) Send(a, "VT:text", "offline " + std::to_string(i));
    for (int i = 1; i <= 5; ++i) Send(c, "VT:text", "from c " + std::to_string(i));
    Connect();
    int allMessages = 0;
    OnAllMessages([&] { ++allMessages; });
    Service()->Managers()->csdkChatConversationMrg->ConversationSync();
    ASSERT_TRUE(Pump([&] { return allMessages == 1; }));
    // The renewed conversation's history cache is reloaded with the newest 30 (the request
    // goes out from the SDK worker).
    auto history = History();
    ASSERT_TRUE(history);
    ASSERT_TRUE(Pump([&] { return history->MemCache().MessageCount("0:" + a.uid) == 30; }));
    Settle();
    EXPECT_EQ(Unread(a), 50);  // a stored read position
    EXPECT_EQ(Unread(c), 0);   // none stored
    auto conversation = CsdkDataService::Instance()->RecentConversationBySessionMark("0:" + a.uid);
    ASSERT_TRUE(conversation && conversation->NewestMsg);
    EXPECT_EQ(conversation->NewestMsg->content, "offline 50");

    // The history walks all 53 once, newest first: the cache, then chatd, then the end.
    const auto walked = WalkHistory("0:" + a.uid);
    ASSERT_EQ(walked.size(), 53u);
    EXPECT_EQ(walked.front(), "offline 50");
    EXPECT_EQ(walked.back(), "hello");
    EXPECT_EQ(std::set<std::string>(walked.begin(), walked.end()).size(), 53u);
}

// The server drops the realtime link while it pushes a stream; the client connects again and
// catches up, and more is pushed while the catch-up renews the history.
TEST_F(ChatdEndToEndTest, ALinkDroppedWhilePushingLosesNothingAfterTheCatchUp) {
    const std::string mark = "0:" + a.uid;
    auto send = [&](int i) { Send(a, "VT:text", "m" + std::to_string(i)); };
    for (int i = 1; i <= 3; ++i) send(i);
    ASSERT_TRUE(Pump([&] { return Unread(a) == 3; }));  // nothing read, nothing stored

    // 40 more; the link goes after the 20th was handed to the server's writer.
    for (int i = 4; i <= 43; ++i) {
        send(i);
        if (i == 23) chatd->realtime()->Close(b.uid);
    }
    ASSERT_TRUE(chatd->realtime()->WaitFor([](const auto& stats) { return stats.open == 0; }));
    Service()->ConnectMrg()->DisConnectRealtime();
    Connect();
    // 10 more while the catch-up's history reset is on its way (the event comes with the
    // session list, before the reset's reply).
    int allMessages = 0;
    OnAllMessages([&] {
        if (++allMessages == 1)
            for (int i = 44; i <= 53; ++i) send(i);
    });
    Service()->Managers()->csdkChatConversationMrg->ConversationSync();
    ASSERT_TRUE(
        Pump([&] { return allMessages == 1 && !Heard(mark).empty() && Heard(mark).back() == 53; }));
    // The history cache ends with the newest 30, those pushed during the reset among them.
    ASSERT_TRUE(Pump([&] {
        auto page = History()->MemCache().CacheFetch(mark, 30, "", false).messages;
        return page.size() == 30 && page.front()->content == "m53" && page.back()->content == "m24";
    }));
    Settle();

    // Every message the watcher heard, once and in order: all those pushed on a live link.
    const auto heard = Heard(mark);
    EXPECT_TRUE(StrictlyRising(heard));
    for (int64_t seq : {1, 2, 3, 44, 53})
        EXPECT_NE(std::find(heard.begin(), heard.end(), seq), heard.end()) << seq;
    EXPECT_EQ(Unread(a), 53);
    std::vector<std::string> all;
    for (int i = 53; i >= 1; --i) all.push_back("m" + std::to_string(i));
    EXPECT_EQ(WalkHistory(mark), all);
}

// The role's own texts never count as unread: one sent from this device comes back pushed, and
// those it wrote elsewhere while this device was away come with the session list.
TEST_F(ChatdEndToEndTest, TheRolesOwnTextsNeverCountAsUnread) {
    const std::string mark = "0:" + a.uid;
    auto hub = CsdkDataService::Instance();
    Send(a, "VT:text", "hello");
    ASSERT_TRUE(Pump([&] { return Unread(a) == 1; }));
    hub->ClearUnreadCount(Type::Single, a.uid, "");

    auto conversation = hub->RecentConversationBySessionMark(mark);
    ASSERT_TRUE(conversation);
    auto text = CsdkMsgStructUtil::NewTxt(conversation, "from this device", nullptr);
    ASSERT_TRUE(text);
    Code sent = Code::CODE_ERROR;
    hub->SendMessage(
        text,
        [&](const Code& code, const std::string&, const std::shared_ptr<CsdkMessage>&) {
            sent = code;
        },
        false);
    ASSERT_TRUE(Pump([&] { return Heard(mark).size() == 2; }));
    Settle();
    EXPECT_EQ(sent, Code::CODE_SUCCEED);
    EXPECT_EQ(Unread(a), 0);

    Service()->ConnectMrg()->DisConnectRealtime();
    for (int i = 1; i <= 4; ++i) Send(b, "VT:text", "elsewhere " + std::to_string(i), &a);
    Connect();
    int allMessages = 0;
    OnAllMessages([&] { ++allMessages; });
    Service()->Managers()->csdkChatConversationMrg->ConversationSync();
    ASSERT_TRUE(Pump([&] { return allMessages == 1; }));
    ASSERT_TRUE(Pump([&] { return History()->MemCache().MessageCount(mark) == 6; }));
    Settle();
    EXPECT_EQ(Unread(a), 0);
    ASSERT_TRUE(hub->RecentConversationBySessionMark(mark)->NewestMsg);
    EXPECT_EQ(hub->RecentConversationBySessionMark(mark)->NewestMsg->content, "elsewhere 4");
}

// A sender new to this device floods a burst: its first message makes the conversation, the
// rest arrive meanwhile; the watcher hears all of them once, in order.
TEST_F(ChatdEndToEndTest, AFloodFromANewSenderReachesTheWatcherInOrder) {
    const std::string mark = "0:" + c.uid;
    for (int i = 1; i <= 150; ++i) Send(c, "VT:text", "f" + std::to_string(i));
    ASSERT_TRUE(Pump([&] { return Heard(mark).size() >= 150; }));
    Settle();
    const auto heard = Heard(mark);
    ASSERT_EQ(heard.size(), 150u);
    EXPECT_TRUE(StrictlyRising(heard));
    EXPECT_EQ(heard.front(), 1);
    EXPECT_EQ(Unread(c), 150);
}

}  // namespace
}  // namespace vorn::chat::testing
