#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "chat/foundation/events/VCUIEventCenter.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"

namespace vorn::chat {
namespace {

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

    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::Engine engine{clock};
    std::shared_ptr<VCUIEventCenter> ui;
};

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
    EXPECT_THROW(ui->RemoveHandle("U", Delegate(&r, &UiRecorder::Number)), std::runtime_error);
    EXPECT_THROW(ui->Send(nullptr), std::invalid_argument);
    // Removing one that was never added changes nothing.
    ui->RemoveHandle("U", Delegate(&r, &UiRecorder::Other));
    ui->Send("U", "still");
    EXPECT_EQ(r.calls, std::vector<std::string>{"still"});
    ui->RemoveHandle("U", Delegate(&r, &UiRecorder::Text));
    EXPECT_FALSE(ui->Content("U"));
}

TEST_F(UiBusTest, HandlerFailureReachesTheCaller) {
    ui->AddHandle("U", Delegate<std::string>([](const std::string&) { throw std::logic_error("ui"); }));
    EXPECT_THROW(ui->Send("U", "x"), std::logic_error);
}

}  // namespace
}  // namespace vorn::chat
