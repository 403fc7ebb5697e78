#include <gtest/gtest.h>

#include "launcher/config/ConfigLoader.h"
#include "launcher/config/UpdaterDefine.h"
#include "launcher/tests/LauncherFixture.h"

namespace vorn::launcher {
namespace {

const char* kConfig = R"({
  "App": {"Version": "1.2.0", "Url": "https://store.example/app"},
  "Packages": [{"PackageName": "dlls", "DefaultURL": "http://a/dlls", "FallBackURL": "http://b/dlls"},
               {"PackageName": "../escape", "DefaultURL": "", "FallBackURL": ""}],
  "Extern": []
})";

struct ConfigLoaderTest : testing::LauncherFixture {
    void SetUp() override {
        LauncherFixture::SetUp();
        UpdaterDefine::Reset();
        UpdaterDefine::SetConfigHosts(host->baseUrl() + "/primary", host->baseUrl() + "/backup");
        // The tests move the clock faster than answers come: only the test of a hanging host
        // meets the time-out.
        UpdaterDefine::SetConfigTimeoutSeconds(1e9);
        Serve(std::string("primary") + UpdaterDefine::ConfigPath, kConfig);
        Serve(std::string("backup") + UpdaterDefine::ConfigPath, kConfig);
    }
    void TearDown() override {
        UpdaterDefine::Reset();
        LauncherFixture::TearDown();
    }
    static std::string Path(const char* which) {
        return std::string("/") + which + UpdaterDefine::ConfigPath;
    }
    // Runs frames without moving the clock until the host saw n requests for the path.
    void FramesUntilHit(const std::string& path, int n) {
        ASSERT_TRUE(Pump([&] { return host->Hits(path) >= n; }));
    }
};

TEST_F(ConfigLoaderTest, ThePrimaryFailsOnceAndTheBackupAnswersAfterOneSecond) {
    host->FailTimes(Path("primary"), 1, 500);
    auto config = ConfigLoader::LoadConfig();
    FramesUntilHit(Path("primary"), 1);
    ASSERT_TRUE(Pump([&] { return log->Count(engine::LogKind::Error, "获取配置失败!") == 1; }));
    EXPECT_EQ(log->Count(engine::LogKind::Error,
                         "primary" + std::string(UpdaterDefine::ConfigPath) + " 重试..."),
              1);
    engine->RunFrames(20);  // the pause runs on the frame clock, which has not moved
    EXPECT_EQ(host->Hits(Path("backup")), 0);
    clock->Advance(1.0);
    ASSERT_TRUE(Pump([&] { return config->isDone(); }));
    ASSERT_TRUE(config->value().has_value());
    const auto& c = *config->value();
    EXPECT_EQ(c.App->Version, "1.2.0");
    ASSERT_EQ(c.Packages->size(), 1u);  // the entry naming another folder is left out
    EXPECT_EQ((*c.Packages)[0].FallBackURL, "http://b/dlls");
    EXPECT_TRUE(c.Extern->empty());
    EXPECT_EQ(log->Count(engine::LogKind::Error, "../escape"), 1);
    EXPECT_EQ(host->Hits(Path("primary")), 1);
}

// Only a 2xx answer with a readable document counts; anything else is a failed attempt and
// the next host follows. The loader's own 10 s time-out holds: the clock moves only while the
// loader waits on it (past the time-out once the hanging request is held at the host, then
// through the pause), so no request meets the time-out before it reaches the host, however
// slowly the machine runs.
TEST_F(ConfigLoaderTest, EveryOtherAnswerIsAFailedAttempt) {
    struct Case {
        const char* what;
        std::function<void(ConfigLoaderTest&)> spoil;
    };
    const Case cases[] = {
        {"not modified", [](auto& t) { t.host->FailTimes(Path("primary"), 1, 304); }},
        {"not found", [](auto& t) { t.host->FailTimes(Path("primary"), 1, 404); }},
        {"not JSON",
         [](auto& t) { t.Serve(std::string("primary") + UpdaterDefine::ConfigPath, "<html>"); }},
        {"wrong kind",
         [](auto& t) {
             t.Serve(std::string("primary") + UpdaterDefine::ConfigPath, R"({"Packages": 3})");
         }},
        {"hangs", [](auto& t) { t.host->Stall(Path("primary"), 0, 1); }},
    };
    UpdaterDefine::SetConfigTimeoutSeconds(10);
    auto failedAttempts = [&] {
        return log->Count(engine::LogKind::Error, "获取配置失败!") +
               log->Count(engine::LogKind::Exception);
    };
    for (auto& c : cases) {
        host->ClearRequests();
        log->Clear();
        Serve(std::string("primary") + UpdaterDefine::ConfigPath, kConfig);
        c.spoil(*this);
        auto config = ConfigLoader::LoadConfig();
        const bool hangs = std::string(c.what) == "hangs";
        if (hangs) {
            ASSERT_TRUE(Pump([&] { return host->stalled() == 1; }));
            clock->Advance(10);
        }
        ASSERT_TRUE(Pump([&] { return failedAttempts() == 1; })) << c.what;
        EXPECT_EQ(log->Count(engine::LogKind::Error, "timed out after 10 s"), hangs ? 1 : 0);
        clock->Advance(1);
        ASSERT_TRUE(Pump([&] { return config->isDone(); })) << c.what;
        ASSERT_TRUE(config->value().has_value()) << c.what;
        EXPECT_EQ(host->Hits(Path("primary")), 1) << c.what;
        EXPECT_EQ(host->Hits(Path("backup")), 1) << c.what;
        host->ReleaseStalls();
    }
}

TEST_F(ConfigLoaderTest, ACallerListIsWalkedInOrderAndNullIsNoConfiguration) {
    Serve("null.json", "null");
    host->FailTimes("/one.json", -1, 500);
    host->FailTimes("/two.json", -1, 503);
    auto config = ConfigLoader::LoadConfig({Url("one.json"), Url("two.json"), Url("three.json")});
    // three.json is missing too: after the third the walk starts again with the first.
    ASSERT_TRUE(Pump([&] { return host->Hits("/one.json") == 2; }, 0.25));
    EXPECT_EQ(host->Hits("/two.json"), 1);
    EXPECT_EQ(host->Hits("/three.json"), 1);
    EXPECT_FALSE(config->isDone());

    auto empty = ConfigLoader::LoadConfig({Url("null.json")});
    ASSERT_TRUE(Pump([&] { return empty->isDone(); }));
    EXPECT_FALSE(empty->value().has_value());
}

}  // namespace
}  // namespace vorn::launcher
