#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::engine::assets {

struct DownloadOutcome {
    bool ok = false;
    std::string error;  // on failure: what ended the last attempt
    std::string body;   // a request without destination: the body
    int64_t bytes = 0;
    std::string url;  // the URL of the last attempt
};

struct DownloadRequest {
    // Attempt k (from 0) asks urls[k % size]: the main URL, then the fallback, and so on.
    std::vector<std::string> urls;
    // The file to create. The bytes go to a temporary name beside it and are renamed into
    // place only once size and hash are checked (its readers check them again, so the
    // rename does not wait for the disk). Empty: the body is kept in memory.
    std::string destination;
    int64_t expectedSize = -1;   // -1: not checked
    std::string expectedSha256;  // lower-case hex; empty: not checked
    int retries = 0;             // further attempts after a failed one
    double retryDelaySeconds = 0;
    // An attempt fails when no byte has arrived for this long.
    double timeoutSeconds = 60;
    int64_t maxMemoryBytes = 16 << 20;  // a body kept in memory is refused beyond this
    // Both run on the downloader's thread, never under its lock.
    std::function<void(const std::string& error, int attempt)> onAttemptFailed;
    std::function<void(DownloadOutcome)> onFinished;
};

// Fetches files over HTTP(S) on libcurl's multi interface from one thread of its own: a
// number of transfers at once, the rest waiting in order; retries alternating the URLs; a
// time-out without data and a stall check (too few bytes per second over a window), both on
// the given clock so tests move time themselves; every file checked against its size and
// SHA-256 as it arrives, written under a temporary name and renamed into place. Only http
// and https are followed, redirects included, with certificate checks on.
//
// Add and Cancel from any thread. Callbacks run on the downloader's thread; one must not
// destroy the downloader. Destruction stops every transfer (their temporary files are
// removed) and calls no callback any more.
class ParallelDownloader {
public:
    struct Settings {
        int maxConcurrent = 10;
        std::shared_ptr<Clock> clock;  // null: real time
        double stallWindowSeconds = 15;
        int64_t stallMinBytesPerSecond = 1024;  // 0: no stall check
    };

    explicit ParallelDownloader(Settings settings);
    ~ParallelDownloader();
    ParallelDownloader(const ParallelDownloader&) = delete;
    ParallelDownloader& operator=(const ParallelDownloader&) = delete;

    uint64_t Add(DownloadRequest request);
    // Drops a request that has not finished; its callbacks are not called any more once the
    // downloader's thread has seen the cancellation.
    void Cancel(uint64_t id);

    // Bytes received by the attempts under way (each file counts from 0 again on a retry).
    int64_t bytesInFlight() const { return bytesInFlight_; }

private:
    struct Job {
        uint64_t id = 0;
        DownloadRequest request;
        int attempt = 0;
        double notBefore = 0;
    };
    struct Transfer;

    void Run();
    double Now() const;
    void StartDue(double now);
    void Begin(Job job, double now);
    void Finish(Transfer& t, int curlCode);
    void Fail(Transfer& t, const std::string& error);
    void Remove(std::list<Transfer>::iterator it);
    void Watch(double now);
    void ApplyCancels(const std::set<uint64_t>& ids);
    static size_t OnData(char* data, size_t size, size_t count, void* user);

    Settings settings_;
    std::shared_ptr<Clock> clock_;
    std::atomic<int64_t> bytesInFlight_{0};

    Mutex mutex_;
    std::deque<Job> incoming_ GUARDED_BY(mutex_);
    std::set<uint64_t> cancelled_ GUARDED_BY(mutex_);
    uint64_t nextId_ GUARDED_BY(mutex_) = 0;
    bool stopping_ GUARDED_BY(mutex_) = false;

    // Owned by the downloader's thread alone.
    void* multi_ = nullptr;
    std::deque<Job> waiting_;
    std::list<Transfer> transfers_;

    std::thread thread_;
};

}  // namespace vorn::engine::assets
