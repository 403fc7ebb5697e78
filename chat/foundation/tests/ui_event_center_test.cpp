/*
 * Drives the UI event bus through add, send and remove, and checks that a mismatched key or
 * signature raises without disturbing handlers already registered. The fixture clears the bus
 * around each test, because handlers left on the object from Instance() could reach the next one.
 * The last test sends from a worker thread and sees the message delivered on the test's own thread
 * once the engine runs a frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "chat/foundation/events/VCUIEventCenter.h"
#include "chat/foundation/events/VCUIEventCenterHelper.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"

namespace vorn::chat {
namespace {

// Text and Other share a signature and Number does not, so the tests can tell a wrong target from
// a wrong type.
struct UiRecorder {
    std::vector<std::string> calls;
    void Text(const std::string& t) { calls.push_back(t); }
    void Other(const std::string& t) { calls.push_back("other:" + t); }
    void Number(int32_t n) { calls.push_back(std::to_string(n)); }
};

class UiBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui = VCUIEventCenter::Instance();
        ASSERT_TRUE(ui);
        ui->ClearAll();
    }
    void TearDown() override { ui->ClearAll(); }

    // Must stay declared above engine: members are initialised in declaration order and engine is
    // built from this clock.
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::Engine engine{clock};
    std::shared_ptr<VCUIEventCenter> ui;
};

// Turns an exception into its message for comparison. A call that returns normally yields
// "<nothing>", which matches no expected message.
std::string Raised(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<nothing>";
}

TEST_F(UiBusTest, EveryMisuseRaisesAndChangesNothing) {
    UiRecorder r;
    EXPECT_EQ(Raised([&] { ui->Send("U"); }), "Send msg  [ U ] with out args. not has add handler");
    ui->AddHandle("U", Delegate(&r, &UiRecorder::Text));
    EXPECT_EQ(Raised([&] { ui->AddHandle("U", Delegate(&r, &UiRecorder::Number)); }),
              "Attempting to add handle to [ U ] with type Action<Int32>, but the type of existing "
              "handles is Action<String>");
    EXPECT_EQ(Raised([&] { ui->Send("U", 1, 2, 3); }),
              "Send msg [ U ] with arg ( Int32 Int32 Int32 ). But type of handles is ( String )");
    EXPECT_EQ(Raised([&] { ui->RemoveHandle("none", Delegate(&r, &UiRecorder::Text)); }),
              "Attempting to remove handle of [ none ], but handle map do not contains this key!");
    // The key exists here but the signature differs, which raises. An unknown handler of the right
    // signature is ignored instead.
    EXPECT_THROW(ui->RemoveHandle("U", Delegate(&r, &UiRecorder::Number)), std::runtime_error);
    EXPECT_THROW(ui->Send(nullptr), std::invalid_argument);
    // Removing one that was never added changes nothing.
    ui->RemoveHandle("U", Delegate(&r, &UiRecorder::Other));
    // A single "still" shows that Text stayed registered once and that neither Number nor Other
    // was added.
    ui->Send("U", "still");
    EXPECT_EQ(r.calls, std::vector<std::string>{"still"});
    ui->RemoveHandle("U", Delegate(&r, &UiRecorder::Text));
    // Removing the last handler also removes the key's content.
    EXPECT_FALSE(ui->Content("U"));
}

TEST_F(UiBusTest, HandlerFailureReachesTheCaller) {
    ui->AddHandle("U",
                  Delegate<std::string>([](const std::string&) { throw std::logic_error("ui"); }));
    // The handler's own exception type comes out of Send, not a wrapper.
    EXPECT_THROW(ui->Send("U", "x"), std::logic_error);
}

struct Gift {
    int32_t count = 0;
};
struct Badge {
    std::string name;
};

struct SystemWatcher {
    std::vector<std::string> calls;
    // Set by the handler itself, so the test can compare it with its own thread.
    std::thread::id thread;
    void OnGift(CsdkChatCode code, const std::string& msg, CsdkChatNotifyType notify,
                const CsdkMsgResp<Gift>& resp) {
        thread = std::this_thread::get_id();
        calls.push_back(std::to_string(static_cast<int>(code)) + ":" + msg + ":" +
                        std::to_string(static_cast<int>(notify)) + ":" +
                        std::to_string(resp.extra.count));
    }
    void OnBadge(CsdkChatCode, const std::string&, CsdkChatNotifyType, const CsdkMsgResp<Badge>&) {}
};

TEST_F(UiBusTest, SystemMessagesReachTheMainThreadAfterTheCall) {
    using H = VCUIEventCenterHelper;
    runtime::VSLoom::Initialize();  // the chat SDK's init does this on the main thread
    SystemWatcher w;
    // Nothing registered at all: removing raises the missing-key failure.
    EXPECT_THROW(H::MsgSystemHandleRemove<Gift>(H::Handler<Gift>(&w, &SystemWatcher::OnGift)),
                 std::runtime_error);
    H::MsgSystemHandleAdd<Gift>(H::Handler<Gift>(&w, &SystemWatcher::OnGift));
    // Another payload type is another signature: refused, the first handler stays.
    EXPECT_THROW(H::MsgSystemHandleAdd<Badge>(H::Handler<Badge>(&w, &SystemWatcher::OnBadge)),
                 std::runtime_error);

    // Joining first means the send has finished, so the empty list below cannot be a matter of
    // timing.
    std::thread([] {
        CsdkMsgResp<Gift> resp;
        resp.extra.count = 3;
        H::SendMsgSystem(CsdkChatCode::CODE_SUCCEED, "gift",
                         CsdkChatNotifyType::NOTIFY_SYSTEM_NORMAL, resp);
    }).join();
    EXPECT_TRUE(w.calls.empty());  // queued, not delivered on the sending thread
    clock->Advance(0.02);
    engine.RunFrame();
    // Code 2000, text "gift", notify value 0 and count 3, joined by colons in OnGift.
    ASSERT_EQ(w.calls, std::vector<std::string>{"2000:gift:0:3"});
    EXPECT_EQ(w.thread, std::this_thread::get_id());

    // A newly built handler for the same object and method is enough to remove the one added
    // earlier.
    H::MsgSystemHandleRemove<Gift>(H::Handler<Gift>(&w, &SystemWatcher::OnGift));
    EXPECT_FALSE(ui->Content(VCEventKeys::VCUI_MsgSystemHandle_CsdkMsgResp));
}

}  // namespace
}  // namespace vorn::chat
