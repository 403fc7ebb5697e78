#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/testing/SecretWatch.h"

namespace {

// Run only by the test below, in a program of their own: each leaks a secret.
TEST(SecretWatchLeaks, DISABLED_OnTheConsole) {
    vorn::engine::Debug::Log("login token sim-access-token-7f3a9c accepted");
}

TEST(SecretWatchLeaks, DISABLED_InALogFile) {
    vorn::testing::AddSecret("made-up-secret-42");
    auto dir = std::filesystem::path(vorn::engine::Application::persistentDataPath()) / "Logs";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "secret-watch-leak.log") << "uploading with key made-up-secret-42\n";
}

// A folder the scan cannot open once ended its walk there, silently: a test passed that
// leaked into a file after it, and another program removing a folder mid-walk decided what was
// read. Here the folders are nested deeper than the file descriptors left to the program
// (a walk that held one per level ran out of them); the file at the bottom must still be read.
TEST(SecretWatchLeaks, DISABLED_InALogFileBelowFoldersTheWalkCannotAllHoldOpen) {
    vorn::testing::AddSecret("made-up-secret-43");
    auto dir = std::filesystem::path(vorn::engine::Application::persistentDataPath()) / "Logs" /
               "secret-watch-deep";
    for (int i = 0; i < 32; ++i) dir /= "d";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "secret-watch-leak.log") << "uploading with key made-up-secret-43\n";
    int freeFd = 0;  // a new descriptor takes the lowest free number
    while (::fcntl(freeFd, F_GETFD) != -1) ++freeFd;
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(freeFd + 16);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
}

// The program's own output and exit status when it runs one test.
std::pair<std::string, int> RunAlone(const std::string& test) {
    std::string command = "/proc/" + std::to_string(::getpid()) +
                          "/exe --gtest_also_run_disabled_tests --gtest_filter=" + test + " 2>&1";
    FILE* child = ::popen(command.c_str(), "r");
    if (!child) return {"cannot start", -1};
    std::string out;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, child)) out.append(buf, n);
    return {out, ::pclose(child)};
}

TEST(SecretWatchTest, ASecretInFreeTextFailsTheTest) {
    for (const char* test :
         {"SecretWatchLeaks.DISABLED_OnTheConsole", "SecretWatchLeaks.DISABLED_InALogFile",
          "SecretWatchLeaks.DISABLED_InALogFileBelowFoldersTheWalkCannotAllHoldOpen"}) {
        SCOPED_TRACE(test);
        auto [out, status] = RunAlone(test);
        EXPECT_NE(status, 0);
        EXPECT_NE(out.find("a secret of the fixtures"), std::string::npos) << out;
        EXPECT_NE(out.find("[  FAILED  ] " + std::string(test)), std::string::npos) << out;
    }
    // The report names where the secret showed, never the secret (a run keeps its console
    // output).
    auto out = RunAlone("SecretWatchLeaks.DISABLED_InALogFile").first;
    EXPECT_EQ(out.find("made-up-secret-42"), std::string::npos);
    EXPECT_NE(out.find("secret-watch-leak.log"), std::string::npos);
    const auto logs =
        std::filesystem::path(vorn::engine::Application::persistentDataPath()) / "Logs";
    std::filesystem::remove(logs / "secret-watch-leak.log");
    std::filesystem::remove_all(logs / "secret-watch-deep");
}

}  // namespace
