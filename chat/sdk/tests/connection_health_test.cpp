// Connection health of a signed-in session as the game sees it through CsdkCompatV2, against
// chatd over loopback with the realtime link running through the fault proxy: the heartbeat
// and its lag table, the keep-alive heartbeat, four unanswered heartbeats, a half-open link,
// offline-then-online (asked by the game, a lagging answer, a flood), telemetry heartbeats,
// refused realtime logins, the kick-off command and a server restart.
//
// Every timing rule runs on one manual clock (engine, chat service and the SDK's stamps):
// the test moves it one second per frame and, after each frame, lets the SDK worker finish
// what the frame handed it, so every countdown starts and ends on a whole second. Waits for
// the network are waits on conditions while the clock stands still.
#include <gtest/gtest.h>

#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chat/connection/realtime/CsdkChatConnectMrg.h"
#include "chat/connection/timer/CsdkChatConnTickWrapper.h"
#include "chat/foundation/events/VCEventKeys.h"
#include "chat/foundation/slots/CsdkMsgObserverDp.h"
#include "chat/sdk/modules/CsdkMsgObserve.h"
#include "chat/sdk/tests/SdkFixture.h"
#include "runtime/timer/VornDTimerGlobalMrg.h"
#include "tools/chatd/social/ChatdMessages.h"
#include "tools/faultproxy/FaultProxy.h"

using namespace vorn;
using namespace vorn::chat;
using namespace vorn::chat::testing;

namespace {

using Status = CsdkChatUserStatus;
constexpr double kStep = 1.0;

struct ConnectionHealthTest : SdkFixture {
    ConnectionHealthTest() : SdkFixture(std::make_shared<engine::ManualClock>()) {}

    std::unique_ptr<faultproxy::FaultProxy> proxy;
    chatd::ChatdUser me, friendA;
    Answers<CodeText> signUps, kicked;
    // Status notifications as the game gets them (main thread), with the clock at delivery.
    std::vector<std::pair<Status, double>> statuses;
    // Texts of the messages the game's message watcher got, each time it got one.
    std::map<std::string, int> received;
    std::atomic<int> pushesSeen{0};

    CsdkUserDelegateProxy::ChatUserStatusChange onStatus{
        [this](const Status& s) { statuses.emplace_back(s, Now()); }};
    CsdkMsgObserverDp::MsgReceiveByRcHandler onMessages{
        [this](const CsdkChatCode&, const CsdkRecentConversationOp&,
               const std::shared_ptr<CsdkChatConversation>&, const CsdkMsgObserverDp::MsgList& list,
               const std::string&) {
            for (const auto& m : list) ++received[m->content];
        }};
    Delegate<> onPush{[this] { ++pushesSeen; }};

    void SetUp() override {
        SdkFixture::SetUp();
        proxy = std::make_unique<faultproxy::FaultProxy>("127.0.0.1", chatd->realtime()->Port());
        ASSERT_TRUE(proxy->Start().ok());
        chatd->http().SetRealtimeAddress("127.0.0.1:" + std::to_string(proxy->Port()));
        CsdkUserDelegateProxy::ChatUserStatusChangeAdd(onStatus);
        VCEventCenter::Instance()->AddHandle(VCEventKeys::ReveiceNotify, onPush);
        Compat()->LifecycleKickOff(
            CsdkChat::CsdkChatSystemKickOff([this](const CsdkChatCode& c, const std::string& t) {
                kicked.Add({c, t});
            }));
        ASSERT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
        Chat()->MsgObserve()->AddRecentConversationReceiveHandler(onMessages);

        chatd::ChatdRoleLogin role;
        role.serverId = "s1";
        role.roleId = "ra";
        role.roleName = "Ann";
        friendA = chatd->state().LoginRole(role).first;

        CsdkUserLoginReq req("s1", "r1");
        req.RoleName = "name-r1";
        Chat()->User()->SignUp(req, CsdkUserDelegateProxy::OnCsdkSignUp(
                                        [this](const CsdkChatCode& c, const std::string& t) {
                                            signUps.Add({c, t});
                                        }));
        ASSERT_TRUE(Pump([&] { return signUps.Count() > 0; }));
        ASSERT_EQ(signUps.Last().code, CsdkChatCode::CODE_SUCCEED);
        ASSERT_TRUE(WaitOnline());
        me.uid = Chat()->User()->UserProfile()->uid;
        // The first heartbeat's countdown starts when the realtime login answers; the clock has
        // not moved since.
        onlineAt = Now();
        lastPingSeq = Holder()->PingSeq();
    }
    void TearDown() override {
        if (auto observe = Chat()->MsgObserve())
            observe->RemoveRecentConversationReceiveHandler(onMessages);
        VCEventCenter::Instance()->RemoveHandle(VCEventKeys::ReveiceNotify, onPush);
        CsdkUserDelegateProxy::ChatUserStatusChangeRemove(onStatus);
        // However the faults went, the sign-up was answered once.
        EXPECT_EQ(signUps.Count(), 1u);
        SdkFixture::TearDown();
        proxy.reset();
        // The timer service reads the clock it was made with: the next test's engine brings
        // its own.
        if (auto timer = runtime::VornDTimerGlobalMrg::Existing()) timer->Dispose();
        runtime::VornDTimerGlobalMrg::Release();
    }

    engine::ManualClock& Clock() { return static_cast<engine::ManualClock&>(*manualClock); }
    double Now() { return manualClock->Now(); }
    static std::shared_ptr<CsdkUserHolder> Holder() { return Chat()->UserHolder(); }
    chatd::ChatdRealtimeServer& Realtime() { return *chatd->realtime(); }

    // Until the SDK worker has run every job queued so far, and the jobs those queued: a
    // marker job that finds nothing queued behind it ends the wait.
    void DrainWorker() {
        for (int round = 0; round < 20; ++round) {
            auto idle = std::make_shared<std::promise<bool>>();
            auto done = idle->get_future();
            runtime::ThreadActionWorker::Add(
                [idle] { idle->set_value(runtime::ThreadActionWorker::PendingCount() == 0); },
                std::string("ConnectionHealthTest.DrainWorker"));
            if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
                ADD_FAILURE() << "the SDK worker did not come round";
                return;
            }
            if (done.get()) return;
        }
    }
    // One frame a second after the last one, then the worker's part of it. Heartbeats sent
    // are noted with their time.
    void Step() {
        const int32_t keepAlive = KeepAliveId();
        Clock().Advance(kStep);
        engine.RunFrame();
        DrainWorker();
        const int32_t seq = Holder()->PingSeq();
        if (seq != lastPingSeq) {
            pingTimes.push_back(Now());
            keepAliveAtPing = keepAlive;
        }
        lastPingSeq = seq;
    }
    // Steps until the predicate holds, for at most the given seconds of the manual clock.
    bool StepUntil(const std::function<bool()>& done, double seconds) {
        const double end = Now() + seconds;
        while (!done()) {
            if (Now() >= end) return false;
            Step();
        }
        return true;
    }
    void StepFor(double seconds) {
        const double end = Now() + seconds;
        while (Now() < end) Step();
    }
    // Steps until n more heartbeats have gone out; the time of the last one.
    double NextPings(size_t n) {
        const size_t want = pingTimes.size() + n;
        EXPECT_TRUE(StepUntil([&] { return pingTimes.size() >= want; }, 70.0 * n));
        return pingTimes.empty() ? 0 : pingTimes.back();
    }
    static int32_t KeepAliveId() {
        auto managers = CsdkChatConnService::Instance()->Managers();
        auto tick = managers ? managers->csdkChatConnTickWrapper : nullptr;
        return tick ? tick->KeepAliveTaskID() : -1;
    }
    // An answer to the last heartbeat has been handled whole. The holder clears the count
    // first and arms the keep-alive countdown last, on the socket's thread: a test that moved
    // the clock as soon as the count read 0 could move it under the handler.
    bool AnswerHandled() const {
        return Holder()->PingWc() == 0 && KeepAliveId() != keepAliveAtPing;
    }
    bool Answered() {
        return Pump([this] { return AnswerHandled(); });
    }
    std::string State() {
        const auto server = Realtime().Stats();
        const auto relay = proxy->Stats();
        auto it = server.framesByOp.find(2);
        return "pingSeq " + std::to_string(Holder()->PingSeq()) + " pingWc " +
               std::to_string(Holder()->PingWc()) + " link " + std::to_string(HasLink()) +
               " status " + std::to_string(static_cast<int>(Holder()->UserStatus())) +
               " server pings " + std::to_string(it == server.framesByOp.end() ? 0 : it->second) +
               " held " + std::to_string(server.repliesHeld) + " open " +
               std::to_string(server.open) + " relay accepted " + std::to_string(relay.accepted) +
               " toClient " + std::to_string(relay.toClient) + " at " + std::to_string(Now());
    }
    size_t PingsAtServer() { return Realtime().Stats().framesByOp[2]; }
    bool ServerGotPings(size_t n) {
        return Realtime().WaitFor([n](const chatd::RealtimeStats& s) {
            auto it = s.framesByOp.find(2);
            return it != s.framesByOp.end() && it->second >= n;
        });
    }
    // The realtime link as the connection manager holds it (none between a drop and the next
    // attempt).
    static bool HasLink() {
        auto connect = CsdkChatConnService::Instance()->ConnectMrg();
        return connect && connect->SocketManager() != nullptr;
    }
    // A point of the test: the clock, and the status notifications delivered up to it.
    struct Mark {
        double at;
        size_t notified;
    };
    Mark MarkNow() {
        engine.RunFrames(2);  // notifications still on their way arrive; the clock stands
        return {Now(), statuses.size()};
    }
    // The times of the notifications of this status since the mark.
    std::vector<double> StatusTimes(Status status, const Mark& since = Mark{0, 0}) const {
        std::vector<double> times;
        for (size_t i = since.notified; i < statuses.size(); ++i)
            if (statuses[i].first == status) times.push_back(statuses[i].second);
        return times;
    }
    // A status notification reaches the game in the frame after the change: the time a
    // reconnect attempt started, read from its Linking notification, is off by one step at most.
    void ExpectAttemptWithin(const Mark& armed, int32_t count, const char* what) {
        const int32_t base = count < 5 ? 4 : std::min(count, 64);
        const auto linking = StatusTimes(Status::Linking, armed);
        ASSERT_FALSE(linking.empty()) << what;
        // A countdown of N seconds ends one second late, plus 0 to 3 seconds of jitter.
        EXPECT_GE(linking.front(), armed.at + base + 1) << what;
        EXPECT_LE(linking.front(), armed.at + base + 4 + kStep) << what;
    }

    void Say(const std::string& text) {
        chatd::ChatdMessage message;
        message.clientMsgId = friendA.uid + "-" + text;
        message.fromUid = friendA.uid;
        message.sessionType = 0;
        message.targetId = me.uid;
        message.msgType = "VT:text";
        message.content = text;
        chatd->social().messages().Append(chatd::ChatdSessionRef::Single(friendA.uid, me.uid),
                                          message);
    }
    // Steps, giving the HTTP replies the data layer waits for real time in between, until the
    // predicate holds (the data layer hands batches out every 200 ms of the clock).
    bool Delivered(const std::function<bool()>& done) {
        for (int i = 0; i < 20 && !done(); ++i) {
            Step();
            Pump(done, 0.3);
        }
        return done();
    }
    bool Received(const std::string& text) {
        return Delivered([&] { return received.count(text) > 0; });
    }
    // Held replies go out oldest first until the heartbeat answer among them arrives (a reply
    // to another socket request may have been held before it).
    void ReleaseHeldUntil(const std::function<bool()> answered) {
        for (int i = 0; i < 8 && !answered(); ++i) {
            Realtime().ReleaseHeldReplies(me.uid, 1);
            Pump(answered, 2);
        }
        ASSERT_TRUE(answered());
    }
    int TimesReceived(const std::string& text) const {
        auto it = received.find(text);
        return it == received.end() ? 0 : it->second;
    }
    size_t RoleLogins() const {
        size_t n = 0;
        for (const auto& request : chatd->http().Requests())
            if (request.path.find("/auth/role/login") != std::string::npos) ++n;
        return n;
    }
    // Until the realtime side has seen this many socket logins in all and the session is
    // Online again.
    void BackOnline(size_t logins = 2) {
        ASSERT_TRUE(StepUntil(
            [&] {
                return Realtime().Stats().authenticated >= logins &&
                       Holder()->UserStatus() == Status::Online;
            },
            80));
        MarkNow();
    }

    double onlineAt = 0;
    int32_t lastPingSeq = 0;
    // The keep-alive countdown's id when the last heartbeat went out.
    int32_t keepAliveAtPing = -1;
    std::vector<double> pingTimes;
};

// The heartbeat interval an answer sets: lag (heartbeats sent since the one answered) 0 or 1
// gives 8 s, 2 gives 16, 3 gives 32, a negative lag 64 (each countdown ends a second late).
struct LagRow {
    const char* name;
    int32_t lag;
    double interval;
};

struct HeartbeatLagTest : ConnectionHealthTest, ::testing::WithParamInterface<LagRow> {};

TEST_P(HeartbeatLagTest, TheIntervalAfterAnAnswerFollowsItsLag) {
    const LagRow& row = GetParam();
    // The first heartbeat comes one interval after the login; answered, the next one 9 s later.
    EXPECT_EQ(NextPings(1), onlineAt + 9);
    ASSERT_TRUE(Answered()) << State();
    if (row.lag >= 2) {
        // The last lag - 1 heartbeats stay unanswered; the answer to the oldest comes late.
        Realtime().HoldReplies(true);
        NextPings(static_cast<size_t>(row.lag));
        EXPECT_EQ(Holder()->PingWc(), row.lag);
        ASSERT_TRUE(Realtime().WaitFor([&](const chatd::RealtimeStats& s) {
            return s.repliesHeld >= static_cast<size_t>(row.lag);
        }));
        Realtime().HoldReplies(false);
        ReleaseHeldUntil([this] { return AnswerHandled(); });
    } else if (row.lag < 0) {
        // No answer on the wire comes from the future: the bus carries one.
        VCEventCenter::Instance()->Send(VCEventKeys::RealtimePong,
                                        int32_t{Holder()->PingSeq() - row.lag}, int64_t{0});
    }
    const double answeredAt = pingTimes.back();
    // The countdown running when the answer arrives keeps its length; the lag's interval is
    // the one after it, and the next answer (lag 1) sets 8 s again.
    const double next = NextPings(1);
    EXPECT_EQ(next - answeredAt, 9);
    ASSERT_TRUE(Answered()) << State();
    const double after = NextPings(1);
    EXPECT_EQ(after - next, row.interval);
    ASSERT_TRUE(Answered()) << State();
    EXPECT_EQ(NextPings(1) - after, 9);
    EXPECT_EQ(Holder()->ReconnectCount(), CsdkUserHolder::ReconnectDelayDefault);
    EXPECT_TRUE(StatusTimes(Status::OffLine).empty());
    EXPECT_EQ(proxy->Stats().accepted, 1u);
}

INSTANTIATE_TEST_SUITE_P(Lags, HeartbeatLagTest,
                         ::testing::Values(LagRow{"Lag1", 1, 9}, LagRow{"Lag2", 2, 17},
                                           LagRow{"Lag3", 3, 33}, LagRow{"Negative", -1, 65}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectionHealthTest, KeepAliveHeartbeatAndFourUnansweredHeartbeatsReconnect) {
    // Three heartbeats unanswered, then the oldest answer arrives (lag 3): the intervals grow
    // to 32 s and nothing is answered any more.
    NextPings(1);
    ASSERT_TRUE(Answered()) << State();
    Realtime().HoldReplies(true);
    NextPings(3);
    ASSERT_TRUE(
        Realtime().WaitFor([](const chatd::RealtimeStats& s) { return s.repliesHeld >= 3; }));
    ReleaseHeldUntil([this] { return AnswerHandled(); });
    const double answeredAt = Now();

    // 9, 42, 75 and 108 s later: four heartbeats without an answer.
    EXPECT_EQ(NextPings(4), answeredAt + 108);
    EXPECT_EQ(Holder()->PingWc(), 4);
    const int32_t seq = Holder()->PingSeq();
    // 120 s after the last answer the keep-alive countdown ends (a second late): one more
    // heartbeat with the current sequence, counted nowhere.
    StepFor(answeredAt + 120 - Now());
    const size_t sentByHolder = pingTimes.size();
    ASSERT_TRUE(ServerGotPings(sentByHolder));
    EXPECT_EQ(PingsAtServer(), sentByHolder);
    Step();
    ASSERT_TRUE(ServerGotPings(sentByHolder + 1));
    EXPECT_EQ(Holder()->PingSeq(), seq);
    EXPECT_EQ(Holder()->PingWc(), 4);
    EXPECT_TRUE(HasLink());

    // The fifth interval finds four unanswered: the link is dropped and a reconnect waits
    // 5 s plus jitter.
    Realtime().HoldReplies(false);
    ASSERT_TRUE(StepUntil([] { return !HasLink(); }, 40));
    const Mark dropped = MarkNow();
    EXPECT_EQ(dropped.at, answeredAt + 108 + 33);
    EXPECT_EQ(Holder()->ReconnectCount(), 5);
    BackOnline();
    ExpectAttemptWithin(dropped, 5, "reconnect after four unanswered heartbeats");
    EXPECT_EQ(Holder()->ReconnectCount(), CsdkUserHolder::ReconnectDelayDefault);
    EXPECT_EQ(Realtime().Stats().authenticated, 2u);
    EXPECT_EQ(kicked.Count(), 0u);
}

TEST_F(ConnectionHealthTest, HalfOpenLinkIsFoundByTheHeartbeatAndReplaced) {
    Say("before");
    ASSERT_TRUE(Received("before"));
    const double firstPing = NextPings(1);
    ASSERT_TRUE(Answered()) << State();
    // From now on the link forwards nothing either way and never closes.
    proxy->HalfOpenLinks();
    Say("into the half-open link");

    ASSERT_TRUE(StepUntil([] { return !HasLink(); }, 60));
    const Mark dropped = MarkNow();
    const double droppedAt = dropped.at;
    // Heartbeats 9, 18, 27 and 36 s after the answered one go unanswered; the fifth interval
    // reconnects.
    EXPECT_EQ(droppedAt, firstPing + 45);
    ASSERT_GE(pingTimes.size(), 5u);
    EXPECT_EQ(pingTimes[pingTimes.size() - 1], firstPing + 36);
    EXPECT_EQ(Holder()->ReconnectCount(), 5);
    EXPECT_EQ(Holder()->UserStatus(), Status::Online)
        << "a reconnect changes nothing until it runs";
    BackOnline();
    ExpectAttemptWithin(dropped, 5, "reconnect after a half-open link");
    EXPECT_EQ(proxy->Stats().accepted, 2u);

    Say("after");
    ASSERT_TRUE(Received("after"));
    StepFor(3);
    EXPECT_EQ(TimesReceived("before"), 1);
    EXPECT_EQ(TimesReceived("after"), 1);
    EXPECT_LE(TimesReceived("into the half-open link"), 1);
    EXPECT_EQ(kicked.Count(), 0u);
}

// Offline then online: each way in, the link goes down at once and comes back after the delay
// (8 s at least, 64 at most) plus 0 to 3 s.
enum class OfflineCause { GameAsks3, GameAsks100, AnswerLagsBy4, Flood };
struct OfflineRow {
    const char* name;
    OfflineCause cause;
    int32_t delay;
};

struct OfflineThenOnlineTest : ConnectionHealthTest, ::testing::WithParamInterface<OfflineRow> {};

TEST_P(OfflineThenOnlineTest, LinkGoesDownAndComesBackAfterTheDelay) {
    const OfflineRow& row = GetParam();
    NextPings(1);
    ASSERT_TRUE(Answered()) << State();
    constexpr int kFlood = 200;
    switch (row.cause) {
        case OfflineCause::GameAsks3:
            Chat()->User()->UserOffLineThenOnline(3);
            break;
        case OfflineCause::GameAsks100:
            Chat()->User()->UserOffLineThenOnline(100);
            break;
        case OfflineCause::AnswerLagsBy4:
            Realtime().HoldReplies(true);
            NextPings(4);
            ASSERT_TRUE(Realtime().WaitFor(
                [](const chatd::RealtimeStats& s) { return s.repliesHeld >= 4; }));
            Realtime().HoldReplies(false);
            ReleaseHeldUntil([] { return Holder()->UserStatus() == Status::OffLine; });
            break;
        case OfflineCause::Flood:
            for (int i = 0; i < kFlood; ++i) Say("flood-" + std::to_string(i));
            // The pressure is judged once per frame: while the pushes arrive, or at the next
            // frame (pushes still under way when the link drops do not arrive).
            ASSERT_TRUE(Pump([&] {
                return pushesSeen.load() >= kFlood || Holder()->UserStatus() == Status::OffLine;
            }));
            if (Holder()->UserStatus() == Status::Online) Step();
            break;
    }
    ASSERT_TRUE(Pump([] { return Holder()->UserStatus() == Status::OffLine; }));
    DrainWorker();
    const Mark offline = MarkNow();
    EXPECT_FALSE(HasLink());
    // While offline nothing more starts: neither the game's second request nor the holder's.
    Chat()->User()->UserOffLineThenOnline(3);
    Holder()->OffLineThenOnline(3);
    DrainWorker();

    ASSERT_TRUE(StepUntil([] { return HasLink(); }, 70));
    BackOnline();
    ExpectAttemptWithin(offline, row.delay, row.name);
    EXPECT_EQ(StatusTimes(Status::Linking, offline).size(), 1u);
    EXPECT_EQ(StatusTimes(Status::OffLine).size(), 1u);
    EXPECT_EQ(Holder()->ReconnectCount(), CsdkUserHolder::ReconnectDelayDefault);

    if (row.cause == OfflineCause::Flood) {
        // Every push that arrived reaches the game once.
        const size_t arrived = static_cast<size_t>(pushesSeen.load());
        EXPECT_GT(arrived, 0u);
        ASSERT_TRUE(Delivered([&] { return received.size() >= arrived; }));
        StepFor(2);
        EXPECT_EQ(received.size(), arrived);
        for (const auto& [text, times] : received) EXPECT_EQ(times, 1) << text;
    }
    // Online again, the game may ask once more.
    Chat()->User()->UserOffLineThenOnline(8);
    ASSERT_TRUE(Pump([] { return Holder()->UserStatus() == Status::OffLine; }));
    DrainWorker();
    const Mark again = MarkNow();
    EXPECT_FALSE(HasLink());
    ASSERT_TRUE(StepUntil([] { return HasLink(); }, 20));
    BackOnline(3);
    ExpectAttemptWithin(again, 8, "the game's second request");
    EXPECT_EQ(kicked.Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, OfflineThenOnlineTest,
    ::testing::Values(OfflineRow{"GameAsksWith3WaitsEight", OfflineCause::GameAsks3, 8},
                      OfflineRow{"GameAsksWith100WaitsSixtyFour", OfflineCause::GameAsks100, 64},
                      OfflineRow{"AnswerLaggingByFour", OfflineCause::AnswerLagsBy4, 8},
                      OfflineRow{"FloodOfPushes", OfflineCause::Flood, 8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectionHealthTest, FloodBelowThePressureLimitKeepsTheLink) {
    const int before = pushesSeen.load();
    for (int i = 0; i < 100; ++i) Say("calm-" + std::to_string(i));
    ASSERT_TRUE(Pump([&] { return pushesSeen.load() >= before + 100; }));
    ASSERT_TRUE(Delivered([&] { return received.size() >= 100; }));
    StepFor(2);
    EXPECT_EQ(Holder()->UserStatus(), Status::Online);
    EXPECT_TRUE(StatusTimes(Status::OffLine).empty());
    EXPECT_EQ(proxy->Stats().accepted, 1u);
}

TEST_F(ConnectionHealthTest, TelemetryHeartbeatsAreAtLeastEightSecondsApart) {
    struct Row {
        double after;  // seconds since the previous call
        bool sends;
    };
    // Since the last one sent: 0 (the first ever), 5, 8, 5, 9.
    const std::vector<Row> rows = {{0, true}, {5, false}, {3, true}, {5, false}, {4, true}};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i));
        StepFor(rows[i].after);
        ASSERT_TRUE(Pump([] { return Holder()->UserStatus() == Status::Online; }));
        engine.RunFrames(2);  // notifications still on their way arrive
        const size_t notified = statuses.size();
        const int32_t seq = Holder()->PingSeq();
        Chat()->User()->DoHeartbeatTelemetry();
        EXPECT_EQ(Holder()->PingSeq(), seq + (rows[i].sends ? 1 : 0));
        if (!rows[i].sends) {
            engine.RunFrames(2);
            EXPECT_EQ(statuses.size(), notified);
            continue;
        }
        // Linking, and Online again once its answer arrives.
        ASSERT_TRUE(Pump([&] {
            return statuses.size() >= notified + 2 && statuses.back().first == Status::Online;
        }));
        EXPECT_EQ(statuses[notified].first, Status::Linking);
    }
    EXPECT_EQ(proxy->Stats().accepted, 1u);
}

// A refused realtime login ends the session through one kick-off: 2007 (no access) as it
// is, any other refusal as -92, whose re-authentication then finds no login. A code above 2000
// that the socket login never gives (only the bus carries it) re-authenticates and comes back.
struct RefusalRow {
    const char* name;
    int32_t code;
    bool onTheWire;
    const char* kickOffText;  // none: no kick-off
};

struct RealtimeLoginRefusedTest : ConnectionHealthTest,
                                  ::testing::WithParamInterface<RefusalRow> {};

TEST_P(RealtimeLoginRefusedTest, EndsOrReauthenticatesAsTheCodeSays) {
    const RefusalRow& row = GetParam();
    const size_t roleLogins = RoleLogins();
    const Mark refused = MarkNow();
    if (row.onTheWire) {
        Realtime().ForceLoginReply(std::make_pair(row.code, std::string("refused by the test")));
        proxy->EndLinks(faultproxy::LinkEnd::Reset);
        // The reset reconnects; that socket login is refused.
        ASSERT_TRUE(StepUntil([&] { return Realtime().Stats().loginsRefused >= 1; }, 20));
        Realtime().ForceLoginReply(std::nullopt);
    } else {
        VCEventCenter::Instance()->Send(VCEventKeys::RealtimeConnHandler,
                                        static_cast<CsdkChatCode>(row.code), int32_t{0},
                                        std::string("refused by the test"));
    }

    if (row.kickOffText) {
        ASSERT_TRUE(Pump([&] { return kicked.Count() > 0; }));
        EXPECT_EQ(kicked.Last().code, CsdkChatCode::CODE_KICKOFF_BY_REMOTE);
        EXPECT_NE(kicked.Last().text.find(row.kickOffText), std::string::npos)
            << kicked.Last().text;
        ASSERT_TRUE(Pump([] { return !Holder()->IsLogin(); }));
        // Nothing is scheduled any more: no re-authentication, no new link, no second kick-off.
        const auto accepted = proxy->Stats().accepted;
        StepFor(70);
        EXPECT_EQ(proxy->Stats().accepted, accepted);
        EXPECT_EQ(RoleLogins(), roleLogins);
        EXPECT_EQ(kicked.Count(), 1u);
        EXPECT_EQ(Holder()->UserStatus(), Status::Logout);
        return;
    }
    // The link is dropped at once; the re-authentication over HTTP waits the reconnect
    // count's delay (4 s plus jitter), then a new link logs in.
    EXPECT_FALSE(HasLink());
    BackOnline();
    EXPECT_EQ(RoleLogins(), roleLogins + 1);
    ExpectAttemptWithin(refused, 4, "re-authentication");
    EXPECT_EQ(kicked.Count(), 0u);
    EXPECT_TRUE(Holder()->IsLogin());
    EXPECT_EQ(Realtime().Stats().authenticated, 2u);
    Say("after the re-authentication");
    ASSERT_TRUE(Received("after the re-authentication"));
    EXPECT_EQ(TimesReceived("after the re-authentication"), 1);
}

INSTANTIATE_TEST_SUITE_P(Codes, RealtimeLoginRefusedTest,
                         ::testing::Values(RefusalRow{"NoAccess2007", 2007, true, "code 2007"},
                                           RefusalRow{"RefusedOtherwise", 2011, true, "code -92"},
                                           RefusalRow{"AboveTwoThousandOnTheBus", 2011, false,
                                                      nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectionHealthTest, KickOffCommandEndsTheSessionOnceAndNothingFollows) {
    const auto accepted = proxy->Stats().accepted;
    Realtime().KickOff(me.uid);
    ASSERT_TRUE(Pump([&] { return kicked.Count() > 0; }));
    EXPECT_EQ(kicked.Last().code, CsdkChatCode::CODE_KICKOFF_BY_REMOTE);
    ASSERT_TRUE(Pump([] { return !Holder()->IsLogin(); }));
    StepFor(70);
    EXPECT_EQ(kicked.Count(), 1u);
    EXPECT_EQ(proxy->Stats().accepted, accepted);
    EXPECT_EQ(Holder()->UserStatus(), Status::Logout);
}

TEST_F(ConnectionHealthTest, ServerRestartReconnectsWithGrowingDelaysAndLosesNothing) {
    Say("before");
    ASSERT_TRUE(Received("before"));
    const int port = Realtime().Port();
    Realtime().Stop();
    // The closed link reconnects; while the server is down every attempt fails and the next
    // one waits a second longer (5, 6, 7 s, each plus 0 to 3).
    // The count rises before the countdown is armed (on the socket's thread): wait for both.
    ASSERT_TRUE(Pump([] {
        auto managers = CsdkChatConnService::Instance()->Managers();
        return Holder()->ReconnectCount() == 5 && managers &&
               managers->csdkChatConnTickWrapper->PendingOaoCount() == 1;
    }));
    const Mark down = MarkNow();
    const double downAt = down.at;
    ASSERT_TRUE(StepUntil([] { return Holder()->ReconnectCount() >= 7; }, 40));
    ASSERT_TRUE(StepUntil([&] { return StatusTimes(Status::Linking, down).size() >= 3; }, 40));
    const auto attempts = StatusTimes(Status::Linking, down);
    EXPECT_GE(attempts[0] - downAt, 5 + 1);
    EXPECT_LE(attempts[0] - downAt, 5 + 4 + kStep);
    for (size_t i = 1; i < 3; ++i) {
        const double gap = attempts[i] - attempts[i - 1];
        const double base = 5 + static_cast<double>(i);
        // A failure that lands a frame late starts its countdown a step late.
        EXPECT_GE(gap, base + 1) << i;
        EXPECT_LE(gap, base + 4 + 2 * kStep) << i;
    }
    Say("while the server is down");

    ASSERT_TRUE(Realtime().Start("127.0.0.1", port).ok());
    BackOnline();
    EXPECT_EQ(Holder()->ReconnectCount(), CsdkUserHolder::ReconnectDelayDefault);
    EXPECT_EQ(Realtime().Stats().authenticated, 2u);
    // The heartbeat runs again on the new link.
    NextPings(1);
    ASSERT_TRUE(Answered()) << State();

    Say("after");
    ASSERT_TRUE(Received("after"));
    StepFor(3);
    EXPECT_EQ(TimesReceived("before"), 1);
    EXPECT_EQ(TimesReceived("after"), 1);
    EXPECT_LE(TimesReceived("while the server is down"), 1);
    EXPECT_EQ(kicked.Count(), 0u);
    EXPECT_TRUE(Holder()->IsLogin());
}

}  // namespace
