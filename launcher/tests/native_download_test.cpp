/*
 * Runs package downloads through the Android downloader against a simulated Java side and a local
 * host. The package manager prepares an operation per package, the operation writes a list file
 * and hands the task to the Java service, and the service reports back through "|" separated
 * messages to a listener object in the engine. The listener has to be started by an engine frame
 * before a download begins, or the operation fails. Some tests let the simulated service do the
 * transfers; others call the listener directly to pin down how it reads each message and when a
 * report counts.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetPackages.h"
#include "engine/java/sim/SimulatedJavaSide.h"
#include "launcher/content/PackageManager.h"
#include "launcher/download/AndroidNativeDownloader.h"
#include "launcher/download/AndroidNativeListenner.h"
#include "launcher/download/AndroidNativeResourceDownloaderOperation.h"
#include "launcher/tests/ContentFixture.h"

namespace vorn::launcher {
namespace {

using engine::LogKind;
using engine::assets::AssetPackages;
using engine::assets::OperationStatus;
namespace fs = std::filesystem;

struct NativeDownloadTest : testing::ContentFixture {
    engine::java::SimulatedJavaSide java;
    std::unique_ptr<PackageManager> manager;

    void SetUp() override {
        ContentFixture::SetUp();
        // The Java side and its short retry delay are in place before the manager is built, so the
        // calls the manager causes are recorded and retries do not slow the tests.
        java = engine::java::SimulatedJavaSide::Install();
        java.download->SetRetryDelayMs(10);
        manager = std::make_unique<PackageManager>(nullptr);
    }
    void TearDown() override {
        manager.reset();
        java.download->Shutdown();  // its transfers end before the engine does
        // Tests install callbacks that capture their local vectors by reference; one left behind
        // would write to a dead vector.
        AndroidNativeListenner::SetErrorCallback(nullptr);
        ContentFixture::TearDown();
    }
    template <class T>
    T Await(const engine::Task<T>& task, double step = 0.1) {
        // Pump runs until the task is done; value() is read after that. A task that never ends is
        // recorded as a failure here, but the value is still read.
        EXPECT_TRUE(Pump([&] { return task->isDone(); }, step));
        return task->value();
    }
    // The package's downloader after the update check; the native one on Android.
    std::shared_ptr<AndroidNativeResourceDownloaderOperation> Prepared(const std::string& name) {
        // The order matters: the packages must be initialized before their updates can be checked,
        // and the downloader is fetched after that check.
        Await(manager->InitializePackages(std::vector<PackageConfig>{Config(name)},
                                          PackageType::Normal));
        Await(manager->CheckUpdates(PackageType::Normal));
        auto downloader = manager->GetPackages(PackageType::Normal)[0]->downloader();
        EXPECT_NE(downloader, nullptr);
        // The cast gives null when the package got another kind of downloader, which the test off
        // Android relies on.
        return std::dynamic_pointer_cast<AndroidNativeResourceDownloaderOperation>(downloader);
    }
    void StartService() {
        AndroidNativeDownloader::StartDownloadService();
        engine->RunFrame();  // the listener is live once the engine started it
        ASSERT_NE(AndroidNativeListenner::Instance(), nullptr);
    }
    std::vector<std::string> Methods() { return java.download->calls().Methods(); }
};

TEST_F(NativeDownloadTest, TheJavaServiceFetchesEveryFileIntoTheCacheAndTheUpdateEnds) {
    auto op = Prepared("dlls");
    ASSERT_EQ(op->TotalDownloadCount(), 3);
    StartService();
    EXPECT_TRUE(Await(manager->DownloadPackages(PackageType::Normal, nullptr)));
    EXPECT_EQ(op->status(), OperationStatus::Succeeded);
    EXPECT_EQ(op->CurrentDownloadBytes(), op->TotalDownloadBytes());
    // The whole call list is compared, so the three files must go out in a single task, and the
    // service must be stopped once, after it.
    EXPECT_EQ(Methods(), (std::vector<std::string>{"startDownloadService", "sendDownloadTask",
                                                   "stopDownloadService"}));
    auto start = java.download->calls().Last("startDownloadService");
    EXPECT_EQ(start->args[1].AsString(), engine::Application::persistentDataPath());
    EXPECT_FALSE(start->args[0].isNull());  // the activity first
    // The listener goes away over later frames rather than within the stop call, hence the
    // pumping.
    EXPECT_TRUE(Pump([] { return AndroidNativeListenner::Instance() == nullptr; }));
    auto package = AssetPackages::GetPackage("dlls");
    // Reading an asset back through the package shows that the files are usable from the cache,
    // not merely counted.
    EXPECT_EQ(package->LoadAssetSync("Assets/Pack/Dlls/Meta.bytes")->GetRawFileData(),
              contents["dlls"]["Assets/Pack/Dlls/Meta.bytes"]);
    EXPECT_EQ(package->cacheFileSystem()->RecordCount(), 3u);
}

TEST_F(NativeDownloadTest, TheListFileHoldsOneLinePerFileInListOrder) {
    auto op = Prepared("login");
    StartService();
    // Beginning the download writes the list file that is read back below.
    op->BeginDownload();
    std::string expected;
    for (const auto& info : op->downloadList()) {
        const auto& b = info.bundle;
        // Main and fallback address are the same here because both point at the one test host; the
        // file hash also fills two fields.
        const std::string base = host->baseUrl() + "/login/" + b.StoredName();
        expected += "file|" + b.bundleName + "|" + b.fileCrc + "|" + std::to_string(b.fileSize) +
                    "|" + b.fileExtension + "|" + base + "|" + base + "|" + b.fileHash + "|" +
                    b.fileHash + "\n";
    }
    std::ifstream in(AndroidNativeResourceDownloaderOperation::DownloadListPath("login"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expected);
    // Both sides above are built from the same bundle fields, so this literal pins the real start
    // of the first line: 5 characters of "file|" and 30 of the bundle name.
    EXPECT_EQ(expected.substr(0, 35), "file|assets_login_bytes_login.runti");

    // Without a remote service both URLs are empty; a field with "|" or a line end is refused.
    engine::assets::BundleInfo bare{op->downloadList()[0].bundle, nullptr};
    auto line = AndroidNativeResourceDownloaderOperation::FormatLine(bare);
    ASSERT_TRUE(line);
    EXPECT_NE(line->find("||"), std::string::npos);
    // A "|" would shift the fields after it and a line end would start a second entry, so no line
    // is produced for either address.
    for (const char* bad : {"http://a|b", "http://a\r\nX: y"}) {
        auto cfg = manager->GetPackages(PackageType::Normal)[0];
        // The address is read when a line is formatted, so the change affects a list that was made
        // earlier.
        cfg->SetMainUrl(bad);
        EXPECT_FALSE(AndroidNativeResourceDownloaderOperation::FormatLine(op->downloadList()[0]))
            << bad;
    }
}

// The listener's messages, each a text of "|" fields.
TEST_F(NativeDownloadTest, TheListenerReadsItsMessagesAsThePartSays) {
    auto op = Prepared("dlls");
    StartService();
    auto listener = AndroidNativeListenner::Instance();
    listener->AddDownloadOperation("dlls", op);
    const int64_t total = op->TotalDownloadBytes();
    struct Progress {
        const char* message;
        int64_t bytes;  // -1: ignored
    };
    // Fields after the third are ignored, while a missing or non-numeric field or an unknown
    // package drops the whole message. Accepted values are held between 0 and the operation's own
    // total: -5 gives 0, and 99999999 gives that total although the message claims 1.
    const Progress progress[] = {
        {"dlls|1000|2000", 1000}, {"dlls|1500|2000|extra", 1500},
        {"dlls|10|x", -1},        {"dlls|x|10", -1},
        {"dlls|10", -1},          {"other|10|20", -1},
        {"dlls|-5|20", 0},        {"dlls|99999999|1", total},
    };
    // Holds the last accepted value, so an ignored message must leave it standing: after 1500, the
    // four ignored rows still expect 1500.
    int64_t last = 0;
    for (auto& p : progress) {
        listener->OnDownloadProgress(p.message);
        if (p.bytes >= 0) last = p.bytes;
        EXPECT_EQ(op->CurrentDownloadBytes(), last) << p.message;
    }
    // Progress has reached the full byte count, yet the operation is not finished; file reports
    // decide that.
    EXPECT_EQ(op->status(), OperationStatus::Processing);

    std::vector<std::string> errors;
    AndroidNativeListenner::SetErrorCallback(
        [&](const std::string& p, const std::string& b, const std::string& t,
            const std::string& m) { errors.push_back(p + "," + b + "," + t + "," + m); });
    listener->OnDownloadError("dlls|a|net|down");
    // With three fields instead of four the message is dropped, as is the next one, whose package
    // is not registered. A valid error reaches the callback but does not fail the operation, since
    // the Java side may still retry.
    listener->OnDownloadError("dlls|a|net");
    listener->OnDownloadError("other|a|net|down");
    EXPECT_EQ(errors, (std::vector<std::string>{"dlls,a,net,down"}));
    EXPECT_EQ(op->status(), OperationStatus::Processing);

    // An empty list succeeds as soon as it is registered.
    auto empty = std::make_shared<AndroidNativeResourceDownloaderOperation>(
        "empty", std::vector<engine::assets::BundleInfo>{}, 10, 30, 60);
    listener->AddDownloadOperation("empty", empty);
    EXPECT_EQ(empty->status(), OperationStatus::Succeeded);
}

// A report counts only for a listed file that is whole on the disk, and only once; a file
// that does not match the manifest is deleted and asked for again.
TEST_F(NativeDownloadTest, ReportsCountOnlyForListedFilesThatMatchTheManifest) {
    auto op = Prepared("dlls");
    StartService();
    auto listener = AndroidNativeListenner::Instance();
    listener->AddDownloadOperation("dlls", op);
    auto cache = AssetPackages::GetPackage("dlls")->cacheFileSystem();
    const auto& list = op->downloadList();
    // Leaves a data file and its info file as a finished transfer would. The info always carries
    // the manifest's checksum and size, even for damaged bytes, so damage can be found only by
    // checking the data itself.
    auto place = [&](size_t i, const std::string& bytes) {
        const auto& b = list[i].bundle;
        fs::create_directories(cache->GetBundleFolder(b.CacheId()));
        std::ofstream(cache->GetDataFilePath(b), std::ios::binary) << bytes;
        std::ofstream(cache->GetInfoFilePath(b))
            << engine::assets::CacheFileSystem::InfoText(b.fileCrc, b.fileSize);
    };
    auto original = [&](size_t i) { return contents["dlls"][list[i].bundle.asset]; };
    place(0, original(0));
    listener->OnFileDownloaded("dlls|" + list[0].bundle.bundleName + "|ignored|fields");
    // The same file again must not count twice. If it did, these two reports and the later one for
    // the second file would make three and end the operation too early.
    listener->OnFileDownloaded("dlls|" + list[0].bundle.bundleName);
    listener->OnFileDownloaded("dlls|not-in-the-list");
    listener->OnFileDownloaded("dlls|../../escape");
    EXPECT_TRUE(cache->IsRecorded(list[0].bundle.CacheId()));

    std::string damaged = original(1);
    // Flipping one bit keeps the length unchanged, so a comparison of sizes alone would let this
    // file pass.
    damaged[10] ^= 1;
    place(1, damaged);
    listener->OnFileDownloaded("dlls|" + list[1].bundle.bundleName);
    EXPECT_FALSE(cache->IsRecorded(list[1].bundle.CacheId()));
    EXPECT_FALSE(fs::exists(cache->GetDataFilePath(list[1].bundle)));
    // The refused file is asked for again by package name and bundle name, in the second and third
    // argument.
    auto retry = java.download->calls().Last("retryDownload");
    ASSERT_TRUE(retry);
    EXPECT_EQ(retry->args[1].AsString(), "dlls");
    EXPECT_EQ(retry->args[2].AsString(), list[1].bundle.bundleName);
    EXPECT_NE(op->status(), OperationStatus::Succeeded);

    place(1, original(1));
    listener->OnFileDownloaded("dlls|" + list[1].bundle.bundleName);
    EXPECT_NE(op->status(), OperationStatus::Succeeded);  // two of three
    place(2, original(2));
    listener->OnFileDownloaded("dlls|" + list[2].bundle.bundleName);
    EXPECT_EQ(op->status(), OperationStatus::Succeeded);
    EXPECT_EQ(op->CurrentDownloadBytes(), op->TotalDownloadBytes());
}

TEST_F(NativeDownloadTest, AFileTheHostRefusesIsRetriedByTheJavaSideAndEachFailureReported) {
    auto op = Prepared("login");
    const auto runtime = FilePath("login", "Assets/Login/Bytes/Login.Runtime.dll.bytes");
    host->FailTimes(runtime, 4, 503);  // main and fallback, twice
    std::vector<std::string> errors;
    AndroidNativeListenner::SetErrorCallback(
        [&](const std::string&, const std::string& b, const std::string&, const std::string& m) {
            errors.push_back(b + ": " + m);
        });
    StartService();
    EXPECT_TRUE(Await(manager->DownloadPackages(PackageType::Normal, nullptr)));
    // One report covers a failed main and fallback pair, so 4 refused requests give 2 reports. The
    // fifth request succeeds, which makes 5 hits.
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(host->Hits(runtime), 5);
    EXPECT_EQ(op->status(), OperationStatus::Succeeded);
}

TEST_F(NativeDownloadTest, AStartWithoutALiveListenerFailsAndTheDownloadLoopTriesAgain) {
    auto op = Prepared("login");
    // StartService is not used here, because its frame would bring the listener to life.
    AndroidNativeDownloader::StartDownloadService();  // made, not yet started by the engine
    op->BeginDownload();
    EXPECT_EQ(op->status(), OperationStatus::Failed);
    EXPECT_NE(op->error().find("no live AndroidNativeListenner"), std::string::npos);
    // The listener is checked before anything is sent, so the Java side never hears of this
    // attempt.
    EXPECT_EQ(java.download->calls().Count("sendDownloadTask"), 0);
    // Awaiting the download runs frames, which start the listener, so a later attempt can go
    // through.
    EXPECT_TRUE(Await(manager->DownloadPackages(PackageType::Normal, nullptr)));
}

TEST_F(NativeDownloadTest, ResumingAfterAPauseAsksForProgressOnce) {
    StartService();
    // Drops the calls made while starting, so the counts below belong to the pause and resume
    // alone.
    java.download->calls().Clear();
    engine->SetPaused(true);
    EXPECT_EQ(java.download->calls().Count("requestSyncProgress"), 0);
    engine->SetPaused(false);
    EXPECT_EQ(java.download->calls().Count("requestSyncProgress"), 1);
}

TEST_F(NativeDownloadTest, OffAndroidEveryCallDoesNothing) {
    AndroidNativeDownloader::ResetForTests();
    engine::Application::SetPlatform(engine::PlatformKind::LinuxApp);
    // SetUp built its manager under the Android setting, so a new one is built after the platform
    // changes.
    manager = std::make_unique<PackageManager>(nullptr);
    AndroidNativeDownloader::StartDownloadService();
    AndroidNativeDownloader::SendDownloadTask("dlls");
    AndroidNativeDownloader::RetryDownload("dlls", "x");
    AndroidNativeDownloader::StopDownloadService();
    engine->RunFrame();
    EXPECT_EQ(AndroidNativeListenner::Instance(), nullptr);
    EXPECT_EQ(engine->Find(AndroidNativeListenner::TAG), nullptr);
    EXPECT_TRUE(java.download->calls().All().empty());
    // The asset system's own downloader stays.
    auto op = Prepared("login");
    // Prepared has already checked that a downloader exists, so null here means that it is not the
    // native one.
    EXPECT_EQ(op, nullptr);
}

TEST_F(NativeDownloadTest, ACallTheJavaSideRefusesReachesTheCaller) {
    java.download->Refuse("stopDownloadService", "java.lang.IllegalStateException", "gone");
    // Called directly, the refusal comes out as an exception; the download further down has to
    // survive the same refusal and still end with success.
    EXPECT_THROW(AndroidNativeDownloader::StopDownloadService(), engine::java::JavaException);
    Prepared("login");
    StartService();
    // The package manager's stop hook catches and logs it.
    EXPECT_TRUE(Await(manager->DownloadPackages(PackageType::Normal, nullptr)));
    EXPECT_EQ(log->Count(LogKind::Error, "调用Android原生下载器停止服务失败: "), 1);
}

}  // namespace
}  // namespace vorn::launcher
