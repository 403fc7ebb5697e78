/*
 * Kills a real update half-way and checks that the next start finishes it at the least cost. The
 * host holds back one of eight files while a child program downloads into this fixture's data
 * root; once the other seven are in place the child is killed. The test process then runs the
 * package manager over the same folder, and the host's request counts tell which files were
 * fetched again. The kill must come after the stall and before the second run, or the numbers
 * checked mean nothing.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "engine/assets/AssetPackages.h"
#include "launcher/content/PackageManager.h"
#include "launcher/tests/LauncherFixture.h"
#include "tools/packager/PackageBuilder.h"

// POSIX leaves the declaration of this variable to the program; it passes the environment on to
// the child.
extern char** environ;

namespace vorn::launcher {
namespace {

namespace fs = std::filesystem;

struct InterruptedUpdateTest : testing::LauncherFixture {
    std::map<std::string, std::string> assets;
    engine::assets::PackageManifest manifest;

    void SetUp() override {
        LauncherFixture::SetUp();
        engine::Application::SetPlatform(engine::PlatformKind::LinuxApp);
        NetworkChecker::SetSpeedTestBase(host->baseUrl());
        Serve("favicon.ico", "icon");
        // Eight files of 100000 bytes, each filled with its own letter from 'a' to 'h', so a file
        // stored under the wrong name would be noticed when the contents are compared.
        for (int i = 0; i < 8; ++i)
            assets["Assets/Big/Part" + std::to_string(i) + ".bytes"] =
                std::string(100000, static_cast<char>('a' + i));
        auto built =
            tools::PackageBuilder::BuildFromAssets("big", "v1", assets, (served / "big").string());
        ASSERT_TRUE(built);
        manifest = *built;
    }
    void TearDown() override {
        NetworkChecker::SetSpeedTestBase("");
        LauncherFixture::TearDown();
    }
    // Valid for 0 to 7 only: the manifest lookup is dereferenced unchecked.
    std::string Path(int i) const {
        return "/big/" +
               manifest.FindByAsset("Assets/Big/Part" + std::to_string(i) + ".bytes")->StoredName();
    }
    // Files whose info file is written: checked and in place.
    int InfoFiles() const {
        // Another process may be writing this tree while it is walked, and at first it may not
        // exist. Errors therefore end the walk quietly with the count so far, and the polling
        // caller simply asks again.
        int n = 0;
        std::error_code ec;
        const fs::path cache =
            fs::path(engine::Application::persistentDataPath()) / "Packages" / "big" / "CacheFiles";
        for (auto it = fs::recursive_directory_iterator(cache, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            n += it->path().filename() == "__info";
        return n;
    }
    static std::vector<fs::path> TemporaryFiles(const fs::path& root) {
        std::vector<fs::path> found;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->path().filename().string().find(".tmp-") != std::string::npos)
                found.push_back(it->path());
        return found;
    }
};

TEST_F(InterruptedUpdateTest, AKilledUpdateResumesWithoutFetchingCheckedFilesAndNeverLoadsAPart) {
    host->Stall(Path(5), 30000, 1);  // this file stops after 30000 of its bytes

    // The update runs in a program of its own, started afresh (not a copy of this process).
    const std::string root = (dir / "app").string();
    const std::string base = host->baseUrl();
    const std::string logPath = (dir / "child.log").string();
    std::vector<std::string> args = {VORN_UPDATE_CHILD, "--data-root", root, "--base", base,
                                     "--package",       "big"};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must be complete before this loop and
    // stay alive until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output is opened on the log file first and standard error is then duplicated from
    // it; in the other order errors would go to the parent's output.
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    // posix_spawn returns the error number itself, so 0 means the child was started.
    ASSERT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Once seven files are checked in place and the eighth is half-way, the process dies.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The child runs in real time, so this polls against the steady clock rather than the manual
    // one. When the 60 seconds run out the loop just ends, and the two assertions after it report
    // which condition was not met.
    while ((InfoFiles() < 7 || host->stalled() < 1) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(InfoFiles(), 7);
    ASSERT_EQ(host->stalled(), 1);
    ::kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, so nothing changes on disk while the files are
    // inspected.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Ended by a signal, which shows that the child had not already finished by itself.
    ASSERT_TRUE(WIFSIGNALED(status));
    const auto half = TemporaryFiles(dir / "app");
    ASSERT_EQ(half.size(), 1u);                 // the half-written file, under its temporary name
    EXPECT_LE(fs::file_size(half[0]), 30000u);  // what reached the disk before the kill
    // From here the host serves the fifth part in full, so the second run is not held up by the
    // same stall.
    host->ReleaseStalls();
    host->ClearFaults();

    // The next start of the app completes the update.
    PackageManager manager(nullptr);
    const std::vector<PackageConfig> configs = {
        {"big", host->baseUrl() + "/big", host->baseUrl() + "/big"}};
    auto init = manager.InitializePackages(configs, PackageType::Normal);
    ASSERT_TRUE(Pump([&] { return init->isDone(); }));
    auto package = engine::assets::AssetPackages::GetPackage("big");
    auto check = manager.CheckUpdates(PackageType::Normal);
    ASSERT_TRUE(Pump([&] { return check->isDone(); }));
    // 800000 bytes in all less seven checked files of 100000. The part already on disk, up to
    // 30000 bytes, is not deducted.
    EXPECT_EQ(check->value(), 100000);  // only the file that was cut off
    // Before the download, loading the cut-off file gives an invalid handle and not its first
    // bytes.
    EXPECT_FALSE(package->LoadAssetSync("Assets/Big/Part5.bytes")->IsValid());
    auto download = manager.DownloadPackages(PackageType::Normal, nullptr);
    // The clock advances 0.1 s per round, so waits measured on it can pass.
    ASSERT_TRUE(Pump([&] { return download->isDone(); }, 0.1));
    EXPECT_TRUE(download->value());
    for (int i = 0; i < 8; ++i) {
        // Part 5 was requested once by the killed child and once now; the others only by the
        // child.
        EXPECT_EQ(host->Hits(Path(i)), i == 5 ? 2 : 1) << i;
        const std::string asset = "Assets/Big/Part" + std::to_string(i) + ".bytes";
        EXPECT_EQ(package->LoadAssetSync(asset)->GetRawFileData(), assets[asset]) << i;
    }
    // The temporary file left by the kill must be gone too, not just joined by a finished one.
    EXPECT_TRUE(TemporaryFiles(dir / "app").empty());
}

}  // namespace
}  // namespace vorn::launcher
