/*
 * Checks the voice room wrapper against the simulated voice service reached through vendor().
 * Entering and leaving take two steps: the Async call returns a code at once, and the outcome
 * arrives through the bound callback during a later Frame. Most tests therefore log in, bind, make
 * the request, pump a frame and then look at the recorded outcome. The later tests cover missing
 * and throwing callbacks and several rooms listening to the same service events.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "chat/sdk/tests/VoiceFixture.h"
#include "chat/sdk/voice/room/CSDKVoiceRoom.h"
#include "engine/core/LogCapture.h"
#include "engine/voice/VoiceCode.h"

namespace vorn::chat::testing {
namespace {

using engine::LogCapture;
using engine::LogKind;
using engine::voice::VoiceCode;
using engine::voice::VoiceStep;

struct VoiceRoomTest : VoiceFixture {
    // One entry per enter callback, in order of arrival, so a test can check the count as well as
    // the code and text.
    std::vector<std::pair<int, std::string>> entered;
    int exited = 0;

    void Bind(CSDKVoiceRoom& room) {
        // The callbacks capture the fixture, which outlives the rooms because those are locals of
        // the test body.
        room.BindEnterRoomCompleteCallBack([this](int result, std::string err) {
            entered.push_back({result, err});
        });
        room.BindExitRoomCompleteCallBack([this] { ++exited; });
    }
};

TEST_F(VoiceRoomTest, EnteringBeforeVoiceInitFailsWithUnknown) {
    LogCapture log;
    CSDKVoiceRoom room;
    Bind(room);
    // The failure is reported by the return value alone: the frame pumped below brings no
    // callback.
    EXPECT_EQ(room.EnterRoomAsync("room-1"), 65536);
    EXPECT_EQ(
        log.Count(LogKind::Error, "[CSDK VoiceRoom] EnterRoomAsync error appID =  roomID = room-1"),
        1);
    Frame();
    EXPECT_TRUE(entered.empty());

    // Initialised once, then signed out: the service itself refuses.
    LogIn();
    CsdkChatVoiceMrg::Instance()->ProxyUnInit();
    EXPECT_EQ(room.EnterRoomAsync("room-1"), VoiceCode::ContextNotStart);
}

TEST_F(VoiceRoomTest, EnterAndExitWithMicrophoneAndSpeaker) {
    LogIn();
    LogCapture log;
    CSDKVoiceRoom room;
    Bind(room);
    // The microphone can't be switched on before a room has been entered.
    EXPECT_EQ(room.EnableMic(true), VoiceCode::RoomNotExist);
    // 0 means that the request was accepted, not that the room is entered; IsRoomEntered stays
    // false until the next frame delivers the completion.
    EXPECT_EQ(room.EnterRoomAsync("room-1"), 0);
    // This line is written at error level for a successful result too, so counting errors alone
    // does not reveal a failure.
    EXPECT_EQ(log.Count(LogKind::Error, "------ [CSDK VoiceRoom] EnterRoomAsync result = 0 "), 1);
    EXPECT_FALSE(room.IsRoomEntered());
    Frame();
    EXPECT_EQ(entered, (std::vector<std::pair<int, std::string>>{{0, ""}}));
    EXPECT_TRUE(room.IsRoomEntered());
    EXPECT_EQ(vendor().RoomMembers(), std::vector<std::string>{kOpenId});

    // Both devices are off on entry and have to be enabled explicitly.
    EXPECT_FALSE(room.GetMicState());
    EXPECT_FALSE(room.GetSpeakerState());
    EXPECT_EQ(room.EnableMic(true), 0);
    EXPECT_EQ(room.EnableSpeaker(true), 0);
    EXPECT_TRUE(room.GetMicState());
    EXPECT_TRUE(room.GetSpeakerState());
    EXPECT_EQ(room.EnableMic(false), 0);
    EXPECT_FALSE(room.GetMicState());
    EXPECT_EQ(room.SetMicVolume(80), 0);
    EXPECT_EQ(room.GetMicVolume(), 80);
    // An out-of-range volume is rejected and not clamped, and the earlier value of 100 stays in
    // force.
    EXPECT_EQ(room.SetSpeakerVolume(300), VoiceCode::InvalidArgument);
    EXPECT_EQ(room.GetSpeakerVolume(), 100);

    EXPECT_EQ(room.ExitRoomAsync(), 0);
    Frame();
    EXPECT_EQ(exited, 1);
    EXPECT_FALSE(room.IsRoomEntered());
    // Leaving the room turned the speaker state off, although the test never disabled it.
    EXPECT_FALSE(room.GetSpeakerState());

    // A refusal passes the service's code and text.
    vendor().FailNext(VoiceStep::EnterRoomComplete, 7006);
    // The failure is armed for the completion step, so the request itself still returns 0 and the
    // code 7006 arrives through the callback.
    EXPECT_EQ(room.EnterRoomAsync("room-2"), 0);
    Frame();
    EXPECT_EQ(entered.back(), (std::pair<int, std::string>{7006, "authentication failed"}));
}

TEST_F(VoiceRoomTest, WithoutACallbackOnlyTheTraceLinesAreWritten) {
    LogIn();
    CSDKVoiceRoom room;
    ASSERT_EQ(room.EnterRoomAsync("room-1"), 0);
    // Capture starts after the request so that its own result line is not among the two lines
    // counted below.
    LogCapture log;
    Frame();
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text,
              "[CSDK VoiceRoom] OnEnterCompleteCallback result = 0 ;err =  , "
              "_enterCompleteCallBack is null = True");
    EXPECT_EQ(lines[1].text,
              "[CSDK VoiceRoom] OnEnterCompleteCallback _enterCompleteCallBack?.Invoke callback "
              "completed ");
}

TEST_F(VoiceRoomTest, AThrowingCallbackIsCaughtAndTheRoomStaysUsable) {
    LogIn();
    LogCapture log;
    CSDKVoiceRoom room;
    room.BindEnterRoomCompleteCallBack([](int, std::string) { throw std::runtime_error("boom"); });
    room.BindExitRoomCompleteCallBack([] { throw std::runtime_error("bang"); });
    ASSERT_EQ(room.EnterRoomAsync("room-1"), 0);
    Frame();
    EXPECT_EQ(log.Count(LogKind::Error,
                        "[CSDK VoiceRoom] OnEnterCompleteCallback _enterCompleteCallBack?.Invoke "
                        "callback error = std::runtime_error: boom"),
              1);
    // The exception comes from the callback, not from the service, so the room still counts as
    // entered and can be left normally.
    EXPECT_TRUE(room.IsRoomEntered());
    ASSERT_EQ(room.ExitRoomAsync(), 0);
    Frame();
    EXPECT_EQ(log.Count(LogKind::Error, "[CSDK VoiceRoom] _exitCompleteCallBack invoke error ="),
              1);
    // The closing trace line is written even though the callback threw.
    EXPECT_TRUE(log.Contains("[CSDK VoiceRoom] OnExitCompleteCallback completed"));

    // Binding again replaces the throwing callbacks, and a second entry then completes as usual.
    Bind(room);
    ASSERT_EQ(room.EnterRoomAsync("room-1"), 0);
    Frame();
    EXPECT_EQ(entered.size(), 1u);
}

TEST_F(VoiceRoomTest, EveryLiveRoomHearsTheEventsUntilItIsGone) {
    LogIn();
    // Held by pointer so that it can be destroyed in the middle of the test while the other room
    // lives on.
    auto first = std::make_unique<CSDKVoiceRoom>();
    CSDKVoiceRoom second;
    int firstHeard = 0;
    first->BindEnterRoomCompleteCallBack([&](int, std::string) { ++firstHeard; });
    Bind(second);
    // Just one room makes the request, yet both callbacks run, because each room subscribes to the
    // service's shared events.
    ASSERT_EQ(second.EnterRoomAsync("room-1"), 0);
    Frame();
    EXPECT_EQ(firstHeard, 1);
    EXPECT_EQ(entered.size(), 1u);

    first.reset();  // unsubscribes
    EXPECT_EQ(vendor().enterRoomComplete.count(), 1u);
    // Dispose drops the subscription while the object is still alive; its destructor runs later,
    // at the end of the test.
    second.Dispose();
    EXPECT_EQ(vendor().enterRoomComplete.count(), 0u);
}

}  // namespace
}  // namespace vorn::chat::testing
