// The asset downloader (10 files at once, each checked against its size and SHA-256, written
// under a temporary name, flushed and renamed into place) against `curl --parallel` of the
// same 200 files of 1 MB from the same loopback content host, in the same run; a bare libcurl
// multi loop stands in when the machine's curl has no --parallel. Counters: both speeds, their
// ratio (higher is better) and the process's peak memory.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchComparison.h"
#include "engine/assets/FileDigest.h"
#include "engine/assets/ParallelDownloader.h"
#include "engine/core/ThreadSafety.h"
#include "tools/contenthost/ContentHost.h"

// Times our downloader and a reference in turn over one set of generated files and reports both
// speeds with a target for their ratio. Files() creates the content and starts the host on first
// use; the download functions take their URLs and an empty output directory from it, and ours also
// takes the expected digests. Each function returns its elapsed seconds, which the benchmark sums,
// and our seconds alone become the iteration time.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using vorn::engine::assets::DownloadOutcome;
using vorn::engine::assets::DownloadRequest;
using vorn::engine::assets::FileDigest;
using vorn::engine::assets::ParallelDownloader;

constexpr int kFiles = 200;
// 1,048,576 bytes, so a run moves 209,715,200 bytes; done in 0.5 s, that is reported as about 419
// MB/s, since PerSecondMillions divides by 1e6.
constexpr size_t kFileBytes = 1 << 20;
constexpr int kConcurrent = 10;

struct Served {
    fs::path dir =
        fs::temp_directory_path() / ("vorn-download-bench-" + std::to_string(::getpid()));
    std::vector<FileDigest::Summary> digests;
    std::unique_ptr<vorn::tools::ContentHost> host;

    Served() {
        fs::remove_all(dir);
        fs::create_directories(dir / "host");
        std::string bytes(kFileBytes, '\0');
        uint32_t x = 12345;
        for (int i = 0; i < kFiles; ++i) {
            // The fixed seed gives the same contents in each process, and x carries on from file
            // to file so that they differ. The top byte is taken because the low bits of such a
            // generator repeat after short periods.
            for (auto& b : bytes) b = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
            // The temporary stream closes at the end of the statement, so the file is complete
            // before the host starts.
            std::ofstream(dir / "host" / Name(i), std::ios::binary) << bytes;
            digests.push_back(FileDigest::Of(bytes));
        }
        host = std::make_unique<vorn::tools::ContentHost>((dir / "host").string());
        host->Start();
    }
    ~Served() {
        // The host is destroyed before the directory it serves is deleted.
        host.reset();
        fs::remove_all(dir);
    }
    static std::string Name(int i) { return "file" + std::to_string(i) + ".bin"; }
    std::string Url(int i) const { return host->baseUrl() + "/" + Name(i); }
    // Empties the directory so that no run meets files left by the one before. The callers do this
    // before they start their clock; name must not be "host", which holds the served files.
    fs::path Fresh(const char* name) const {
        fs::remove_all(dir / name);
        fs::create_directories(dir / name);
        return dir / name;
    }
};

Served& Files() {
    static Served served;
    return served;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double OurDownloader() {
    auto& s = Files();
    const fs::path out = s.Fresh("ours");
    // Declared outside the block, since the callbacks hold references to these variables and the
    // downloader must be gone before they are.
    vorn::Mutex mutex;
    vorn::CondVar done;
    int finished = 0, failed = 0;
    const auto start = std::chrono::steady_clock::now();
    {
        ParallelDownloader downloader({.maxConcurrent = kConcurrent});
        for (int i = 0; i < kFiles; ++i) {
            DownloadRequest r;
            r.urls = {s.Url(i)};
            r.destination = (out / Served::Name(i)).string();
            r.expectedSize = s.digests[i].size;
            r.expectedSha256 = s.digests[i].sha256;
            r.onFinished = [&](DownloadOutcome o) {
                vorn::MutexLock lock(mutex);
                ++finished;
                // A failed file still counts as finished, so the wait below ends even when
                // downloads fail.
                failed += o.ok ? 0 : 1;
                done.NotifyAll();
            };
            downloader.Add(std::move(r));
        }
        // Declared after the downloader, so the mutex is released before the downloader is
        // destroyed; that teardown is still inside the measured time.
        vorn::MutexLock lock(mutex);
        done.Wait(mutex, [&] {
            mutex.AssertHeld();
            return finished == kFiles;
        });
    }
    if (failed) std::fprintf(stderr, "downloader: %d files failed\n", failed);
    return Seconds(start);
}

bool CurlHasParallel() {
    FILE* help = popen("curl --help all 2>/dev/null", "r");
    if (!help) return false;
    std::string text;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, help)) text.append(buffer, n);
    pclose(help);
    // Looks for the option CurlParallel passes. With no curl installed the text stays empty and
    // the libcurl loop is used.
    return text.find("--parallel-max") != std::string::npos;
}

double CurlParallel() {
    auto& s = Files();
    const fs::path out = s.Fresh("curl");
    std::vector<std::string> args = {"curl",       "--silent",       "--no-progress-meter",
                                     "--parallel", "--parallel-max", std::to_string(kConcurrent)};
    for (int i = 0; i < kFiles; ++i) {
        args.push_back("-o");
        args.push_back((out / Served::Name(i)).string());
        args.push_back(s.Url(i));
    }
    // The pointers lead into args, which must not change from here on: adding a string could move
    // the others. There are 6 + 200 * 3 = 606 arguments, then the null that ends the list.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "curl", &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return 0;
    int status = 0;
    waitpid(pid, &status, 0);
    return Seconds(start);
}

size_t ToFile(char* data, size_t size, size_t count, void* file) {
    // libcurl expects the number of bytes taken, while fwrite returns items; a short write gives a
    // smaller number, which makes libcurl abort the transfer.
    return std::fwrite(data, size, count, static_cast<FILE*>(file)) * size;
}

double BareCurlMulti() {
    auto& s = Files();
    const fs::path out = s.Fresh("multi");
    const auto start = std::chrono::steady_clock::now();
    CURLM* multi = curl_multi_init();
    // All 200 transfers are added at once; this limit makes libcurl queue those it has no
    // connection for.
    curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, static_cast<long>(kConcurrent));
    std::vector<FILE*> files(kFiles);
    for (int i = 0; i < kFiles; ++i) {
        files[i] = std::fopen((out / Served::Name(i)).c_str(), "wb");
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, s.Url(i).c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &ToFile);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, files[i]);
        curl_multi_add_handle(multi, easy);
    }
    for (int running = 1; running;) {
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            curl_multi_remove_handle(multi, m->easy_handle);
            curl_easy_cleanup(m->easy_handle);
        }
        curl_multi_perform(multi, &running);
        // Sleeps until a socket is ready, 100 ms at most, instead of spinning.
        if (running) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    for (FILE* f : files) std::fclose(f);
    curl_multi_cleanup(multi);
    return Seconds(start);
}

void BM_DownloaderAgainstReference(benchmark::State& state) {
    const bool curlParallel = CurlHasParallel();
    double ours = 0, reference = 0;
    for (auto _ : state) {
        const double o = OurDownloader();
        const double r = curlParallel ? CurlParallel() : BareCurlMulti();
        ours += o;
        reference += r;
        state.SetIterationTime(o);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double bytes = static_cast<double>(kFiles) * kFileBytes * state.iterations();
    vorn::bench::Report(state,
                        {.ours = vorn::bench::PerSecondMillions(bytes, ours),
                         .reference = vorn::bench::PerSecondMillions(bytes, reference),
                         .unit = "MB/s",
                         .referenceName = curlParallel ? "curl --parallel" : "libcurl multi loop",
                         .kind = vorn::bench::TargetKind::AtLeast,
                         .target = 1.0});
    // Linux gives ru_maxrss in KiB, so 204,800 becomes 200. It is the peak of this process since
    // it started, without the spawned curl.
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

BENCHMARK(BM_DownloaderAgainstReference)->Unit(benchmark::kMillisecond)->UseManualTime();

BENCHMARK_MAIN();
