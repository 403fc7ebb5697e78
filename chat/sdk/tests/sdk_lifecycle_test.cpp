// The SDK through the lifecycle a game really goes through: the facade disposed while a
// sign-out is on its way, a start-up that fails because the service is unreachable, an init
// in the same frame as an uninit, an uninit while a sign-in waits. Every call hears one answer
// and what it hears is true afterwards.
#include <gtest/gtest.h>

#include "chat/sdk/tests/SdkFixture.h"

using namespace vorn;
using namespace vorn::chat;
using namespace vorn::chat::testing;

namespace {

struct SdkLifecycleTest : SdkFixture {};

}  // namespace

TEST_F(SdkLifecycleTest, ASignOutStillAnswersOnceWhenTheFacadeIsDisposedBeforeItCompletes) {
    ASSERT_EQ(Init().code, CsdkChatCode::CODE_SUCCEED);
    ASSERT_EQ(SignUp("r1").code, CsdkChatCode::CODE_SUCCEED);
    ASSERT_TRUE(WaitOnline());
    Answers<CodeText> signedOut;
    Chat()->User()->SignOut([&](CsdkChatCode c, std::string t) { signedOut.Add({c, t}); });
    // The game drops the facade while the logout request is on its way.
    Chat()->Dispose();
    ASSERT_TRUE(Pump([&] { return signedOut.Count() > 0; }));
    engine.RunFrames(3);
    EXPECT_EQ(signedOut.Count(), 1u);
    EXPECT_EQ(signedOut.Last().code, CsdkChatCode::CODE_SUCCEED);
    EXPECT_TRUE(signedOut.AllOn(mainThread));
}
