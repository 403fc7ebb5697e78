/*
 * Exercises the voice manager singleton through the shared fixture: forwarding to one registered
 * agency, delayed calls, timer tasks and per-frame actions, plus the lookup of play task types by
 * name. Time moves when a test calls Frame with a number of seconds, so delays are checked exactly
 * and without waiting. The callbacks append to a local list, which lets a test compare both what
 * ran and in which order.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "chat/sdk/tests/VoiceFixture.h"
#include "chat/sdk/voice/PlayTaskTypeTools.h"
#include "engine/core/LogCapture.h"

namespace vorn::chat::testing {
namespace {

using engine::LogCapture;
using engine::LogKind;

// Counts what the manager asks of it.
class CountingAgency : public CsdkVoicePrototype {
public:
    int startBind = 0, destroyBind = 0, createHelper = 0, init = 0, unInit = 0;
    void ProxyStartBind() override { ++startBind; }
    void ProxyDestroyBind() override { ++destroyBind; }
    void ProxyCreateHelper() override { ++createHelper; }
    void ProxyInit(const CsdkVoiceAgencyInitArg&) override { ++init; }
    void ProxyUnInit() override { ++unInit; }
    // shared_from_this needs an owning shared_ptr, so the tests create this class with make_shared
    // and not on the stack.
    std::shared_ptr<CsdkVoicePrototype> Agency() override { return shared_from_this(); }
};

using VoiceManagerTest = VoiceFixture;

TEST_F(VoiceManagerTest, RegistersOneAgencyUntilUnInit) {
    LogCapture log;
    auto manager = CsdkChatVoiceMrg::Instance();
    auto a = std::make_shared<CountingAgency>();
    auto b = std::make_shared<CountingAgency>();

    // Three calls go out while no agency is registered, yet the expected total is two error lines.
    manager->ProxyCreateHelper();
    manager->ProxyInit(CsdkVoiceAgencyInitArg(kAppId, kOpenId, "1.0"));
    manager->ProxyUnInit();
    EXPECT_EQ(
        log.Count(LogKind::Error, "please use WithAgency(CsdkVoicePrototype prototype) first !"),
        2);

    manager->WithAgency(a);
    // The first registration wins: b is turned away with a warning and its ProxyStartBind is not
    // called.
    manager->WithAgency(b);
    EXPECT_EQ(log.Count(LogKind::Warning, "do not With Agency Twice!"), 1);
    EXPECT_EQ(manager->Agency(), a);
    EXPECT_EQ(b->startBind, 0);
    manager->ProxyCreateHelper();
    manager->ProxyInit(CsdkVoiceAgencyInitArg(kAppId, kOpenId, "1.0"));
    // WithAgency itself triggered the bind. The other counts are 1 and not 2 because the calls
    // made before registration are not replayed.
    EXPECT_EQ((std::vector{a->startBind, a->createHelper, a->init}), (std::vector{1, 1, 1}));

    // The call reaches the agency and also empties the manager's slot, which is why b can register
    // afterwards without a second warning.
    manager->ProxyUnInit();
    EXPECT_EQ(a->unInit, 1);
    EXPECT_EQ(manager->Agency(), nullptr);
    EXPECT_EQ(a->destroyBind, 0);  // its handlers stay bound
    manager->WithAgency(b);
    EXPECT_EQ(manager->Agency(), b);
    EXPECT_EQ(b->startBind, 1);

    // The scene object survives scene loads.
    auto* go = engine.Find("CsdkChatVoiceMrg");
    ASSERT_NE(go, nullptr);
    EXPECT_TRUE(go->IsPersistent());
}

TEST_F(VoiceManagerTest, InvokeRunsNowOrAfterEngineTime) {
    auto manager = CsdkChatVoiceMrg::Instance();
    std::vector<std::string> ran;
    // Zero and negative delays both run inside Invoke itself. No Frame comes between the call and
    // the check, so the list holds 1 entry after the first pass and 2 after the second.
    for (float seconds : {0.0f, -1.0f}) {
        ASSERT_TRUE(manager->Invoke([&] { ran.push_back("now"); }, seconds));
        EXPECT_EQ(ran.size(), seconds == 0.0f ? 1u : 2u);
    }
    ASSERT_TRUE(manager->Invoke(
        [&] { ran.push_back(engine::Engine::IsMainThread() ? "later" : "off main"); }, 2.0f));
    // The delay is 2.0 s: after 1.0 + 0.9 = 1.9 s the action is still pending, and the last 0.1 s
    // makes it due.
    Frame(1.0);
    Frame(0.9);
    EXPECT_EQ(ran.size(), 2u);
    Frame(0.1);
    EXPECT_EQ(ran.back(), "later");

    // A null action is refused through the returned result, which carries the message, and not by
    // an exception.
    auto refused = manager->Invoke(nullptr, 1.0f);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.message(), "action can not be null!");
}

TEST_F(VoiceManagerTest, TimerTasksAndUpdateActionsRunInTheFrame) {
    auto manager = CsdkChatVoiceMrg::Instance();
    std::vector<std::string> ran;
    // Added before the controller started: the timer is made on demand.
    const int once = manager->AddTimeTask([&] { ran.push_back("once"); }, 500,
                                          runtime::VornDTimeUnit::Millisecond, 1);
    ASSERT_GE(once, 0);
    const int replaced =
        manager->AddTimeTask([&] { ran.push_back("old"); }, 1, runtime::VornDTimeUnit::Second, 1);
    // The replacement keeps the id, so "old" must not show up in the list.
    EXPECT_TRUE(manager->ReplaceTimeTask(
        replaced, [&] { ran.push_back("new"); }, 1, runtime::VornDTimeUnit::Second, 1));
    const int dropped = manager->AddTimeTask([&] { ran.push_back("dropped"); }, 1,
                                             runtime::VornDTimeUnit::Second, 1);
    // The first delete removes the pending task; the second finds nothing under that id and
    // returns false.
    EXPECT_TRUE(manager->DeleteTimeTask(dropped));
    EXPECT_FALSE(manager->DeleteTimeTask(dropped));

    // Update actions may be added from any thread; they run on the main thread.
    std::atomic<int> offMain{0};
    // Kept in a named object because the same action is passed again to remove it.
    CsdkChatVoiceController::UpdateAction action([&] {
        if (!engine::Engine::IsMainThread()) ++offMain;
        ran.push_back("update");
    });
    // join makes sure the action is registered before the next frame starts.
    std::thread([&] { manager->AddUpdateAction(action); }).join();
    // 0.6 s is past the 500 ms task but short of the 1 s ones. The update action comes before the
    // timer task within the frame.
    Frame(0.6);
    EXPECT_EQ(ran, (std::vector<std::string>{"update", "once"}));
    manager->RemoveUpdateAction(action);
    // 1.1 s in total: the replaced task is due, the one-shot task does not repeat, and the removed
    // update action stays quiet.
    Frame(0.5);
    EXPECT_EQ(ran, (std::vector<std::string>{"update", "once", "new"}));
    EXPECT_EQ(offMain, 0);
}

TEST_F(VoiceManagerTest, PlayTaskTypeByExactName) {
    const std::vector<std::pair<const char*, PlayTaskType>> cases = {
        {"AUDIO_PLAY", PlayTaskType::AUDIO_PLAY},   {"AUDIO_STOP", PlayTaskType::AUDIO_STOP},
        {"AUDIO_OTHER", PlayTaskType::AUDIO_OTHER}, {"play", PlayTaskType::AUDIO_OTHER},
        {"audio_play", PlayTaskType::AUDIO_OTHER},  {"", PlayTaskType::AUDIO_OTHER},
    };
    // Matching is case-sensitive and on the full name; unknown names fall back to AUDIO_OTHER. The
    // streamed name shows which row failed.
    for (auto [name, type] : cases) EXPECT_EQ(PlayTaskTypeTools::Get(name), type) << name;
}

}  // namespace
}  // namespace vorn::chat::testing
