// The realtime connection as the session uses it, against the development service on
// loopback with a manual clock: the socket login through the connect manager, heartbeats and
// their intervals, the rules that reconnect or cycle the link, the pressure watch, each push
// kind, the kick-off command, and fault runs after which the connection comes back and
// nothing received before the fault is raised twice. The clock only moves between frames;
// waits for the network are real-time waits on conditions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chat/connection/models/RoomJoinModel.h"
#include "chat/connection/realtime/CsdkChatConnectMrg.h"
#include "chat/connection/socket/CsdkConnTool.h"
#include "chat/connection/tests/HealthDriver.h"
#include "chat/connection/tests/ManualWorker.h"
#include "chat/connection/tests/RealtimeEvents.h"
#include "chat/connection/tests/RealtimeTestContext.h"
#include "chat/connection/tests/SdkLogOn.h"
#include "chat/connection/timer/CsdkChatConnTickWrapper.h"
#include "client/v2/dto/message/model/message_model.pb.h"
#include "client/v2/dto/protocol.pb.h"
#include "engine/testing/WaitUntil.h"
#include "runtime/text/VornDateFormatUtil.h"
#include "tools/chatd/realtime/ChatdRealtimeServer.h"

using namespace vorn;
using namespace vorn::chat;
using namespace std::chrono_literals;
namespace dto = zezedu::client::v2::dto;

namespace {

constexpr const char* kUid = "u1";

dto::message::model::MessagePackage Package(const std::string& session) {
    dto::message::model::MessagePackage p;
    p.set_sessionid(session);
    return p;
}

class RealtimeConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime::VornDateFormatUtil::SetClock(frames.clock);
        chatd::ChatdRealtimeOptions options;
        options.productId = context->productId;
        options.clock = frames.clock;
        server = std::make_unique<chatd::ChatdRealtimeServer>(
            options,
            [](std::string_view, std::string_view token) -> std::optional<chatd::RealtimeLogin> {
                if (token != "good-token") return std::nullopt;
                return chatd::RealtimeLogin{kUid, "s1", "r1"};
            });
        ASSERT_TRUE(server->Start().ok());
        context->port = server->Port();
        tick = std::make_shared<CsdkChatConnTickWrapper>(
            true, context->productId,
            CsdkChatConnTickOptions{frames.clock, frames.worker.Runner(), 7});
        tick->ConnTickerInit();
        context->tick = tick;
        connect = std::make_shared<CsdkChatConnectMrg>(context, [this] { return socket; });
        frames.Frame();
    }
    void TearDown() override {
        // The link first: once it is closed no socket thread runs a handler of the driver.
        connect->DisConnectRealtime();
        driver.reset();
        CsdkSocketModelHost::SetCurrent(nullptr);
        server.reset();
        tick->ConnTickerDestroy();
        runtime::VornDateFormatUtil::SetClock(nullptr);
    }

    void StartDriver() {
        driver = std::make_unique<test::HealthDriver>(connect, tick, frames.clock);
        driver->Login();
        ASSERT_TRUE(driver->WaitFor("online", 1));
    }
    // Frames of 0.1 s until the driver has sent the ping with this sequence number.
    double UntilPing(int32_t seq, double limit = 100) {
        const double start = frames.clock->Now();
        EXPECT_TRUE(frames.FramesFor(limit, [&] { return driver->PingSeq() > seq; }))
            << seq << " " << ::testing::PrintToString(driver->Trail());
        return frames.clock->Now() - start;
    }
    // Frames until the trail has n lines that start with the prefix.
    bool UntilTrail(const std::string& prefix, int n, double limit) {
        return frames.FramesFor(limit, [&] { return driver->Count(prefix) >= n; });
    }
    // The clock standing still, until the driver went online n times in all.
    bool UntilOnline(int n) { return driver->WaitFor("online", n); }
    // Until the driver has seen the answer to this ping.
    bool Answered(int32_t seq) { return driver->WaitFor("pong " + std::to_string(seq) + " ", 1); }

    test::ManualFrames frames;
    std::shared_ptr<test::RealtimeTestContext> context =
        std::make_shared<test::RealtimeTestContext>();
    std::unique_ptr<chatd::ChatdRealtimeServer> server;
    std::shared_ptr<CsdkChatSocketManager> socket = std::make_shared<CsdkChatSocketManager>(
        CsdkChatSocketManagerOptions{{}, [](std::function<void()> job) { job(); }});
    std::shared_ptr<CsdkChatConnTickWrapper> tick;
    std::shared_ptr<CsdkChatConnectMrg> connect;
    test::RealtimeEvents events;
    std::unique_ptr<test::HealthDriver> driver;

    std::vector<std::string> Joins() {
        std::lock_guard lock(joinsMutex);
        return joins;
    }
    std::mutex joinsMutex;
    std::vector<std::string> joins;
};

}  // namespace

TEST_F(RealtimeConnectionTest, TheSocketLoginPassesOrIsRefused) {
    connect->Connect();
    ASSERT_TRUE(events.WaitCount("conn 2000 0 pass auth", 1));
    EXPECT_TRUE(context->IsPassAuth());
    EXPECT_TRUE(socket->IsConnect());
    // Connected: a second Connect starts nothing.
    connect->Connect();
    EXPECT_EQ(server->Stats().accepted, 1u);

    connect->DisConnectRealtime();
    EXPECT_FALSE(context->IsPassAuth());
    EXPECT_EQ(connect->SocketManager(), nullptr);
    context->SetToken("stale-token");
    connect->Connect();
    ASSERT_TRUE(events.WaitCount("conn 2007 0 auth token invalid", 1));
    EXPECT_EQ(context->tokenClears(), 1);

    connect->DisConnectRealtime();
    server->ForceLoginReply(std::make_pair(2001, std::string("busy")));
    connect->Connect();
    ASSERT_TRUE(events.WaitCount("conn -92 0 not pass auth", 1));
    EXPECT_FALSE(context->IsPassAuth());
}

TEST_F(RealtimeConnectionTest, PingsBeforeAConnectionSendNothingAndAnswersSetTheClockOffset) {
    connect->SendPing(1);
    EXPECT_EQ(server->Stats().framesByOp.count(2), 0u);
    connect->Connect();
    ASSERT_TRUE(events.WaitCount("conn 2000 ", 1));

    CsdkConnTool::InitDifferenceValue(frames.clock->UtcNowMs() - 777);
    connect->SendPing(17);
    ASSERT_TRUE(events.WaitCount("pong 17", 1));
    // One clock on both sides: the answer's time is the local time.
    EXPECT_TRUE(vorn::testing::WaitUntil([] { return CsdkConnTool::DifferenceValue() == 0; }));
    EXPECT_FALSE(socket->HasHandler(VImMsgKey(3, 17)));
}

TEST_F(RealtimeConnectionTest, HeartbeatsComeAnIntervalAndASecondApartAndFollowTheLag) {
    StartDriver();
    // The first ping one interval (8 s) and one second after the login.
    EXPECT_NEAR(UntilPing(0), 9.0, 0.11);
    ASSERT_TRUE(Answered(0));
    EXPECT_NEAR(UntilPing(1), 9.0, 0.11);
    ASSERT_TRUE(Answered(1));

    // Two pings unanswered, then the older answer comes: lag 2 gives 16 s from the next tick.
    server->HoldReplies(true);
    EXPECT_NEAR(UntilPing(2), 9.0, 0.11);
    EXPECT_NEAR(UntilPing(3), 9.0, 0.11);
    ASSERT_TRUE(server->WaitFor([](const auto& s) { return s.repliesHeld >= 2; }));
    server->ReleaseHeldReplies(kUid, 1);
    ASSERT_TRUE(Answered(2));
    EXPECT_NEAR(UntilPing(4), 9.0, 0.11) << "the armed countdown keeps its length";
    EXPECT_NEAR(UntilPing(5), 17.0, 0.11);
    // Every answer so far held back, so the released ones come in their order.
    ASSERT_TRUE(server->WaitFor([](const auto& s) { return s.repliesHeld >= 4; }));
    server->HoldReplies(false);
    server->ReleaseHeldReplies(kUid);
    ASSERT_TRUE(Answered(5));
    EXPECT_NEAR(UntilPing(6), 17.0, 0.11);
    ASSERT_TRUE(Answered(6));
    EXPECT_NEAR(UntilPing(7), 9.0, 0.11)
        << "answered in time: back to 8 s " << ::testing::PrintToString(driver->Trail());
    EXPECT_EQ(driver->Count("failed"), 0) << ::testing::PrintToString(driver->Trail());
}

TEST_F(RealtimeConnectionTest, AHalfOpenLinkIsCaughtByTheHeartbeatRuleAndComesBack) {
    StartDriver();
    server->Push(kUid, 1005, Package("before"));
    ASSERT_TRUE(events.WaitCount("package 2000 before", 1));
    server->SetSilent(kUid, true);
    for (int32_t seq = 0; seq < 4; ++seq) UntilPing(seq);
    // Four heartbeats unanswered: the fifth interval reconnects, 5 s plus jitter later.
    ASSERT_TRUE(UntilTrail("reconnect 5", 1, 10));
    EXPECT_NEAR(driver->TimeOf("reconnect 5") - driver->TimeOf("ping 3"), 9.0, 0.11);
    ASSERT_TRUE(UntilTrail("connect", 1, 10));
    const double delay = driver->TimeOf("connect") - driver->TimeOf("reconnect 5");
    EXPECT_GE(delay, 6.0 - 1e-6);
    EXPECT_LE(delay, 9.1 + 1e-6);
    ASSERT_TRUE(UntilOnline(2));
    server->Push(kUid, 1005, Package("after"));
    ASSERT_TRUE(events.WaitCount("package 2000 after", 1));
    EXPECT_EQ(events.Count("package 2000 before"), 1u);
    // The heartbeat runs again on the new link.
    const int32_t next = driver->PingSeq();
    UntilPing(next);
    ASSERT_TRUE(Answered(next));
}

TEST_F(RealtimeConnectionTest, AnAnswerLaggingByMoreThanThreeCyclesTheLinkAfterEightSeconds) {
    StartDriver();
    server->HoldReplies(true);
    for (int32_t seq = 0; seq < 4; ++seq) UntilPing(seq);
    frames.FramesFor(4);  // before the fifth interval
    ASSERT_TRUE(server->WaitFor([](const auto& s) { return s.repliesHeld >= 4; }));
    server->HoldReplies(false);
    server->ReleaseHeldReplies(kUid, 1);
    ASSERT_TRUE(driver->WaitFor("offline 8", 1)) << ::testing::PrintToString(driver->Trail());
    ASSERT_TRUE(UntilTrail("connect", 1, 15));
    const double delay = driver->TimeOf("connect") - driver->TimeOf("offline 8");
    EXPECT_GE(delay, 9.0 - 0.2);
    EXPECT_LE(delay, 12.0 + 0.2);
    ASSERT_TRUE(UntilOnline(2));
    EXPECT_EQ(driver->Count("reconnect"), 0);
}

TEST_F(RealtimeConnectionTest, AFloodOfMoreThan120FramesCyclesTheLink) {
    StartDriver();
    server->Push(kUid, 1005, Package("before"));
    ASSERT_TRUE(events.WaitCount("package 2000 before", 1));
    frames.FramesFor(2);  // the push counts in a window of its own
    server->Flood(kUid, 1005, Package("flood"), 120);
    ASSERT_TRUE(frames.engine.RunUntil([&] { return context->pressure.load() >= 121; }, 20));
    frames.FramesFor(2);
    EXPECT_EQ(driver->Count("offline"), 0) << "120 frames are no flood";

    server->Flood(kUid, 1005, Package("flood"), 121);
    ASSERT_TRUE(frames.engine.RunUntil([&] { return context->pressure.load() >= 242; }, 20));
    ASSERT_TRUE(events.WaitCount("package 2000 flood", 241));
    frames.FramesFor(0.5);
    ASSERT_TRUE(driver->WaitFor("offline 8", 1));
    ASSERT_TRUE(UntilTrail("connect", 1, 15));
    ASSERT_TRUE(UntilOnline(2));
    server->Push(kUid, 1005, Package("after"));
    ASSERT_TRUE(events.WaitCount("package 2000 after", 1));
    EXPECT_EQ(events.Count("package 2000 before"), 1u);
    EXPECT_EQ(events.Count("package 2000 flood"), 241u);
}

TEST_F(RealtimeConnectionTest, EachPushKindPlainAndCompressedAndTheKickOff) {
    context->gzip = true;
    connect->Connect();
    ASSERT_TRUE(events.WaitCount("conn 2000 ", 1));
    dto::message::model::Notify notify;
    notify.set_eventtype("VTE:Other");
    for (auto form : {chatd::RealtimeFrameForm::Negotiated, chatd::RealtimeFrameForm::Plain}) {
        server->Push(kUid, 1000, notify, form);
        server->Push(kUid, 1005, Package("0:u2"), form);
    }
    ASSERT_TRUE(events.WaitCount("package 2000 0:u2", 2));
    EXPECT_EQ(events.Count("notify"), 4u) << "each notify and each package";
    server->KickOff(kUid);
    ASSERT_TRUE(events.WaitCount("kickoff -89 kickoff at: ", 1));
    EXPECT_TRUE(socket->IsConnect()) << "the socket stays open";
}

TEST_F(RealtimeConnectionTest, TheServerClosingOrSendingGarbageReconnects) {
    StartDriver();
    server->Push(kUid, 1005, Package("first"));
    ASSERT_TRUE(events.WaitCount("package 2000 first", 1));

    server->Close(kUid);
    ASSERT_TRUE(driver->WaitFor("reconnect 5", 1));
    ASSERT_TRUE(UntilTrail("connect", 1, 15));
    ASSERT_TRUE(UntilOnline(2));

    // A header that cannot delimit a frame.
    server->SendRaw(kUid, std::vector<uint8_t>(26, 0xFF));
    ASSERT_TRUE(events.WaitCount("conn -195 0 receive buffer:", 1));
    ASSERT_TRUE(driver->WaitFor("reconnect 5", 2));
    ASSERT_TRUE(UntilTrail("connect", 2, 15));
    ASSERT_TRUE(UntilOnline(3));

    server->Push(kUid, 1005, Package("last"));
    ASSERT_TRUE(events.WaitCount("package 2000 last", 1));
    EXPECT_EQ(events.Count("package 2000 first"), 1u);
    EXPECT_EQ(events.Count("package"), 2u);
    // Each fault waits 5 s (plus jitter): the login that passed in between reset the count.
    EXPECT_EQ(driver->Count("reconnect 5"), 2);
    EXPECT_EQ(driver->Count("reconnect 6"), 0);
}

TEST_F(RealtimeConnectionTest, AReplyAfterItsRequestWasAbandonedIsDropped) {
    test::SdkLogOn log;
    StartDriver();
    Delegate<CsdkChatCode, std::string, std::string> onJoin{
        [this](const CsdkChatCode& c, const std::string&, const std::string& room) {
            std::lock_guard lock(joinsMutex);
            joins.push_back(std::to_string(static_cast<int>(c)) + " " + room);
        }};
    VCEventCenter::Instance()->AddHandle(VCEventKeys::RT_RoomJoin, onJoin);

    server->HoldReplies(true);
    std::make_shared<RoomJoinModel>("room-1")->Send(41);
    ASSERT_TRUE(server->WaitFor([](const auto& s) { return s.repliesHeld >= 1; }));
    server->HoldReplies(false);
    server->Close(kUid);
    ASSERT_TRUE(driver->WaitFor("reconnect 5", 1));
    ASSERT_TRUE(UntilTrail("connect", 1, 15));
    ASSERT_TRUE(UntilOnline(2));
    EXPECT_EQ(Joins(), std::vector<std::string>{"-195 room-1"});

    // The late answer comes on the new link: nobody waits for it, and what follows is handled.
    server->ReleaseHeldReplies(kUid);
    server->Push(kUid, 1005, Package("behind"));
    ASSERT_TRUE(events.WaitCount("package 2000 behind", 1));
    EXPECT_TRUE(log.Logged("handler key 19:41 action is empty, reply dropped"));
    EXPECT_EQ(Joins(), std::vector<std::string>{"-195 room-1"});
    VCEventCenter::Instance()->RemoveHandle(VCEventKeys::RT_RoomJoin, onJoin);
}
