// The demo game's login scene from its code package, loaded as the launcher loads it, against
// the development chat service: the scene starts the SDK, signs the player's role in, greets
// the peer role and logs what the peer writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "chat/sdk/tests/SdkFixture.h"
#include "engine/assets/FileDigest.h"
#include "engine/codeload/CodeLoader.h"
#include "engine/core/LogCapture.h"
#include "tools/chatd/social/ChatdMessages.h"
#include "tools/chatd/state/ChatdState.h"
#include "tools/demogame/LoginChatSettings.h"

namespace vorn::tools {
namespace {

using engine::LogKind;
using Names = std::vector<std::string>;

struct LoginSceneTest : chat::testing::SdkFixture {
    std::unique_ptr<engine::LogCapture> log;
    chatd::ChatdUser peer;

    void SetUp() override {
        SdkFixture::SetUp();
        log = std::make_unique<engine::LogCapture>();
        chatd::ChatdRoleLogin role;
        role.serverId = "s1";
        role.roleId = "peer";
        role.roleName = "Pia";
        peer = chatd->state().LoginRole(role).first;
    }
    void TearDown() override {
        LoginChatSettings::Set(std::nullopt);
        SdkFixture::TearDown();
        log.reset();
    }

    LoginChatSettings Settings(Names greetings) const {
        return {.httpHost = chatd->HttpUrl(),
                .productId = chatd->state().product().id,
                .productKey = chatd->state().product().key,
                .serverId = "s1",
                .roleId = "rex",
                .roleName = "Rex",
                .peerRoleId = "peer",
                .greetings = std::move(greetings)};
    }
    // Loads the login code package from its verified bytes and opens its scene.
    void OpenLoginScene() {
        std::ifstream in(VORN_LOGIN_RUNTIME_PACKAGE, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const auto digest = engine::assets::FileDigest::Of(bytes.str());
        const engine::assets::ManifestBundle entry{
            .bundleName = "login.runtime.dll.bytes",
            .asset = "Assets/Login/Bytes/Login.Runtime.dll.bytes",
            .fileSize = digest.size,
            .fileHash = digest.sha256,
            .fileCrc = digest.crc,
            .fileExtension = ".bytes"};
        auto package = engine::codeload::CodeLoader::LoadCodePackage(bytes.str(), entry);
        ASSERT_TRUE(package) << package.message();
        ASSERT_TRUE(engine.LoadScene("Login"));
    }
    std::string SelfUid() const {
        auto profile = Compat()->User()->UserProfile();
        return profile ? profile->uid : "";
    }
    void PeerWrites(const std::string& content) {
        chatd::ChatdMessage message;
        message.clientMsgId = peer.uid + "-" + content;
        message.fromUid = peer.uid;
        message.targetId = SelfUid();
        message.msgType = "VT:text";
        message.content = content;
        chatd->social().messages().Append(chatd::ChatdSessionRef::Single(peer.uid, SelfUid()),
                                          message);
    }
};

TEST_F(LoginSceneTest, TheSceneSignsTheRoleInGreetsThePeerAndLogsWhatThePeerWrites) {
    LoginChatSettings::Set(Settings({"hello Pia", "a second line"}));
    OpenLoginScene();
    ASSERT_TRUE(Pump([&] {
        return log->Contains("[Login] chat: sent \"hello Pia\"") &&
               log->Contains("[Login] chat: sent \"a second line\"");
    }));
    EXPECT_TRUE(Compat()->IsInit());
    EXPECT_TRUE(log->Contains("[Login] chat: role rex signed in as " + SelfUid()));
    EXPECT_TRUE(log->Contains("[Login] chat: conversation with peer open"));
    // The service holds both greetings from the role, in the order they were written.
    auto session =
        chatd->social().messages().Find(chatd::ChatdSessionRef::Single(SelfUid(), peer.uid));
    ASSERT_TRUE(session);
    Names contents;
    for (const auto& m : session->messages) {
        EXPECT_EQ(m.fromUid, SelfUid());
        contents.push_back(m.content);
    }
    EXPECT_EQ(contents, (Names{"hello Pia", "a second line"}));

    // The peer answers; a control character it sends is shown escaped on the console.
    PeerWrites("hi Rex");
    PeerWrites("clear\x1b[2J");
    ASSERT_TRUE(Pump([&] { return log->Contains("clear\\x1b[2J"); }));
    EXPECT_TRUE(log->Contains("[Login] chat: Pia says \"hi Rex\""));
    EXPECT_TRUE(log->Contains("[Login] chat: Pia says \"clear\\x1b[2J\""));
    // The role's own messages are not shown as received.
    EXPECT_FALSE(log->Contains("says \"hello Pia\""));
    EXPECT_EQ(log->Count(LogKind::Error, "[Login]"), 0);
}

TEST_F(LoginSceneTest, WithoutSettingsTheSceneRunsWithoutChatAndARefusedRoleIsLogged) {
    OpenLoginScene();
    ASSERT_TRUE(Pump([&] { return log->Contains("[Login] chat: no chat service is set"); }));
    EXPECT_FALSE(Compat()->IsInit());

    // An empty role is refused by the SDK: the scene says so with the code and goes on.
    auto settings = Settings({"never sent"});
    settings.roleId = "";
    LoginChatSettings::Set(settings);
    ASSERT_TRUE(engine.LoadScene("Login"));
    ASSERT_TRUE(Pump([&] { return log->Count(LogKind::Error, "was not signed in") > 0; }));
    EXPECT_TRUE(log->Contains("CODE_ERROR"));
    EXPECT_FALSE(log->Contains("never sent"));
}

}  // namespace
}  // namespace vorn::tools
