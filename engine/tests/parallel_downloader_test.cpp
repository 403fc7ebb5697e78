/*
 * Runs ParallelDownloader against a local ContentHost that serves a temporary folder and can be
 * told to corrupt, cut, fail, stall or redirect a path. A test builds a DownloadRequest, hooks it
 * to Outcomes, moves it into Add and blocks until the outcome arrives from the downloader's
 * thread. Faults are set on the host before the request is added, so that the first attempt meets
 * them. The last test turns the pair round and uses the downloader to check which paths the host
 * answers.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/assets/FileDigest.h"
#include "engine/assets/ParallelDownloader.h"
#include "engine/core/ThreadSafety.h"
#include "tools/contenthost/ContentHost.h"

using namespace vorn;
using namespace vorn::engine;
using namespace vorn::engine::assets;
namespace fs = std::filesystem;

namespace {

// Outcomes by name, filled on the downloader's thread.
struct Outcomes {
    // Guards both maps: the callbacks write them on the downloader's thread while the test's
    // thread reads them.
    Mutex mutex;
    CondVar changed;
    std::map<std::string, DownloadOutcome> done GUARDED_BY(mutex);
    std::map<std::string, std::vector<std::string>> attempts GUARDED_BY(mutex);

    // Must run before the request is moved into Add. The callbacks keep a pointer to this object,
    // so it has to outlive them. A name should be used once per Outcomes, because a second Wait on
    // it would return the earlier result at once.
    void AttachComponent(DownloadRequest& r, const std::string& name) {
        r.onFinished = [this, name](DownloadOutcome o) {
            MutexLock lock(mutex);
            done[name] = std::move(o);
            // One condition variable serves both maps and all names, so everyone is woken and
            // checks their own entry.
            changed.NotifyAll();
        };
        r.onAttemptFailed = [this, name](const std::string& error, int) {
            MutexLock lock(mutex);
            // Errors are kept in the order they came, so index 0 is the first failed attempt.
            attempts[name].push_back(error);
            changed.NotifyAll();
        };
    }
    DownloadOutcome Wait(const std::string& name) {
        MutexLock lock(mutex);
        // The limit turns a lost callback into a failed test instead of a hang.
        bool got = changed.WaitFor(mutex, std::chrono::seconds(20), [&] {
            // The thread-safety analysis looks at a lambda on its own and can't see the lock taken
            // outside it.
            mutex.AssertHeld();
            return done.count(name) > 0;
        });
        // A time-out comes back as an ordinary failed outcome, so the caller's message prints
        // "never finished".
        return got ? done[name] : DownloadOutcome{false, "never finished", {}, 0, {}};
    }
    // Waits for at least n failures. A name with none yet gets an empty list here and counts as
    // zero.
    bool WaitAttempts(const std::string& name, size_t n) {
        MutexLock lock(mutex);
        return changed.WaitFor(mutex, std::chrono::seconds(20), [&] {
            mutex.AssertHeld();
            return attempts[name].size() >= n;
        });
    }
    // Returns a copy, so the caller can read it without the lock while more failures arrive.
    std::vector<std::string> Attempts(const std::string& name) {
        MutexLock lock(mutex);
        return attempts[name];
    }
};

struct DownloaderTest : ::testing::Test {
    // The process id and test name keep tests that run side by side out of each other's files. The
    // two paths below are built from this one, so it has to be declared first.
    fs::path dir = fs::temp_directory_path() /
                   ("vorn-dl-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path served = dir / "served";
    fs::path out = dir / "out";
    std::unique_ptr<tools::ContentHost> host;

    void SetUp() override {
        // Clears what an interrupted run with the same process id may have left.
        fs::remove_all(dir);
        fs::create_directories(served);
        fs::create_directories(out);
        host = std::make_unique<tools::ContentHost>(served.string());
        ASSERT_TRUE(host->Start());
    }
    void TearDown() override {
        // The host goes before the folder it serves from.
        host.reset();
        fs::remove_all(dir);
    }
    // Writes a repeatable pattern and returns the same bytes for comparison. The size is mixed in
    // so that files differ from their first byte: sizes 1000 and 71000 start with 232 and 88.
    std::string Serve(const std::string& name, size_t size) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + size) & 0xFF);
        std::ofstream(served / name, std::ios::binary) << bytes;
        return bytes;
    }
    // Size and hash come from the bytes in memory, not from the host, so a spoiled answer can't
    // match them. Requests built without this helper have no destination, and their bytes are read
    // from the outcome's body.
    DownloadRequest FileRequest(const std::string& name, const std::string& bytes) {
        auto digest = FileDigest::Of(bytes);
        DownloadRequest r;
        r.urls = {host->baseUrl() + "/" + name};
        r.destination = (out / name).string();
        r.expectedSize = digest.size;
        r.expectedSha256 = digest.sha256;
        return r;
    }
    // A missing file reads as an empty string.
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Nothing but finished files in the output folder (no temporary names left).
    std::vector<std::string> OutputNames() {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename().string());
        // Directory order is unspecified; sorting makes the list comparable with the keys of a
        // std::map.
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

TEST_F(DownloaderTest, FetchesManyFilesAtOnceAndPlacesEachWhole) {
    // Fewer slots than the eight files, so some have to wait their turn.
    ParallelDownloader downloader({.maxConcurrent = 3});
    Outcomes outcomes;
    std::map<std::string, std::string> files;
    for (int i = 0; i < 8; ++i) {
        std::string name = "f" + std::to_string(i) + ".bin";
        // Sizes run from 1000 to 491000 bytes, so the transfers take different amounts of work.
        files[name] = Serve(name, 1000 + i * 70000);
        auto r = FileRequest(name, files[name]);
        outcomes.AttachComponent(r, name);
        downloader.Add(std::move(r));
    }
    for (auto& [name, bytes] : files) {
        auto o = outcomes.Wait(name);
        EXPECT_TRUE(o.ok) << name << ": " << o.error;
        EXPECT_EQ(Read(out / name), bytes);
    }
    std::vector<std::string> expected;
    for (auto& [name, _] : files) expected.push_back(name);
    EXPECT_EQ(OutputNames(), expected);
    EXPECT_EQ(downloader.bytesInFlight(), 0);
}

// Each fault spoils the first attempt(s); the retries fetch the right bytes and nothing bad
// is ever placed under the final name.
TEST_F(DownloaderTest, FaultyAnswersAreRefusedAndFetchedAgain) {
    // A fault to set on the host, how many attempts it spoils, and a text the first error must
    // contain.
    struct Case {
        const char* name;
        const char* file;
        std::function<void(tools::ContentHost&, const std::string& path)> fault;
        int failedAttempts;
        const char* errorFragment;
    };
    const Case cases[] = {
        {"corrupt", "corrupt.bin", [](auto& h, auto& p) { h.Corrupt(p); }, 1, "hash"},
        {"truncated", "truncated.bin", [](auto& h, auto& p) { h.Truncate(p, 100); }, 1,
         "size 100 instead of"},
        {"fails twice", "twice.bin", [](auto& h, auto& p) { h.FailTimes(p, 2, 503); }, 2,
         "HTTP 503"},
        {"missing", "missing.bin", [](auto& h, auto& p) { h.FailTimes(p, 1, 404); }, 1, "HTTP 404"},
    };
    ParallelDownloader downloader({});
    Outcomes outcomes;
    for (auto& c : cases) {
        const std::string name = c.file;
        auto bytes = Serve(name, 5000);
        c.fault(*host, "/" + name);
        auto r = FileRequest(name, bytes);
        // More retries than any case here needs, so the counts below also show that fetching stops
        // at the first good answer.
        r.retries = 3;
        outcomes.AttachComponent(r, name);
        downloader.Add(std::move(r));
        auto o = outcomes.Wait(name);
        EXPECT_TRUE(o.ok) << c.name << ": " << o.error;
        EXPECT_EQ(Read(out / name), bytes) << c.name;
        auto failed = outcomes.Attempts(name);
        // Fatal on a mismatch, because the next line reads the first element.
        ASSERT_EQ(failed.size(), static_cast<size_t>(c.failedAttempts)) << c.name;
        EXPECT_NE(failed[0].find(c.errorFragment), std::string::npos) << failed[0];
        // One hit for each failure and one for the success: "twice.bin" is asked for 2 + 1 = 3
        // times.
        EXPECT_EQ(host->Hits("/" + name), c.failedAttempts + 1) << c.name;
    }
}

TEST_F(DownloaderTest, AFileThatStaysBadFailsAfterItsRetriesAndLeavesNothing) {
    ParallelDownloader downloader({});
    Outcomes outcomes;
    auto bytes = Serve("bad.bin", 3000);
    // With -1 the fault never wears off, unlike the single corruption above.
    host->Corrupt("/bad.bin", -1);
    auto r = FileRequest("bad.bin", bytes);
    r.retries = 2;
    outcomes.AttachComponent(r, "bad");
    downloader.Add(std::move(r));
    auto o = outcomes.Wait("bad");
    EXPECT_FALSE(o.ok);
    EXPECT_NE(o.error.find("hash"), std::string::npos);
    // The first attempt and two retries make three.
    EXPECT_EQ(host->Hits("/bad.bin"), 3);
    EXPECT_TRUE(OutputNames().empty());
}

TEST_F(DownloaderTest, ThePrimaryDownUsesTheFallbackAndOnlyHttpIsFollowed) {
    ParallelDownloader downloader({});
    Outcomes outcomes;
    auto bytes = Serve("a.bin", 2000);

    auto viaFallback = FileRequest("a.bin", bytes);
    // Nothing is expected to listen on port 1, so the first address should fail and the good one
    // must be reached within a single retry.
    viaFallback.urls = {"http://127.0.0.1:1/a.bin", host->baseUrl() + "/a.bin"};
    viaFallback.retries = 1;
    outcomes.AttachComponent(viaFallback, "fallback");
    downloader.Add(std::move(viaFallback));
    EXPECT_TRUE(outcomes.Wait("fallback").ok);

    // Other schemes are refused before anything is sent, and so is a redirect to one.
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/a.bin", "a.bin"}) {
        // No size or hash is given, so a mismatch can't be what makes these fail. The last address
        // has no scheme at all.
        DownloadRequest r;
        r.urls = {url};
        outcomes.AttachComponent(r, url);
        downloader.Add(std::move(r));
        auto o = outcomes.Wait(url);
        EXPECT_FALSE(o.ok) << url;
    }
    // The target is a file that normally exists, so following the redirect would give a success
    // and be noticed.
    host->Redirect("/moved.bin", "file:///etc/passwd");
    DownloadRequest toFile;
    toFile.urls = {host->baseUrl() + "/moved.bin"};
    outcomes.AttachComponent(toFile, "redirect-file");
    downloader.Add(std::move(toFile));
    EXPECT_FALSE(outcomes.Wait("redirect-file").ok);

    // The counterpart: a redirect to an http address is followed, so the refusal above is about
    // the scheme and not about redirects.
    host->Redirect("/elsewhere.bin", host->baseUrl() + "/a.bin");
    DownloadRequest toHttp;
    toHttp.urls = {host->baseUrl() + "/elsewhere.bin"};
    outcomes.AttachComponent(toHttp, "redirect-http");
    downloader.Add(std::move(toHttp));
    auto o = outcomes.Wait("redirect-http");
    EXPECT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.body, bytes);
}

TEST_F(DownloaderTest, StallsAndSilenceAreDetectedOnTheGivenClock) {
    // Time moves only when the test calls Advance, so no real seconds are spent waiting for the
    // limits.
    auto clock = std::make_shared<ManualClock>();
    ParallelDownloader downloader({.maxConcurrent = 4,
                                   .clock = clock,
                                   .stallWindowSeconds = 10,
                                   .stallMinBytesPerSecond = 1024});
    Outcomes outcomes;
    auto bytes = Serve("slow.bin", 40000);
    host->Stall("/slow.bin", 5000, 1);  // the first attempt stops after 5000 bytes
    auto r = FileRequest("slow.bin", bytes);
    r.retries = 1;
    // Far beyond the time advanced here, so only the stall rule can end the first attempt.
    r.timeoutSeconds = 1000;
    outcomes.AttachComponent(r, "slow");
    downloader.Add(std::move(r));
    ASSERT_TRUE(host->WaitForHits("/slow.bin", 1));
    // 5000 bytes in 10 s is below 1024 bytes per second.
    ASSERT_TRUE(host->WaitForStalled(1));
    // Advancing must come after the host reports the stall; otherwise the jump could fall before
    // the transfer began. Now 5000 bytes in 10.5 s is about 476 per second.
    clock->Advance(10.5);
    ASSERT_TRUE(outcomes.WaitAttempts("slow", 1));
    EXPECT_NE(outcomes.Attempts("slow")[0].find("stalled"), std::string::npos);
    auto o = outcomes.Wait("slow");
    EXPECT_TRUE(o.ok) << o.error;
    EXPECT_EQ(Read(out / "slow.bin"), bytes);

    // A transfer that gets nothing for its time-out fails, whatever the stall window.
    Serve("silent.bin", 100);
    host->Stall("/silent.bin", 0, 1);
    DownloadRequest silent;
    silent.urls = {host->baseUrl() + "/silent.bin"};
    // Shorter than the 10 s stall window: the 3.5 s advanced below passes this limit but not the
    // window.
    silent.timeoutSeconds = 3;
    outcomes.AttachComponent(silent, "silent");
    downloader.Add(std::move(silent));
    ASSERT_TRUE(host->WaitForHits("/silent.bin", 1));
    ASSERT_TRUE(host->WaitForStalled(2));  // the first stalled answer is still held
    clock->Advance(3.5);
    auto s = outcomes.Wait("silent");
    EXPECT_FALSE(s.ok);
    EXPECT_NE(s.error.find("timed out"), std::string::npos) << s.error;
    // Lets the held answers go before TearDown stops the host.
    host->ReleaseStalls();
}

TEST_F(DownloaderTest, BodiesInMemoryStopAtTheirCap) {
    ParallelDownloader downloader({});
    Outcomes outcomes;
    Serve("big.txt", 5000);
    DownloadRequest r;
    r.urls = {host->baseUrl() + "/big.txt"};
    // The body is 5000 bytes and no expected size is given, so the cap is what it runs into.
    r.maxMemoryBytes = 4096;
    outcomes.AttachComponent(r, "big");
    downloader.Add(std::move(r));
    auto o = outcomes.Wait("big");
    EXPECT_FALSE(o.ok);
    EXPECT_NE(o.error.find("exceeds"), std::string::npos);
}

TEST(ContentHostTest, ServesOnlyFilesInsideItsFolder) {
    auto dir = fs::temp_directory_path() / ("vorn-host-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "root" / "sub");
    std::ofstream(dir / "root" / "sub" / "in.txt") << "inside";
    // Lies beside the served root, so a path that climbed out would find a real file and succeed.
    std::ofstream(dir / "secret.txt") << "outside";
    tools::ContentHost host((dir / "root").string());
    ASSERT_TRUE(host.Start());
    ParallelDownloader downloader({});
    Outcomes outcomes;
    // Climbing from the root, climbing from a subfolder, the same dots percent-encoded, a folder
    // and a missing name must all fail; only the real file succeeds.
    const std::pair<const char*, bool> paths[] = {
        {"/sub/in.txt", true},         {"/../secret.txt", false}, {"/sub/../../secret.txt", false},
        {"/%2e%2e/secret.txt", false}, {"/sub", false},           {"/none.txt", false},
    };
    for (auto& [path, served] : paths) {
        DownloadRequest r;
        r.urls = {host.baseUrl() + path};
        outcomes.AttachComponent(r, path);
        downloader.Add(std::move(r));
        auto o = outcomes.Wait(path);
        EXPECT_EQ(o.ok, served) << path << " " << o.error;
        if (served) {
            EXPECT_EQ(o.body, "inside");
        }
    }
    host.Stop();
    fs::remove_all(dir);
}
