// The realtime connection as the session keeps it (connect manager, socket manager and the
// health rules of the session holder) against chatd's realtime side, through the fault proxy,
// one row per fault: every push that arrives is raised once, every room join answers once,
// and a fault that breaks the link (a cut, a reset, a half-open link) is detected, after which
// the session reconnects and works. The session's timing rules run on a manual clock; waits
// for the network are waits on conditions.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "chat/connection/models/RoomJoinModel.h"
#include "chat/connection/realtime/CsdkChatConnectMrg.h"
#include "chat/connection/tests/HealthDriver.h"
#include "chat/connection/tests/ManualWorker.h"
#include "chat/connection/tests/RealtimeEvents.h"
#include "chat/connection/tests/RealtimeTestContext.h"
#include "chat/connection/timer/CsdkChatConnTickWrapper.h"
#include "client/v2/dto/message/model/message_model.pb.h"
#include "engine/testing/WaitUntil.h"
#include "runtime/text/VornDateFormatUtil.h"
#include "tools/chatd/realtime/ChatdRealtimeServer.h"
#include "tools/faultproxy/FaultProxy.h"

using namespace vorn;
using namespace vorn::chat;
using namespace vorn::faultproxy;
namespace dto = zezedu::client::v2::dto;

namespace {

constexpr const char* kUid = "u1";

dto::message::model::MessagePackage Package(const std::string& session) {
    dto::message::model::MessagePackage p;
    p.set_sessionid(session);
    return p;
}

enum class Breaks { No, ByCut, ByReset, ByHalfOpen };

struct RealtimeFault {
    const char* name;
    FaultSettings settings;  // while the fault lasts (a cut's byte count is set when it starts)
    Breaks breaks;
};

// Test names and failure messages show the row by its name.
void PrintTo(const RealtimeFault& row, std::ostream* out) {
    *out << row.name;
}

class RealtimeThroughProxyTest : public ::testing::TestWithParam<RealtimeFault> {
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
        proxy = std::make_unique<FaultProxy>("127.0.0.1", server->Port());
        ASSERT_TRUE(proxy->Start().ok());
        context->port = proxy->Port();
        tick = std::make_shared<CsdkChatConnTickWrapper>(
            true, context->productId,
            CsdkChatConnTickOptions{frames.clock, frames.worker.Runner(), 7});
        tick->ConnTickerInit();
        context->tick = tick;
        connect = std::make_shared<CsdkChatConnectMrg>(context, [this] { return socket; });
        VCEventCenter::Instance()->AddHandle(VCEventKeys::RT_RoomJoin, onJoin);
        frames.Frame();
    }
    void TearDown() override {
        VCEventCenter::Instance()->RemoveHandle(VCEventKeys::RT_RoomJoin, onJoin);
        connect->DisConnectRealtime();
        driver.reset();
        CsdkSocketModelHost::SetCurrent(nullptr);
        proxy.reset();
        server.reset();
        tick->ConnTickerDestroy();
        runtime::VornDateFormatUtil::SetClock(nullptr);
    }

    // Frames of 0.1 s until the trail has n lines that start with the prefix.
    bool UntilTrail(const std::string& prefix, int n, double limit = 30) {
        return frames.FramesFor(limit, [&] { return driver->Count(prefix) >= n; });
    }
    void SendJoin(const std::string& room) { std::make_shared<RoomJoinModel>(room)->Send(++seq); }
    bool Join(const std::string& room) {
        SendJoin(room);
        return vorn::testing::WaitUntil([&] { return Answers(room).size() >= 1; });
    }
    std::vector<int> Answers(const std::string& room) {
        std::lock_guard lock(joinsMutex);
        return joins[room];
    }
    // A ping answered on the link now in use.
    void HeartbeatAnswered() {
        const int32_t next = driver->PingSeq();
        ASSERT_TRUE(frames.FramesFor(20, [&] { return driver->PingSeq() > next; }));
        ASSERT_TRUE(driver->WaitFor("pong " + std::to_string(next) + " ", 1))
            << ::testing::PrintToString(driver->Trail());
    }

    test::ManualFrames frames;
    std::shared_ptr<test::RealtimeTestContext> context =
        std::make_shared<test::RealtimeTestContext>();
    std::unique_ptr<chatd::ChatdRealtimeServer> server;
    std::unique_ptr<FaultProxy> proxy;
    std::shared_ptr<CsdkChatSocketManager> socket = std::make_shared<CsdkChatSocketManager>(
        CsdkChatSocketManagerOptions{{}, [](std::function<void()> job) { job(); }});
    std::shared_ptr<CsdkChatConnTickWrapper> tick;
    std::shared_ptr<CsdkChatConnectMrg> connect;
    test::RealtimeEvents events;
    std::unique_ptr<test::HealthDriver> driver;
    int32_t seq = 40;

    std::mutex joinsMutex;
    std::map<std::string, std::vector<int>> joins;
    Delegate<CsdkChatCode, std::string, std::string> onJoin{
        [this](const CsdkChatCode& c, const std::string&, const std::string& room) {
            std::lock_guard lock(joinsMutex);
            joins[room].push_back(static_cast<int>(c));
        }};
};

TEST_P(RealtimeThroughProxyTest, NothingIsLostOrDoubledEveryJoinAnswersOnceAndABreakReconnects) {
    const RealtimeFault& fault = GetParam();
    driver = std::make_unique<test::HealthDriver>(connect, tick, frames.clock);
    driver->Login();
    ASSERT_TRUE(driver->WaitFor("online", 1));
    server->Push(kUid, 1005, Package("before"));
    ASSERT_TRUE(events.WaitCount("package 2000 before", 1));
    ASSERT_TRUE(Join("room-before"));
    EXPECT_EQ(Answers("room-before"), std::vector<int>{2000});

    FaultSettings settings = fault.settings;
    if (fault.breaks == Breaks::ByCut) settings.cutAfterBytes = proxy->Stats().toClient + 10;
    proxy->SetSettings(settings);
    if (fault.breaks == Breaks::ByReset) proxy->EndLinks(LinkEnd::Reset);

    if (fault.breaks == Breaks::No) {
        // The link keeps working under the fault: many small frames, then a join and a ping.
        for (int i = 0; i < 20; ++i)
            server->Push(kUid, 1005, Package("during-" + std::to_string(i)));
        ASSERT_TRUE(events.WaitCount("package 2000 during", 20));
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(events.Count("package 2000 during-" + std::to_string(i) + " "), 1u) << i;
        ASSERT_TRUE(Join("room-during"));
        EXPECT_EQ(Answers("room-during"), std::vector<int>{2000});
        HeartbeatAnswered();
        EXPECT_EQ(driver->Count("reconnect"), 0) << ::testing::PrintToString(driver->Trail());
    } else {
        // The push that meets the cut arrives in part, which must not be raised.
        server->Push(kUid, 1005, Package("cut-off"));
        SendJoin("room-during");
        if (fault.breaks == Breaks::ByHalfOpen) {
            // Only the heartbeat rule can tell: four pings unanswered, then a reconnect.
            ASSERT_TRUE(UntilTrail("reconnect", 1, 60))
                << ::testing::PrintToString(driver->Trail());
        } else {
            ASSERT_TRUE(driver->WaitFor("reconnect", 1))
                << ::testing::PrintToString(driver->Trail());
        }
        proxy->SetSettings({});
        ASSERT_TRUE(UntilTrail("connect", 1));
        ASSERT_TRUE(driver->WaitFor("online", 2)) << ::testing::PrintToString(driver->Trail());
        EXPECT_GE(proxy->Stats().accepted, 2u);
        if (fault.breaks == Breaks::ByCut) {
            EXPECT_EQ(events.Count("package 2000 cut-off"), 0u);
        }
        EXPECT_LE(events.Count("package 2000 cut-off"), 1u);
        HeartbeatAnswered();
        ASSERT_TRUE(vorn::testing::WaitUntil([&] { return Answers("room-during").size() >= 1; }));
    }

    server->Push(kUid, 1005, Package("after"));
    ASSERT_TRUE(events.WaitCount("package 2000 after", 1));
    ASSERT_TRUE(Join("room-after"));
    // A few more frames: a second answer or a doubled push would show in them.
    frames.FramesFor(1);
    EXPECT_EQ(events.Count("package 2000 before"), 1u);
    EXPECT_EQ(events.Count("package 2000 after"), 1u);
    EXPECT_EQ(Answers("room-before").size(), 1u);
    EXPECT_EQ(Answers("room-during").size(), 1u) << "the join sent into the fault answers once";
    EXPECT_EQ(Answers("room-after"), std::vector<int>{2000});
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RealtimeThroughProxyTest,
    ::testing::Values(
        RealtimeFault{"Latency", {.latency = std::chrono::milliseconds(50)}, Breaks::No},
        RealtimeFault{"SlicesOfThreeBytes", {.sliceBytes = 3}, Breaks::No},
        RealtimeFault{"Bandwidth", {.bytesPerSecond = 20000}, Breaks::No},
        RealtimeFault{"CutMidFrame", {}, Breaks::ByCut},
        RealtimeFault{"CutMidFrameWithReset", {.cutEnd = LinkEnd::Reset}, Breaks::ByCut},
        RealtimeFault{"Reset", {}, Breaks::ByReset},
        RealtimeFault{"HalfOpen", {.halfOpen = true}, Breaks::ByHalfOpen}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
