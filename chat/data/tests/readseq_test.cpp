/*
 * Checks a process-wide map from conversation key to read sequence, and the JSON text it leaves in
 * the player preferences under the user's id. Values go in through Set, reach the preferences
 * through Save, a pause or a quit, and come back through Load. Because the map and the preferences
 * are static, tests share them, and the fixture resets both before and after a test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "chat/data/readseq/CsdkConversationReadSeqStroage.h"
#include "chat/data/readseq/CsdkLifecycleObject.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/core/PlayerPreferences.h"

namespace vorn::chat {
namespace {

using Store = CsdkConversationReadSeqStroage;
using engine::PlayerPreferences;

// The engine is a member, so it is built before SetUp and destroyed after TearDown; both resets
// run while it exists.
struct ReadSeqTest : ::testing::Test {
    engine::Engine engine{std::make_shared<engine::ManualClock>()};
    void SetUp() override {
        PlayerPreferences::OpenInMemory();
        Store::ResetForTests();
    }
    void TearDown() override {
        PlayerPreferences::OpenInMemory();
        Store::ResetForTests();
    }
};

TEST_F(ReadSeqTest, TheEntryIsCompactJsonInKeyOrderWithEscapedNamesAndSurvivesARestart) {
    const auto path = std::filesystem::path(::testing::TempDir()) / "readseq_prefs.sqlite";
    // A file left by an interrupted run would bring old entries into the comparison.
    std::filesystem::remove(path);
    ASSERT_TRUE(PlayerPreferences::Open(path.string()));

    Store::Set("9/500/1:7782", 45);
    Store::Set("9/500/0:u\"q\\", 3);
    Store::Set("9/500/3:\xE4\xB8\xAD\xE6\x96\x87", 7);           // two CJK characters
    Store::Set("9/500/3:\xF0\x9F\x98\x80\t", 4294967296LL * 3);  // beyond the BMP, and a tab
    Store::Set("9/500/1:7782", 46);                              // keeps its place
    ASSERT_TRUE(Store::Save("500"));
    // Characters outside ASCII become UTF-16 escapes: U+1F600 minus 0x10000 is 0xF600, which
    // splits into D83D and DE00. The value 3 * 2^32 = 12884901888 shows that sequences are not cut
    // to 32 bits.
    const std::string expected =
        R"({"9/500/1:7782":46,"9/500/0:u\"q\\":3,"9/500/3:\u4E2D\u6587":7,)"
        R"("9/500/3:\uD83D\uDE00\t":12884901888})";
    EXPECT_EQ(PlayerPreferences::GetString("500"), expected);

    // A new process: the preferences store is opened again and the map loaded from it.
    PlayerPreferences::Close();
    // Emptying the map makes sure that what is read below came from the file.
    Store::ResetForTests();
    ASSERT_TRUE(PlayerPreferences::Open(path.string()));
    EXPECT_TRUE(Store::HaveRoleID("500"));
    Store::Load("500");
    EXPECT_EQ(Store::Find("9/500/1:7782"), 46);
    EXPECT_EQ(Store::TryGetKey("9/500/0:u\"q\\"), 3);
    EXPECT_EQ(Store::TryGetKey("9/500/3:\xE4\xB8\xAD\xE6\x96\x87"), 7);
    EXPECT_EQ(Store::Find("9/500/3:\xF0\x9F\x98\x80\t"), 4294967296LL * 3);
    EXPECT_EQ(Store::Serialize(), expected) << "read back in the same order";
    PlayerPreferences::Close();
    std::filesystem::remove(path);
}

TEST_F(ReadSeqTest, AbsentKeysAndEntries) {
    EXPECT_EQ(Store::Serialize(), "{}");
    // Find gives 0 for an absent key, so ask HaveKey whether the key exists.
    EXPECT_EQ(Store::Find("x"), 0);
    EXPECT_FALSE(Store::TryGetKey("x"));
    EXPECT_FALSE(Store::HaveKey("x"));
    EXPECT_FALSE(Store::HaveRoleID("501"));

    Store::Set("a", 1);
    // Load replaces the map instead of merging into it, so "a" from the previous user must go.
    Store::Load("501");  // a user without an entry starts empty
    EXPECT_FALSE(Store::HaveKey("a"));
    Store::Set("9/501/0:u2", 8);
    Store::Save("501");
    EXPECT_EQ(PlayerPreferences::GetString("501"), R"({"9/501/0:u2":8})");
}

TEST_F(ReadSeqTest, AnUnreadableEntryCountsAsEmptyWithAWarningAndKeepsItsReadableMembers) {
    engine::LogCapture log;
    Store::Set("stale", 1);
    PlayerPreferences::SetString("500", "{\"a\":1,");
    EXPECT_NO_THROW(Store::Load("500"));
    EXPECT_EQ(Store::Serialize(), "{}");
    EXPECT_EQ(log.Count(engine::LogKind::Warning, "unreadable"), 1);

    // Valid JSON that is not an object also leaves the map empty.
    PlayerPreferences::SetString("500", "[1,2]");
    Store::Load("500");
    EXPECT_EQ(Store::Serialize(), "{}");

    // Three members are dropped with one warning each: a string, a fraction, and 2^64 - 1, which
    // does not fit a signed 64-bit sequence. The negative -2 is kept.
    PlayerPreferences::SetString("500",
                                 R"({"a":5,"b":"x","c":1.5,"d":18446744073709551615,"e":-2})");
    Store::Load("500");
    EXPECT_EQ(Store::Serialize(), R"({"a":5,"e":-2})");
    EXPECT_EQ(log.Count(engine::LogKind::Warning, "no sequence"), 3);
}

TEST_F(ReadSeqTest, PauseAndQuitSaveTheBoundUsersMap) {
    Store::Init("500");
    Store::Init("500");  // one binding, not two
    Store::Set("9/500/1:7782", 45);
    engine.SetPaused(true);
    EXPECT_EQ(PlayerPreferences::GetString("500"), R"({"9/500/1:7782":45})");

    // With 50 in memory and 45 in the entry, a save on resume or focus would show.
    Store::Set("9/500/1:7782", 50);
    engine.SetPaused(false);  // resuming saves nothing
    EXPECT_EQ(PlayerPreferences::GetString("500"), R"({"9/500/1:7782":45})");
    engine.SetFocused(true);
    EXPECT_EQ(PlayerPreferences::GetString("500"), R"({"9/500/1:7782":45})");

    engine.Quit();
    EXPECT_EQ(PlayerPreferences::GetString("500"), R"({"9/500/1:7782":50})");

    // After the quit there is no lifecycle object and a new binding changes nothing.
    EXPECT_EQ(CsdkLifecycleObject::GetInstance(), nullptr);
    Store::Init("600");
    Store::Set("k", 1);
    EXPECT_FALSE(PlayerPreferences::HasKey("600"));
}

TEST_F(ReadSeqTest, ABindingForAnotherUserReplacesTheFirst) {
    Store::Init("500");
    Store::Init("600");
    Store::Set("k", 2);
    engine.SetPaused(true);
    // Had the first binding survived, the pause would have written the same map under "500" too.
    EXPECT_FALSE(PlayerPreferences::HasKey("500"));
    EXPECT_EQ(PlayerPreferences::GetString("600"), R"({"k":2})");
}

TEST(ReadSeqRunTest, ALaterEngineRunHasItsOwnLifecycleObject) {
    {
        // The inner scope destroys this engine before the second one is built.
        engine::Engine first{std::make_shared<engine::ManualClock>()};
        ASSERT_NE(CsdkLifecycleObject::GetInstance(), nullptr);
        first.Quit();
        EXPECT_EQ(CsdkLifecycleObject::GetInstance(), nullptr);
    }
    engine::Engine second{std::make_shared<engine::ManualClock>()};
    auto object = CsdkLifecycleObject::GetInstance();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(CsdkLifecycleObject::GetInstance(), object);
    EXPECT_NE(second.Find("CsdkLifecycleObject"), nullptr);
}

}  // namespace
}  // namespace vorn::chat
