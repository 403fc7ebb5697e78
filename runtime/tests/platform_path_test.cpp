/*
 * Checks how file paths are built for each platform and how the OS helpers open links, report the
 * network, quit and restart. Application and VPlatformPath keep process-wide state, so the fixture
 * resets both around each test and points the data root at a temporary directory. A path test
 * picks a platform, calls InitPath where VPlatformPath needs it, and compares the resulting
 * strings and captured log messages. The restart test forks a child that executes this same
 * program again; a static initialiser recognises that run by an environment variable and ends it
 * before main.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/core/PlayerPreferences.h"
#include "runtime/platform/VPlatformPath.h"
#include "runtime/platform/VPlatformPathUtil.h"
#include "runtime/platform/VornPlatformOSUtil.h"

using namespace vorn;
using namespace vorn::runtime;
using engine::Application;
using engine::PlatformKind;

namespace {

// The kernel ends each argument in this file with a NUL byte, so counting NULs counts the
// arguments, program name included: a program started with one option gives 2.
int ArgumentCount() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return static_cast<int>(std::count(all.begin(), all.end(), '\0'));
}

// When this program is started again by RestartApp, it reports and ends before any test.
const bool g_restartProbe = [] {
    // This runs during static initialisation, so a restarted copy never reaches the test runner.
    // The variable survives the exec because the environment is inherited.
    if (const char* file = std::getenv("VORN_RESTART_PROBE")) {
        // The temporary stream is flushed and closed at the end of this statement. That matters
        // because _exit runs no destructors and would lose buffered text.
        std::ofstream(file) << "restarted " << ArgumentCount();
        _exit(0);
    }
    return false;
}();

struct PlatformTest : ::testing::Test {
    // The process id keeps parallel runs apart, and the test name keeps the tests of one run
    // apart. The name is available here because the fixture is constructed anew while its test is
    // current.
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("vorn_paths_" + std::to_string(::getpid()) + "_" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    engine::LogCapture log;
    void SetUp() override {
        Application::Reset();
        Application::SetDataRoot(root.string());
        // InitPath does nothing once it has run, so without this reset a test would keep the paths
        // of an earlier test's root.
        VPlatformPath::Reset();
        VPlatformPath::SetDebug(false);
    }
    void TearDown() override {
        VPlatformPath::Reset();
        Application::Reset();
        // Some tests never create the directory; remove_all accepts a missing path.
        std::filesystem::remove_all(root);
    }
};

TEST_F(PlatformTest, InitialisesOnceAndWarnsBefore) {
    // Before InitPath the getter returns an empty string and logs one warning instead of failing.
    EXPECT_EQ(VPlatformPath::DataPathRoot(), "");
    EXPECT_EQ(log.Count(engine::LogKind::Warning, "please use VPlatformPath. InitPath()"), 1);
    VPlatformPath::InitPath();
    std::string rootPath = VPlatformPath::DataPathRoot();
    EXPECT_EQ(rootPath, Application::persistentDataPath());  // Android
    EXPECT_EQ(VPlatformPath::DocumentFolderPath(), Application::persistentDataPath());
    EXPECT_EQ(VPlatformPath::CacheFolderPath(), Application::temporaryCacheFolder());
    EXPECT_EQ(VPlatformPath::ApplicationPlatform(), PlatformKind::Android);
    log.Clear();
    // The platform changes before the second InitPath so that a recomputed root would show up as a
    // different string. The root must stay the Android one, and with debug off the skipped call
    // must log nothing.
    Application::SetPlatform(PlatformKind::WindowsApp);
    VPlatformPath::InitPath();
    EXPECT_EQ(VPlatformPath::DataPathRoot(), rootPath);
    EXPECT_TRUE(log.Lines().empty());
    VPlatformPath::SetDebug(true);
    VPlatformPath::InitPath();
    EXPECT_EQ(log.Count(engine::LogKind::Log, "has InitPath VPlatformPath, pass init"), 1);
}

TEST_F(PlatformTest, DataRootPerPlatform) {
    // The data path and the Android row are read before the loop starts to switch platforms. The
    // editor root is the one relative path here, and it keeps a trailing slash.
    std::string data = Application::dataPath();
    struct Case {
        PlatformKind platform;
        std::string root;
    } cases[] = {
        {PlatformKind::Android, Application::persistentDataPath()},
        {PlatformKind::WindowsApp, data + "/StreamingAssets"},
        {PlatformKind::Ios, data + "/Raw"},
        {PlatformKind::MacApp, data + "/Resources/Data/StreamingAssets"},
        {PlatformKind::LinuxApp, data + "/StreamingAssets"},
        {PlatformKind::EditorOnWindows, "Assets/StreamingAssets/"},
    };
    for (auto& c : cases) {
        // Without a reset in each round, the root of the first row would stick for all later rows.
        VPlatformPath::Reset();
        Application::SetPlatform(c.platform);
        VPlatformPath::InitPath();
        EXPECT_EQ(VPlatformPath::DataPathRoot(), c.root) << static_cast<int>(c.platform);
    }
}

TEST_F(PlatformTest, FileNamesAreJoinedOrRefused) {
    VPlatformPath::InitPath();
    std::string doc = VPlatformPath::DocumentFolderPath();
    // An empty path marks a name that must be refused. Backslashes are turned into slashes, and
    // backslash forms are refused like slash forms. Two dots count only as a whole segment:
    // "v1..2.txt" is accepted, "a/../../secret" is not.
    struct Case {
        std::string name, path, warning;
    } cases[] = {
        {"sub/a.txt", doc + "/sub/a.txt", ""},
        {"sub\\b.txt", doc + "/sub/b.txt", ""},
        {"v1..2.txt", doc + "/v1..2.txt", ""},
        {"/etc/passwd", "", "fileName start with /"},
        {"\\etc\\passwd", "", "fileName start with /"},
        {"", "", "fileName is empty!"},
        {"../secret", "", "fileName contains .."},
        {"a/../../secret", "", "fileName contains .."},
        {"a\\..\\secret", "", "fileName contains .."},
    };
    for (auto& c : cases) {
        log.Clear();
        EXPECT_EQ(VPlatformPath::DocumentFolderFile(c.name), c.path) << c.name;
        // Acceptance must agree across the three folders, so for these two only emptiness is
        // compared.
        EXPECT_EQ(VPlatformPath::CacheFolderFile(c.name).empty(), c.path.empty()) << c.name;
        EXPECT_EQ(VPlatformPath::DataPathRootFile(c.name).empty(), c.path.empty()) << c.name;
        if (!c.warning.empty()) {
            // The three calls above each log the warning once, which gives 3.
            EXPECT_EQ(log.Count(engine::LogKind::Warning, c.warning), 3) << c.name;
        }
    }
    log.Clear();
    for (const char* bad : {"/abs", "../up"}) {
        EXPECT_EQ(VPlatformPathUtil::GetDocumentFilePath(bad), "");
        EXPECT_EQ(VPlatformPathUtil::GetTemporaryCacheFilePath(bad), "");
        EXPECT_EQ(VPlatformPathUtil::GetStreamingAssetsFilePath(bad), "");
        EXPECT_EQ(VPlatformPathUtil::GetApplicationFilePath(bad), "");
    }
    // Two bad names through four functions, one warning each, make 8.
    EXPECT_EQ(log.Count(engine::LogKind::Warning), 8);
}

TEST_F(PlatformTest, DataRootFileIsCreatedAndLoggingFollowsTheSwitch) {
    VPlatformPath::InitPath();
    VPlatformPath::SetDebug(true);
    std::string path = VPlatformPath::DataPathRootFile("new/empty.bin");
    // The "new" folder did not exist, so the call has to create the parent directory as well as
    // the empty file.
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_EQ(log.Count(engine::LogKind::Log, path), 1);
    VPlatformPath::DocumentFolderFile("d.txt");
    // The expected text stops at the thread id label, because the id itself varies between runs.
    EXPECT_EQ(log.Count(engine::LogKind::Log, "VPlatformPath DocumentFolderFile " +
                                                  VPlatformPath::DocumentFolderPath() +
                                                  "/d.txt RunThreadID: "),
              1);
    VPlatformPath::CacheFolderFile("c.txt");
    EXPECT_EQ(log.Count(engine::LogKind::Log, "VPlatformPath CacheFolderFile " +
                                                  VPlatformPath::CacheFolderPath() + "/c.txt"),
              1);
    // The stream closes at the end of the statement, so the 4 bytes are on disk before the next
    // call. Creating the file again would bring the size back to 0.
    std::ofstream(path) << "kept";
    VPlatformPath::DataPathRootFile("new/empty.bin");
    EXPECT_EQ(std::filesystem::file_size(path), 4u);  // an existing file is left alone
}

// VPlatformPathUtil needs no InitPath and follows a platform change at once, whereas VPlatformPath
// keeps what it computed first.
TEST_F(PlatformTest, UtilPathsPerPlatform) {
    EXPECT_EQ(VPlatformPathUtil::GetDocumentFilePath("x/y.txt"),
              Application::persistentDataPath() + "/x/y.txt");
    EXPECT_EQ(VPlatformPathUtil::GetTemporaryCacheFolderPath(),
              Application::temporaryCacheFolder());
    EXPECT_EQ(VPlatformPathUtil::GetStreamingAssetsFilePath("a.bundle"),
              Application::streamingAssetsPath() + "/a.bundle");
    EXPECT_EQ(VPlatformPathUtil::GetApplicationPath(), Application::temporaryCacheFolder());
    Application::SetPlatform(PlatformKind::WindowsApp);
    EXPECT_EQ(VPlatformPathUtil::GetApplicationPath(), Application::dataPath() + "/../");
    Application::SetPlatform(PlatformKind::MacApp);
    // The application path already ends in a slash, so the file name is appended without another
    // one.
    EXPECT_EQ(VPlatformPathUtil::GetApplicationFilePath("f"), Application::dataPath() + "/../../f");
    Application::SetPlatform(PlatformKind::EditorOnWindows);
    std::string doc = VPlatformPathUtil::GetDocumentFilePath("deep/file.txt");
    EXPECT_NE(doc.find("/_doc_/deep/file.txt"), std::string::npos);
    // In the editor, asking for a document file also creates its parent folder.
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(doc).parent_path()));
    EXPECT_NE(VPlatformPathUtil::GetTemporaryCacheFilePath("c").find("/_cachePath_/c"),
              std::string::npos);
}

TEST_F(PlatformTest, StoreLinkNetworkAndQuit) {
    VornPlatformOSUtil::OpenMarketApp("com.qdzvorn.game");
    VornPlatformOSUtil::OpenMarketApp("x&y=1 2/é");
    auto urls = Application::openedUrls();
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0], "market://details?id=com.qdzvorn.game");
    // Reserved characters are percent-encoded byte by byte, so the two UTF-8 bytes of é become
    // %C3%A9. A raw & would end the id parameter and begin another.
    EXPECT_EQ(urls[1], "market://details?id=x%26y%3D1%202%2F%C3%A9");
    struct Case {
        engine::NetworkReachability r;
        const char* type;
        bool usable;
    } cases[] = {{engine::NetworkReachability::ReachableViaLocalAreaNetwork, "wifi", true},
                 {engine::NetworkReachability::ReachableViaCarrierDataNetwork, "wan", true},
                 {engine::NetworkReachability::NotReachable, "NotReachable", false}};
    for (auto& c : cases) {
        Application::SetInternetReachability(c.r);
        EXPECT_EQ(VornPlatformOSUtil::GetNetworkType(), c.type);
        EXPECT_EQ(VornPlatformOSUtil::IsNetworkCanUse(), c.usable);
    }
    EXPECT_EQ(VornPlatformOSUtil::GetIOS_IDFA(), "");
    EXPECT_EQ(VornPlatformOSUtil::GetIOS_IDFV(), "");
    // QuitGame takes no engine argument, so an engine has to exist before the call for the request
    // to be seen on it.
    engine::Engine e(std::make_shared<engine::ManualClock>());
    VornPlatformOSUtil::QuitGame();
    EXPECT_TRUE(e.quitRequested());
}

TEST_F(PlatformTest, RestartReExecutesThisProgramWithItsArguments) {
    // The probe opens its file with a plain ofstream, which does not create missing directories.
    std::filesystem::create_directories(root);
    std::string probe = (root / "probe.txt").string();
    engine::PlayerPreferences::OpenInMemory();
    // A successful exec replaces the calling process, so the restart happens in a child and the
    // test runner survives to check it.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Set in the child only; the parent's environment stays as it was.
        setenv("VORN_RESTART_PROBE", probe.c_str(), 1);
        VornPlatformOSUtil::RestartApp();
        // Leaving here keeps the child from carrying on as a second test runner, and status 3
        // stands apart from the probe's 0.
        _exit(3);  // only when the exec failed
    }
    int status = 0;
    // Waiting first guarantees that the probe file is complete when it is read below.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(probe);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The child inherited this process's arguments, so equal counts show that the restart passed
    // them on. With one option on the command line, both sides read "restarted 2".
    EXPECT_EQ(text, "restarted " + std::to_string(ArgumentCount()));
}

}  // namespace
