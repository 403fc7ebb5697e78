/*
 * These tests run a package manager against a scriptable test host, with engine frames and a clock
 * the test moves itself. Each download test follows the same path: InitializePackages registers
 * packages under a type, CheckUpdates returns the bytes due, and DownloadPackages fetches them.
 * Returned tasks advance while frames are pumped, so a test waits through Await or Pump instead of
 * blocking. The outcome is read from host hit counts, captured log lines, and the callbacks
 * recorded in the fixture.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetPackages.h"
#include "launcher/content/ExternPackageFlag.h"
#include "launcher/content/PackageManager.h"
#include "launcher/tests/ContentFixture.h"

namespace vorn::launcher {
namespace {

using engine::LogKind;
namespace fs = std::filesystem;

// The manager's callbacks capture this fixture and write to progress, retries and stops. TearDown
// therefore destroys the manager before the base fixture takes down the engine that the progress
// callback reads.
struct PackageManagerTest : testing::ContentFixture {
    std::vector<std::pair<double, float>> progress;  // frame time, value
    std::unique_ptr<PackageManager> manager;
    int stops = 0;
    std::vector<std::pair<std::string, std::string>> retries;

    void SetUp() override {
        ContentFixture::SetUp();
        engine::Application::SetPlatform(engine::PlatformKind::LinuxApp);
        manager = std::make_unique<PackageManager>(
            [this](float p) { progress.emplace_back(engine->time(), p); });
        manager->SetNativeDownloadHandlers(
            [this](const std::string& p, const std::string& f) { retries.emplace_back(p, f); },
            [this] { ++stops; });
    }
    void TearDown() override {
        manager.reset();
        ContentFixture::TearDown();
    }
    // Pumps frames until the task is done, then returns its value. A timeout is reported through
    // EXPECT_TRUE, which does not end the function, so value() is still called after it; use it
    // for tasks that are meant to succeed.
    template <class T>
    T Await(const engine::Task<T>& task, double step = 0.1) {
        EXPECT_TRUE(Pump([&] { return task->isDone(); }, step));
        return task->value();
    }
};

TEST_F(PackageManagerTest, AFullUpdateReportsProgressEvery100MsAndEndsWithOne) {
    Await(manager->InitializePackages(Configs(), PackageType::Normal));
    const int64_t total = Bytes("dlls") + Bytes("login");
    EXPECT_EQ(Await(manager->CheckUpdates(PackageType::Normal)), total);
    EXPECT_EQ(manager->GetTotalSize(PackageType::Normal), total);
    // The size is logged in megabytes, so a small package reads 0 MB although bytes are due.
    EXPECT_EQ(log->Count(LogKind::Log, "[dlls] 需要下载的文件总大小：0 MB"), 1);
    // One file stops half-way until released, so the download lasts several progress steps;
    // a corrupt and a truncated file are refused and fetched again.
    const auto game = FilePath("dlls", "Assets/Pack/Dlls/Game.bytes");
    host->Stall(game, 75000, 1);
    host->Corrupt(FilePath("login", "Assets/Login/Bytes/Login.Runtime.dll.bytes"));
    host->Truncate(FilePath("dlls", "Assets/Pack/Dlls/Meta.bytes"), 100);
    auto download = manager->DownloadPackages(PackageType::Normal, nullptr);
    // Waiting for both the stall and a first report makes sure the reporting loop is running
    // before its calls are counted.
    ASSERT_TRUE(Pump([&] { return host->stalled() > 0 && !progress.empty(); }));
    const size_t before = progress.size();
    for (int i = 0; i < 10; ++i) {
        clock->Advance(0.1001);  // a hair over, so sums of tenths never fall short of it
        engine->RunFrame();
    }
    EXPECT_EQ(progress.size(), before + 10);  // one report per 100 ms
    EXPECT_LT(progress.back().second, 1.0f);
    host->ReleaseStalls();
    EXPECT_TRUE(Await(download));
    // The stop hook runs once for the whole batch, not once per package. Files that recover
    // through a repeated fetch never reach the retry hook.
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(retries.empty());
    // Two hits each: the refused copy and the good one that replaced it.
    EXPECT_EQ(host->Hits(FilePath("login", "Assets/Login/Bytes/Login.Runtime.dll.bytes")), 2);
    EXPECT_EQ(host->Hits(FilePath("dlls", "Assets/Pack/Dlls/Meta.bytes")), 2);
    for (const auto& p : manager->GetPackages(PackageType::Normal))
        EXPECT_EQ(p->CurrentDownloadBytes(), p->TotalDownloadBytes()) << p->Name();

    // The closing 1.0 may arrive after the download task is done, so it gets a wait of its own.
    ASSERT_TRUE(Pump([&] { return !progress.empty() && progress.back().second == 1.0f; }, 0.1));
    for (size_t i = 0; i < progress.size(); ++i) {
        EXPECT_GE(progress[i].second, 0.0f);
        EXPECT_LE(progress[i].second, 1.0f);
        // The first report has no predecessor, and the closing one may follow its neighbour by
        // less than a step, so both are left out. The 1e-9 absorbs rounding in the subtracted
        // times.
        if (i > 0 && i + 1 < progress.size()) {
            EXPECT_GE(progress[i].first - progress[i - 1].first, 0.1 - 1e-9);
        }
    }
    const size_t calls = progress.size();
    for (int i = 0; i < 10; ++i) {
        clock->Advance(0.1);
        engine->RunFrame();
    }
    EXPECT_EQ(progress.size(), calls);  // the loop ended with the downloads
    auto dlls = engine::assets::AssetPackages::GetPackage("dlls");
    // Comparing the raw bytes shows that the file which stopped half-way was completed correctly.
    EXPECT_EQ(dlls->LoadAssetSync("Assets/Pack/Dlls/Game.bytes")->GetRawFileData(),
              contents["dlls"]["Assets/Pack/Dlls/Game.bytes"]);
}

TEST_F(PackageManagerTest, VersionRequestsRetryEachSecondAndThePrimaryDownUsesTheFallback) {
    host->FailTimes("/dlls/dlls.version", 2, 500);  // the fallback; the main host is down
    auto dlls = Config("dlls");
    dlls.DefaultURL = "http://127.0.0.1:1/dlls";
    dlls.FallBackURL = host->baseUrl() + "/dlls";
    Await(manager->InitializePackages(std::vector<PackageConfig>{dlls}, PackageType::Normal));
    auto check = manager->CheckUpdates(PackageType::Normal);
    // The first failed round leaves exactly one warning; the ten frames that follow must not add
    // another, since frames alone do not end the pause.
    ASSERT_TRUE(Pump([&] { return log->Count(LogKind::Warning, "[dlls] 更新包版本失败") == 1; }));
    engine->RunFrames(10);  // the pause runs on the frame clock
    EXPECT_EQ(log->Count(LogKind::Warning, "[dlls] 更新包版本失败"), 1);
    // The host fails the version request twice and answers the third, so the check succeeds after
    // two warnings in total.
    EXPECT_EQ(Await(check, 0.5), Bytes("dlls"));
    EXPECT_EQ(log->Count(LogKind::Warning, "[dlls] 更新包版本失败"), 2);
    EXPECT_TRUE(Await(manager->DownloadPackages(PackageType::Normal, nullptr)));
    auto package = engine::assets::AssetPackages::GetPackage("dlls");
    // The main address stays down throughout, so a valid asset here means its content came through
    // the fallback too.
    EXPECT_TRUE(package->LoadAssetSync("Assets/Pack/Dlls/dep.txt")->IsValid());
}

TEST_F(PackageManagerTest, AStalledFileIsDetectedAndFetchedAgain) {
    // The settings are in place before the download starts. A file that sends 1000 bytes and then
    // nothing averages 200 bytes per second over the 5 second window, below the 1024 demanded, and
    // a delay of 0 lets the next attempt follow at once.
    engine::assets::AssetPackages::SetSettings(
        {.stallWindowSeconds = 5, .stallMinBytesPerSecond = 1024, .retryDelaySeconds = 0});
    const auto game = FilePath("dlls", "Assets/Pack/Dlls/Game.bytes");
    host->Stall(game, 1000, 1);
    Await(manager->InitializePackages(std::vector<PackageConfig>{Config("dlls")},
                                      PackageType::Normal));
    Await(manager->CheckUpdates(PackageType::Normal));
    auto download = manager->DownloadPackages(PackageType::Normal, nullptr);
    ASSERT_TRUE(Pump([&] { return host->stalled() > 0; }));
    // The stall has not been released at this point, so the download can finish only if the
    // stalled attempt is given up and the file requested again.
    EXPECT_TRUE(Await(download, 0.25));
    EXPECT_GE(host->Hits(game), 2);
    EXPECT_EQ(log->Count(LogKind::Warning, "assets_pack_dlls_game.bytes attempt 1 failed: stalled"),
              1);
    host->ReleaseStalls();
}

TEST_F(PackageManagerTest, TheCellularGateAsksItsHandlerWithTheBytesDue) {
    engine::Application::SetInternetReachability(
        engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    Await(manager->InitializePackages(Configs(), PackageType::Normal));
    Await(manager->CheckUpdates(PackageType::Normal));
    std::vector<int64_t> asked;
    auto refuse = [&](int64_t size) {
        asked.push_back(size);
        return engine::CompletedTask(false);
    };
    // The handler is asked once with the sum over both packages. Its refusal ends the call with
    // false before a file is requested, and the stop hook does not run.
    EXPECT_FALSE(Await(manager->DownloadPackages(PackageType::Normal, refuse)));
    EXPECT_EQ(asked, (std::vector<int64_t>{Bytes("dlls") + Bytes("login")}));
    EXPECT_EQ(log->Count(LogKind::Log, "由于网络限制或用户取消，无法下载资源包"), 1);
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(host->Hits(FilePath("dlls", "Assets/Pack/Dlls/dep.txt")), 0);
    // On a carrier network a missing handler counts as a refusal.
    EXPECT_FALSE(Await(manager->DownloadPackages(PackageType::Normal, nullptr)));
}

TEST_F(PackageManagerTest, RecordsTypesAndNothingToDownload) {
    Await(manager->InitializePackages(Configs(), PackageType::Normal));
    // Registering "login" again under Extern moves its record: Normal drops from 2 to 1 while All
    // stays at 2.
    Await(manager->InitializePackages(std::vector<PackageConfig>{Config("login")},
                                      PackageType::Extern));
    EXPECT_EQ(manager->GetPackages(PackageType::Extern).size(), 1u);
    EXPECT_EQ(manager->GetPackages(PackageType::Normal).size(), 1u);
    EXPECT_EQ(manager->GetPackages(PackageType::All).size(), 2u);
    EXPECT_EQ(Await(manager->CheckUpdates(PackageType::None)), 0);

    Await(manager->CheckUpdates(PackageType::All));
    EXPECT_TRUE(Await(manager->DownloadPackages(PackageType::All, nullptr)));
    // A second round finds nothing due: the gate is still asked, with 0 bytes.
    progress.clear();
    host->ClearRequests();
    EXPECT_EQ(Await(manager->CheckUpdates(PackageType::All)), 0);
    EXPECT_TRUE(Await(manager->DownloadPackages(PackageType::All, nullptr)));
    EXPECT_EQ(host->Hits("/favicon.ico"), 1);
    EXPECT_EQ(log->Count(LogKind::Log, "[login] 没有需要下载的文件"), 2);
    // The list was cleared before the second round, so an empty one shows that a download with
    // nothing due reports no progress, not even a closing 1.0.
    EXPECT_TRUE(progress.empty());
    for (auto& p : manager->GetPackages(PackageType::All)) EXPECT_TRUE(p->IsPackageVersionValid());

    // Without hooks, the end of a download stops nothing.
    manager->SetNativeDownloadHandlers(nullptr, nullptr);
    EXPECT_TRUE(Await(manager->DownloadPackages(PackageType::All, nullptr)));
    // The two earlier downloads each ran the hook, including the one with nothing due; the third
    // ran without hooks, so the count stays at 2.
    EXPECT_EQ(stops, 2);

    // Absent configurations make the task fail, so the test inspects the task directly instead of
    // using Await.
    auto failed = manager->InitializePackages(std::nullopt, PackageType::Normal);
    EXPECT_TRUE(failed->failed());
}

TEST_F(PackageManagerTest, AFileThatFailsForGoodReachesTheErrorCallbackAndTheRetryHook) {
    const auto meta = FilePath("dlls", "Assets/Pack/Dlls/Meta.bytes");
    host->FailTimes(meta, 31, 500);  // every attempt of the first round
    Await(manager->InitializePackages(std::vector<PackageConfig>{Config("dlls")},
                                      PackageType::Normal));
    Await(manager->CheckUpdates(PackageType::Normal));
    // The result is still true: the file that used up its attempts is fetched in a further round,
    // after the hook has been told.
    EXPECT_TRUE(Await(manager->DownloadPackages(PackageType::Normal, nullptr)));
    ASSERT_EQ(retries.size(), 1u);
    // The hook receives "default" rather than the package name "dlls", and the file under its
    // flattened lower-case name.
    EXPECT_EQ(retries[0],
              std::make_pair(std::string("default"), std::string("assets_pack_dlls_meta.bytes")));
    EXPECT_EQ(log->Count(LogKind::Log, "Download error: assets_pack_dlls_meta.bytes HTTP 500"), 1);
    EXPECT_EQ(log->Count(LogKind::Warning, "[dlls] 下载失败："), 1);
    // 31 failed attempts plus the one that succeeds.
    EXPECT_EQ(host->Hits(meta), 32);
}

TEST_F(PackageManagerTest, TheExternFlagIsWrittenWholeAndRemoved) {
    EXPECT_FALSE(ExternPackageFlag::IsExternPackageDownloaded());
    ExternPackageFlag::SetExternPackageDownloaded();
    EXPECT_TRUE(ExternPackageFlag::IsExternPackageDownloaded());
    EXPECT_EQ(ExternPackageFlag::GetFlagFilePath(),
              engine::Application::persistentDataPath() + "/extern_package_downloaded.flag");
    // After the write, no file with a temporary name may be left next to the flag.
    for (auto& e : fs::directory_iterator(engine::Application::persistentDataPath()))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos);
    EXPECT_EQ(log->Count(LogKind::Log, "已创建Extern包下载标记文件: "), 1);
    ExternPackageFlag::ClearExternPackageDownloaded();
    EXPECT_FALSE(ExternPackageFlag::IsExternPackageDownloaded());
    EXPECT_EQ(log->Count(LogKind::Log, "已删除Extern包下载标记文件: "), 1);
}

TEST_F(PackageManagerTest, ABuiltInPackageAsksNobodyAndADroppedPackageIsMadeAgain) {
    auto shipped = tools::PackageBuilder::BuildFromAssets(
        "launcher", "1.0", {{"Assets/Launcher/Configs/a.txt", "shipped"}},
        engine::assets::BuiltinFileSystem::DefaultRoot(engine::Application::streamingAssetsPath(),
                                                       "launcher"));
    ASSERT_TRUE(shipped) << shipped.message();
    Await(manager->InitializePackages(std::vector<PackageConfig>{{"launcher", "", ""}},
                                      PackageType::Normal));
    // A second call for the same type adds to the records instead of replacing them, so "launcher"
    // stays at index 0 and "dlls" follows at index 1.
    Await(manager->InitializePackages(Configs(), PackageType::Normal));
    host->ClearRequests();
    const int64_t due = Bytes("dlls") + Bytes("login");
    EXPECT_EQ(Await(manager->CheckUpdates(PackageType::Normal)), due);
    EXPECT_EQ(host->Hits("/launcher/launcher.version"), 0);
    EXPECT_EQ(log->Count(LogKind::Log, "[launcher] is built into the app"), 1);
    EXPECT_TRUE(manager->GetPackages(PackageType::Normal).at(0)->IsPackageVersionValid());
    EXPECT_TRUE(Await(manager->DownloadPackages(PackageType::Normal, nullptr)));

    // Entering the game drops "dlls" from the asset system; a later run makes it again.
    ASSERT_TRUE(engine::assets::AssetPackages::RemovePackage("dlls"));
    // The manager keeps its record of the removed package but reports it as not initialized, which
    // lets the next InitializePackages create it again.
    EXPECT_FALSE(manager->GetPackages(PackageType::Normal).at(1)->IsInitialized());
    EXPECT_TRUE(Await(manager->InitializePackages(Configs(), PackageType::Normal)));
    EXPECT_EQ(Await(manager->CheckUpdates(PackageType::Normal)), 0);  // the cache still holds it
    auto dlls = engine::assets::AssetPackages::GetPackage("dlls");
    EXPECT_TRUE(dlls->LoadAssetSync("Assets/Pack/Dlls/dep.txt")->IsValid());
}

}  // namespace
}  // namespace vorn::launcher
