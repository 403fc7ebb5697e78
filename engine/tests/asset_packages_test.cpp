/*
 * Takes asset packages through update, cache check, restart, failure and removal, with a local
 * content host serving what PackageBuilder writes to disk. Init creates and initialises the
 * package, Update asks for the version, then its manifest, then a downloader, and Download runs
 * that downloader to its end. Nothing advances on its own: each wait steps the engine's frames
 * until the operation is done. Restart drops the engine and the registry but keeps the disk, so
 * what loads afterwards comes from the cache or the shipped files. The host's request counts then
 * prove what was fetched and what was not.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/AssetPackages.h"
#include "engine/assets/BuiltinFileSystem.h"
#include "engine/assets/OperationSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "tools/contenthost/ContentHost.h"
#include "tools/packager/PackageBuilder.h"

using namespace vorn;
using namespace vorn::engine;
using namespace vorn::engine::assets;
namespace fs = std::filesystem;

namespace {

// Files of a package on two hosts: <base>/<package>/<file>.
struct HostServices : IRemoteServices {
    std::string main, fallback;
    HostServices(std::string m, std::string f) : main(std::move(m)), fallback(std::move(f)) {}
    std::string GetRemoteMainURL(const std::string& file) override { return main + "/" + file; }
    std::string GetRemoteFallbackURL(const std::string& file) override {
        return fallback + "/" + file;
    }
};

// Each test gets an empty disk, a new engine and a host that serves version v1 of the package
// "login". AssetPackages and Application hold static state, so both are reset before and after
// every test.
struct AssetPackagesTest : ::testing::Test {
    // The process id keeps test programs that run at the same time out of each other's folders.
    fs::path dir = fs::temp_directory_path() / ("vorn-assets-" + std::to_string(::getpid()));
    fs::path hosted = dir / "host";
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<Engine> engine;
    std::unique_ptr<tools::ContentHost> host;
    // The sizes are known so that totals can be checked: both short texts are 10 bytes, the line
    // break in dep.txt included. Game.bytes is the file most tests damage or make fail.
    std::map<std::string, std::string> v1 = {
        {"Assets/Login/Login.scene", "LoginScene"},
        {"Assets/Pack/Dlls/dep.txt", "*Game\nMeta"},
        {"Assets/Pack/Dlls/Game.bytes", std::string(70000, 'g')},
        {"Assets/Pack/Dlls/Meta.bytes", std::string(3000, 'm')},
    };

    // The data root is set before the packages initialise, so that cache and shipped files land
    // under dir, and the package is built before the host starts serving it.
    void SetUp() override {
        fs::remove_all(dir);
        Application::Reset();
        Application::SetDataRoot((dir / "app").string());
        engine = std::make_unique<Engine>(clock);
        AssetPackages::Destroy();
        // Retries follow without a pause, so tests of failing hosts need not move the manual
        // clock.
        AssetPackages::SetSettings({.retryDelaySeconds = 0});
        AssetPackages::Initialize();
        ASSERT_TRUE(
            tools::PackageBuilder::BuildFromAssets("login", "v1", v1, (hosted / "login").string()));
        host = std::make_unique<tools::ContentHost>(hosted.string());
        ASSERT_TRUE(host->Start());
    }
    // Packages go before the engine that steps their operations, and the host stops before its
    // folder is deleted.
    void TearDown() override {
        AssetPackages::Destroy();
        host.reset();
        engine.reset();
        Application::Reset();
        fs::remove_all(dir);
    }

    // A fresh start of the app: the registry forgets the package, the disk stays.
    void Restart() {
        // The registry is emptied while the old engine still exists, and filled again only once
        // the new one does. Host and clock carry over.
        AssetPackages::Destroy();
        engine.reset();
        engine = std::make_unique<Engine>(clock);
        AssetPackages::Initialize();
    }
    template <class Op>
    bool Await(const std::shared_ptr<Op>& op) {
        // False when the operation is still not done at the limit of 20, so a hang shows as a
        // failed expectation instead of blocking the run.
        return engine->RunUntil([&] { return op->IsDone(); }, 20);
    }
    std::shared_ptr<ResourcePackage> Init(const std::string& mainBase = "",
                                          const std::string& fallbackBase = "") {
        // Dereferencing takes the package out of the result, so the name must not be in use: call
        // this once per test, or again after Restart.
        auto package = *AssetPackages::CreatePackage("login");
        HostPlayModeParameters parameters;
        // An empty base stands for the running host. Passing a dead address as mainBase alone
        // therefore leaves the fallback working.
        parameters.cacheFileSystemParameters.remoteServices = std::make_shared<HostServices>(
            mainBase.empty() ? host->baseUrl() + "/login" : mainBase,
            fallbackBase.empty() ? host->baseUrl() + "/login" : fallbackBase);
        auto init = package->InitializeAsync(parameters);
        EXPECT_TRUE(Await(init));
        EXPECT_EQ(init->status(), OperationStatus::Succeeded) << init->error();
        return package;
    }
    // Version, manifest, downloader: what the update of a package does.
    std::shared_ptr<ResourceDownloaderOperation> Update(ResourcePackage& package) {
        // The order matters: the manifest is requested for the version just received, and the
        // downloader lists what that manifest names and the package does not hold yet.
        auto version = package.RequestPackageVersionAsync();
        EXPECT_TRUE(Await(version));
        EXPECT_EQ(version->status(), OperationStatus::Succeeded) << version->error();
        auto manifest = package.UpdatePackageManifestAsync(version->PackageVersion());
        EXPECT_TRUE(Await(manifest));
        EXPECT_EQ(manifest->status(), OperationStatus::Succeeded) << manifest->error();
        // The second argument is the number of retries per file, so a file is tried three times
        // before it counts as failed.
        return package.CreateResourceDownloader(10, 2, 60);
    }
    // With succeeds false, the downloader must still finish, but with a failure.
    void Download(ResourceDownloaderOperation& downloader, bool succeeds = true) {
        downloader.BeginDownload();
        ASSERT_TRUE(engine->RunUntil([&] { return downloader.IsDone(); }, 20));
        EXPECT_EQ(downloader.status() == OperationStatus::Succeeded, succeeds)
            << downloader.error();
    }
    std::string StoredName(const std::string& asset, const std::string& version = "v1") {
        // Reads the manifest from the host's folder, not from the package, so a test can learn a
        // file's stored name before the package has updated. The version must have been built, as
        // the parsed result is dereferenced unchecked.
        auto text = AtomicFileText(hosted / "login" / ("login_" + version + ".json"));
        auto manifest = PackageManifest::Parse(text);
        return manifest->FindByAsset(asset)->StoredName();
    }
    static std::string AtomicFileText(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        // A file that cannot be opened reads as empty text.
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

}  // namespace

TEST_F(AssetPackagesTest, AFullUpdateFetchesChecksKeepsAndLoadsEveryFile) {
    auto package = Init();
    // Initialising an empty cache succeeds, but there is no version until a manifest has been
    // taken over.
    EXPECT_THROW((void)package->GetPackageVersion(), std::runtime_error);
    auto downloader = Update(*package);
    EXPECT_EQ(package->GetPackageVersion(), "v1");
    EXPECT_EQ(downloader->TotalDownloadCount(), 4);
    // In the order of v1: Login.scene, dep.txt, Game.bytes and Meta.bytes.
    EXPECT_EQ(downloader->TotalDownloadBytes(), 10 + 10 + 70000 + 3000);
    EXPECT_EQ(downloader->CurrentDownloadBytes(), 0);
    Download(*downloader);
    EXPECT_EQ(downloader->CurrentDownloadBytes(), downloader->TotalDownloadBytes());
    EXPECT_EQ(downloader->CurrentDownloadCount(), 4);
    // The version request carries a time stamp so no cache on the way answers it.
    auto requests = host->Requests();
    EXPECT_EQ(host->Hits("/login/login.version"), 1);
    for (auto& [asset, bytes] : v1) {
        auto handle = package->LoadAssetSync(asset);
        ASSERT_TRUE(handle->IsValid()) << asset << ": " << handle->error();
        EXPECT_EQ(handle->GetRawFileData(), bytes);
    }

    // The next start finds everything in place and fetches nothing.
    Restart();
    // Cleared before the package initialises again, so the zero hits at the end cover the whole
    // second start, version and manifest included.
    host->ClearRequests();
    auto again = Init();
    EXPECT_EQ(again->GetPackageVersion(), "v1");
    EXPECT_EQ(again->CreateResourceDownloader(10, 2)->TotalDownloadCount(), 0);
    EXPECT_EQ(again->LoadAssetSync("Assets/Pack/Dlls/dep.txt")->GetRawFileText(), "*Game\nMeta");
    EXPECT_EQ(host->Hits("*"), 0);
}

// The cache admits at start only what matches the manifest: a damaged file is never loaded,
// and only the damaged files are fetched again.
TEST_F(AssetPackagesTest, ARestartAdmitsOnlyWholeFilesAndFetchesTheRest) {
    // Each of three files is spoiled in a different way, and the fourth, Login.scene, is left
    // whole as the control.
    auto package = Init();
    Download(*Update(*package));
    auto cache = package->cacheFileSystem();
    // These pointers are used after the restart too, so package has to stay in scope although the
    // registry has forgotten it.
    const auto* game = package->activeManifest()->FindByAsset("Assets/Pack/Dlls/Game.bytes");
    const auto* meta = package->activeManifest()->FindByAsset("Assets/Pack/Dlls/Meta.bytes");
    const auto* dep = package->activeManifest()->FindByAsset("Assets/Pack/Dlls/dep.txt");
    {
        // Opening for reading as well as writing keeps the content. One 'g' at offset 100 becomes
        // 'X' and the size stays 70000, so a comparison of sizes would not notice.
        std::fstream f(cache->GetDataFilePath(*game),
                       std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(100);
        f.put('X');
    }
    // Cut from 3000 bytes to 1000, which the size alone gives away.
    fs::resize_file(cache->GetDataFilePath(*meta), 1000);
    // The data of dep.txt stays whole; the false info beside it is enough for the file to be
    // fetched again.
    std::ofstream(cache->GetInfoFilePath(*dep)) << "ffffffff\n10\n";  // info that lies
    // Looks like what a write cut short leaves behind. The next start has to remove it, as checked
    // below.
    std::ofstream(cache->GetDataFilePath(*dep) + ".tmp-1-1") << "half";

    Restart();
    host->ClearRequests();
    auto again = Init();
    EXPECT_FALSE(again->LoadAssetSync("Assets/Pack/Dlls/Game.bytes")->IsValid());
    EXPECT_FALSE(again->LoadAssetSync("Assets/Pack/Dlls/Meta.bytes")->IsValid());
    EXPECT_FALSE(fs::exists(cache->GetDataFilePath(*dep) + ".tmp-1-1"));
    auto downloader = again->CreateResourceDownloader(10, 2);
    // Game.bytes, Meta.bytes and dep.txt; the request counts below confirm that Login.scene is not
    // asked for.
    EXPECT_EQ(downloader->TotalDownloadCount(), 3);
    Download(*downloader);
    EXPECT_EQ(host->Hits("/login/" + game->StoredName()), 1);
    EXPECT_EQ(host->Hits("/login/" + StoredName("Assets/Login/Login.scene")), 0);
    EXPECT_EQ(again->LoadAssetSync("Assets/Pack/Dlls/Game.bytes")->GetRawFileData(),
              v1["Assets/Pack/Dlls/Game.bytes"]);
}

TEST_F(AssetPackagesTest, AFileThatKeepsFailingFailsTheDownloadWithItsErrorAndARetryResumes) {
    auto package = Init();
    auto downloader = Update(*package);
    const std::string game = "/login/" + StoredName("Assets/Pack/Dlls/Game.bytes");
    host->FailTimes(game, 3, 500);  // the first attempt and both retries
    std::vector<DownloadErrorData> errors;
    downloader->DownloadErrorCallback = [&](const DownloadErrorData& e) { errors.push_back(e); };
    Download(*downloader, false);
    // One report for the file once its attempts are used up, not one for each of the three.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].PackageName, "login");
    // The name reported is the bundle's, made from the asset path in lower case with underscores:
    // Assets/Pack/Dlls/Game.bytes becomes assets_pack_dlls_game.bytes.
    EXPECT_EQ(errors[0].FileName, "assets_pack_dlls_game.bytes");
    EXPECT_NE(errors[0].ErrorInfo.find("HTTP 500"), std::string::npos);
    EXPECT_NE(downloader->error().find("HTTP 500"), std::string::npos);
    // The failure does not stop the other three files, which are complete and kept.
    EXPECT_EQ(downloader->CurrentDownloadCount(), 3);

    // Begun again, it fetches only the file that is missing.
    host->ClearRequests();
    Download(*downloader);
    EXPECT_EQ(host->Hits("*"), 1);
    EXPECT_EQ(host->Hits(game), 1);
}

TEST_F(AssetPackagesTest, ThePrimaryHostDownUsesTheFallbackForEveryRequest) {
    // Nothing is expected to listen on port 1 of the local machine, so each request to the main
    // host fails and has to go on to the fallback.
    auto package = Init("http://127.0.0.1:1/login", host->baseUrl() + "/login");
    auto downloader = Update(*package);
    Download(*downloader);
    EXPECT_TRUE(package->LoadAssetSync("Assets/Login/Login.scene")->IsValid());
}

// An update that does not finish leaves the old version in force at the next start; a
// version or manifest that does not read fails the step and leaves the cache alone.
TEST_F(AssetPackagesTest, AnInterruptedOrRefusedUpdateLeavesTheOldContentLoadable) {
    auto package = Init();
    Download(*Update(*package));
    auto v2 = v1;
    v2["Assets/Pack/Dlls/Game.bytes"] = std::string(80000, 'G');
    ASSERT_TRUE(
        tools::PackageBuilder::BuildFromAssets("login", "v2", v2, (hosted / "login").string()));
    // Only the new Game.bytes fails. Version and manifest of v2 still arrive, so the update breaks
    // off at its last step, after the new manifest has been read.
    host->FailTimes("/login/" + StoredName("Assets/Pack/Dlls/Game.bytes", "v2"), -1, 503);
    auto downloader = Update(*package);
    // The other three files are the same in v1 and v2, and those already in the cache are used
    // again.
    EXPECT_EQ(downloader->TotalDownloadCount(), 1);
    Download(*downloader, false);

    Restart();
    auto again = Init();
    // The manifest of v2 was fetched before the restart, but without all its files it must not
    // become the version a start uses.
    EXPECT_EQ(again->GetPackageVersion(), "v1");
    EXPECT_EQ(again->LoadAssetSync("Assets/Pack/Dlls/Game.bytes")->GetRawFileData(),
              v1["Assets/Pack/Dlls/Game.bytes"]);

    // The version becomes part of the manifest's file name, login_<version>.json, so text that
    // walks up the folders must be refused before it is used.
    std::ofstream(hosted / "login" / "login.version") << "../../etc";
    auto version = again->RequestPackageVersionAsync();
    ASSERT_TRUE(Await(version));
    EXPECT_EQ(version->status(), OperationStatus::Failed);
    // This version reads well, so the failure that follows can only come from the manifest's
    // broken text.
    std::ofstream(hosted / "login" / "login.version") << "v3";
    std::ofstream(hosted / "login" / "login_v3.json") << "{ not json";
    auto manifest = again->UpdatePackageManifestAsync("v3");
    ASSERT_TRUE(Await(manifest));
    EXPECT_EQ(manifest->status(), OperationStatus::Failed);
    EXPECT_EQ(again->GetPackageVersion(), "v1");
    EXPECT_TRUE(again->LoadAssetSync("Assets/Login/Login.scene")->IsValid());
}

TEST_F(AssetPackagesTest, ShippedPackagesLoadWithoutAnyHost) {
    // Shipped packages lie under the streaming assets in Packages/<name>, where initialising finds
    // them.
    ASSERT_TRUE(tools::PackageBuilder::BuildFromAssets(
        "launcher", "1.0", {{"Assets/Launcher/Configs/localization.txt", "key=value"}},
        Application::streamingAssetsPath() + "/Packages/launcher"));
    auto package = *AssetPackages::CreatePackage("launcher");
    // Empty parameters name no remote services. The version is known right after initialising,
    // without a version or manifest request.
    auto init = package->InitializeAsync({});
    ASSERT_TRUE(Await(init));
    EXPECT_EQ(package->GetPackageVersion(), "1.0");
    EXPECT_EQ(package->CreateResourceDownloader(10, 30)->TotalDownloadCount(), 0);
    auto handle = package->LoadAssetSync("Assets/Launcher/Configs/localization.txt");
    EXPECT_EQ(handle->GetRawFileText(), "key=value");

    LogCapture log;
    EXPECT_FALSE(package->LoadAssetSync("Assets/Launcher/none.txt")->IsValid());
    EXPECT_EQ(log.Count(LogKind::Error, "Assets/Launcher/none.txt"), 1);

    // Unloading releases every handle; then the package can go.
    auto unload = package->UnloadAllAssetsAsync();
    ASSERT_TRUE(Await(unload));
    // The test still holds the handle, so unloading has to invalidate handles in use and not wait
    // for their owners.
    EXPECT_FALSE(handle->IsValid());
    EXPECT_TRUE(AssetPackages::RemovePackage("launcher"));
    EXPECT_EQ(AssetPackages::TryGetPackage("launcher"), nullptr);
    // The name would lead out of the packages' folder. The refusal comes back as a result with a
    // message, not as an exception.
    const auto refused = AssetPackages::CreatePackage("../x");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.message(), "refused package name \"../x\"");
    // A name in use is refused too, and the package under it stays.
    auto again = *AssetPackages::CreatePackage("launcher");
    EXPECT_EQ(AssetPackages::CreatePackage("launcher").message(),
              "package launcher already exists");
    EXPECT_EQ(AssetPackages::TryGetPackage("launcher"), again);
}

// A shipped file that does not match its manifest counts as missing from when it is found (a
// short one at once, a spoiled one of the right size once read: nothing is hashed at start),
// with one warning each; the package fetches it into its cache, and later starts read it
// from there without asking again.
TEST_F(AssetPackagesTest, DamagedShippedFilesAreFetchedLikeMissingOnes) {
    const std::string shipped =
        BuiltinFileSystem::DefaultRoot(Application::streamingAssetsPath(), "login");
    // The same content is shipped and hosted, so whatever is damaged here can be fetched whole
    // from the host.
    auto manifest = tools::PackageBuilder::BuildFromAssets("login", "v1", v1, shipped);
    ASSERT_TRUE(manifest) << manifest.message();
    // Copies of the entries, since names and paths from them are needed until the end of the test.
    const auto game = *manifest->FindByAsset("Assets/Pack/Dlls/Game.bytes");
    const auto meta = *manifest->FindByAsset("Assets/Pack/Dlls/Meta.bytes");
    {
        std::fstream f(shipped + "/" + game.StoredName(),
                       std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(100);
        f.put('X');
    }
    fs::resize_file(shipped + "/" + meta.StoredName(), 1000);
    LogCapture log;

    auto package = Init();
    // Only Meta.bytes, whose size is wrong. Game.bytes still has 70000 bytes and passes for whole.
    EXPECT_EQ(package->CreateResourceDownloader(10, 2)->TotalDownloadCount(), 1);
    // Read twice because the second failure must not warn again; the count of warnings at the end
    // relies on it.
    for (int read = 0; read < 2; ++read)
        EXPECT_FALSE(package->LoadAssetSync(game.asset)->IsValid());
    auto downloader = package->CreateResourceDownloader(10, 2);
    // The failed read has marked Game.bytes as missing, which a downloader created afterwards
    // takes into account. The one above was created too early for that.
    EXPECT_EQ(downloader->TotalDownloadCount(), 2);
    Download(*downloader);
    // Two files and nothing else: the shipped manifest is in force, so neither version nor
    // manifest is requested.
    EXPECT_EQ(host->Hits("*"), 2);
    EXPECT_EQ(package->LoadAssetSync(game.asset)->GetRawFileData(), v1[game.asset]);
    EXPECT_EQ(package->LoadAssetSync(meta.asset)->GetRawFileData(), v1[meta.asset]);

    Restart();
    host->ClearRequests();
    auto again = Init();
    EXPECT_EQ(again->CreateResourceDownloader(10, 2)->TotalDownloadCount(), 0);
    EXPECT_EQ(again->LoadAssetSync(game.asset)->GetRawFileData(), v1[game.asset]);
    EXPECT_EQ(again->LoadAssetSync("Assets/Login/Login.scene")->GetRawFileText(), "LoginScene");
    EXPECT_EQ(host->Hits("*"), 0);
    // The capture spans both starts, so two in total means one for each damaged file and none
    // after the restart.
    EXPECT_EQ(log.Count(LogKind::Warning, "is damaged"), 2);
    EXPECT_EQ(log.Count(LogKind::Warning, "shipped bundle " + game.bundleName + " is damaged"), 1);
}

TEST_F(AssetPackagesTest, ScenesLoadByTheNameTheirFileHolds) {
    int built = 0;
    // Registered under the text inside Login.scene, not under its asset path; loading has to read
    // the file to find the builder.
    engine->RegisterScene("LoginScene", [&](Engine&) { ++built; });
    auto package = Init();
    Download(*Update(*package));
    auto load = package->LoadSceneAsync("Assets/Login/Login.scene");
    ASSERT_TRUE(Await(load));
    EXPECT_EQ(load->status(), OperationStatus::Succeeded) << load->error();
    EXPECT_EQ(built, 1);
    EXPECT_EQ(engine->activeSceneName(), "LoginScene");
    // The file exists and loads, but its text is not the name of a registered scene, so the
    // operation fails and does not throw.
    auto missing = package->LoadSceneAsync("Assets/Pack/Dlls/dep.txt");  // names no scene
    ASSERT_TRUE(Await(missing));
    EXPECT_EQ(missing->status(), OperationStatus::Failed);
}

namespace {
// Records what the scheduler calls and succeeds by itself on its third update.
struct ScriptedOperation : AssetOperation {
    bool throwOnStart = false;
    bool aborted = false;
    int updates = 0;
    void OnStart() override {
        // Set before the throw, so the scheduler has to end an operation that already counts as
        // processing.
        SetProcessing();
        if (throwOnStart) throw std::runtime_error("start refused");
    }
    void OnUpdate() override {
        if (++updates == 3) Succeed();
    }
    void OnAbort() override { aborted = true; }
};
}  // namespace

TEST_F(AssetPackagesTest, TheSchedulerStepsEachFrameAndEndsFailuresAndAborts) {
    auto stepped = std::make_shared<ScriptedOperation>();
    OperationSystem::StartOperation(stepped);
    // Starting runs OnStart at once, before any frame.
    EXPECT_EQ(stepped->status(), OperationStatus::Processing);
    // One update per frame: with two frames the operation would still be processing.
    engine->RunFrames(3);
    EXPECT_EQ(stepped->status(), OperationStatus::Succeeded);
    EXPECT_EQ(stepped->progress(), 1.0f);

    auto refused = std::make_shared<ScriptedOperation>();
    refused->throwOnStart = true;
    OperationSystem::StartOperation(refused);
    // The exception does not reach the caller of StartOperation; its text becomes the operation's
    // error.
    EXPECT_EQ(refused->status(), OperationStatus::Failed);
    EXPECT_EQ(refused->error(), "start refused");

    auto aborted = std::make_shared<ScriptedOperation>();
    OperationSystem::StartOperation(aborted);
    aborted->Abort();
    EXPECT_TRUE(aborted->aborted);
    EXPECT_EQ(aborted->status(), OperationStatus::Failed);
    // One frame lets the scheduler drop what has ended, after which none of the three operations
    // may remain.
    engine->RunFrame();
    EXPECT_EQ(OperationSystem::RunningCount(), 0u);
}
