/*
 * Fetches many URLs at once on one worker thread that drives a curl multi handle. Add and Cancel
 * only queue work under the mutex and wake the worker. Run moves new jobs to waiting_, StartDue
 * and Begin turn due ones into transfers, OnData takes in their bytes, and Finish or Fail settles
 * an attempt before Remove frees it. A failed job with retries left returns to waiting_ with a
 * later start time. The worker alone uses waiting_ and transfers_, and it runs the callbacks
 * without holding the lock.
 */
#include "engine/assets/ParallelDownloader.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "engine/assets/FileDigest.h"
#include "engine/io/AtomicFile.h"
#include "engine/net/CurlGlobal.h"
#include "engine/net/TransferPolicy.h"

namespace vorn::engine::assets {

// The state of one attempt, from Begin to Remove. Curl holds raw pointers to the object and its
// error buffer, so it must not move in memory; a std::list node does not. A retry carries over
// only the job and starts with a new digest and byte count.
struct ParallelDownloader::Transfer {
    Job job;
    ParallelDownloader* owner = nullptr;
    CURL* easy = nullptr;
    FILE* file = nullptr;
    std::string tempPath;
    std::string url;
    FileDigest digest;
    std::string body;
    int64_t bytes = 0;
    double lastDataAt = 0;
    double windowStart = 0;
    int64_t windowBytes = 0;
    std::string failure;  // set by the data callback when it stops the transfer
    char errorText[CURL_ERROR_SIZE] = {};
};

namespace {

std::string CurlFailure(int code, const char* detail) {
    std::string text = curl_easy_strerror(static_cast<CURLcode>(code));
    if (detail && *detail) text += std::string(": ") + detail;
    return text;
}

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", s);
    return text;
}

}  // namespace

ParallelDownloader::ParallelDownloader(Settings settings)
    : settings_(std::move(settings)),
      clock_(settings_.clock ? settings_.clock : std::make_shared<RealClock>()) {
    // With a limit below 1 StartDue would never pick a job, and requests would wait for ever.
    if (settings_.maxConcurrent < 1) settings_.maxConcurrent = 1;
    EnsureCurlGlobalInit();
    multi_ = curl_multi_init();
    // Started last, because Run uses the settings, the clock and multi_ at once.
    thread_ = std::thread([this] { Run(); });
}

ParallelDownloader::~ParallelDownloader() {
    {
        MutexLock lock(mutex_);
        stopping_ = true;
    }
    // The wake-up cuts the worker's poll short. The join must come before the cleanup, since the
    // worker still takes its easy handles off multi_ while it stops.
    curl_multi_wakeup(multi_);
    if (thread_.joinable()) thread_.join();
    curl_multi_cleanup(multi_);
}

uint64_t ParallelDownloader::Add(DownloadRequest request) {
    uint64_t id;
    {
        MutexLock lock(mutex_);
        id = ++nextId_;
        incoming_.push_back(Job{id, std::move(request), 0, 0});
    }
    curl_multi_wakeup(multi_);
    return id;
}

// Takes effect in the worker's next round, so a job that is just finishing may still report. An id
// that is no longer known is ignored.
void ParallelDownloader::Cancel(uint64_t id) {
    {
        MutexLock lock(mutex_);
        cancelled_.insert(id);
    }
    curl_multi_wakeup(multi_);
}

double ParallelDownloader::Now() const {
    return clock_->Now();
}

void ParallelDownloader::Run() {
    for (;;) {
        std::set<uint64_t> cancels;
        {
            MutexLock lock(mutex_);
            if (stopping_) break;
            while (!incoming_.empty()) {
                waiting_.push_back(std::move(incoming_.front()));
                incoming_.pop_front();
            }
            cancels.swap(cancelled_);
        }
        // New jobs were moved to waiting_ first, so cancelling a job right after adding it still
        // finds it.
        if (!cancels.empty()) ApplyCancels(cancels);
        StartDue(Now());
        int running = 0;
        curl_multi_perform(multi_, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
                if (it->easy != msg->easy_handle) continue;
                // Copied now, because Remove takes the easy handle off multi_, after which msg is
                // no longer valid.
                const int code = msg->data.result;
                Finish(*it, code);
                Remove(it);
                break;
            }
        }
        // Comes after the transfers had their turn, so data that has just arrived counts before a
        // time-out is judged.
        Watch(Now());
        // Places freed by finished transfers are filled at once; otherwise wait for sockets
        // (or a wake-up) and look at the clock again soon.
        const bool canStart = !waiting_.empty() &&
                              transfers_.size() < static_cast<size_t>(settings_.maxConcurrent) &&
                              waiting_.front().notBefore <= Now();
        curl_multi_poll(multi_, nullptr, 0, canStart ? 0 : 50, nullptr);
    }
    // Stopping: drop everything without callbacks.
    while (!transfers_.empty()) Remove(transfers_.begin());
    waiting_.clear();
}

// Cancelled jobs vanish without any callback; for running ones Remove also deletes the temporary
// file and gives back their bytes in flight.
void ParallelDownloader::ApplyCancels(const std::set<uint64_t>& ids) {
    std::erase_if(waiting_, [&](const Job& j) { return ids.count(j.id) > 0; });
    for (auto it = transfers_.begin(); it != transfers_.end();) {
        auto next = std::next(it);
        if (ids.count(it->job.id)) Remove(it);
        it = next;
    }
}

void ParallelDownloader::StartDue(double now) {
    // Taken out first: a start that fails at once queues its retry on waiting_.
    std::vector<Job> due;
    // The limit covers running and picked jobs together: with a limit of 4 and 3 running, one is
    // taken. A job still waiting out its retry delay is passed over and does not block those
    // behind it.
    for (auto it = waiting_.begin();
         it != waiting_.end() &&
         transfers_.size() + due.size() < static_cast<size_t>(settings_.maxConcurrent);) {
        if (it->notBefore > now) {
            ++it;
            continue;
        }
        due.push_back(std::move(*it));
        it = waiting_.erase(it);
    }
    for (auto& job : due) Begin(std::move(job), now);
}

void ParallelDownloader::Begin(Job job, double now) {
    // Listed before anything can fail, so the early exits below use the same Fail and Remove pair
    // as a running transfer.
    auto& t = transfers_.emplace_back();
    auto it = std::prev(transfers_.end());
    t.job = std::move(job);
    t.owner = this;
    t.lastDataAt = now;
    t.windowStart = now;
    const auto& urls = t.job.request.urls;
    // Attempts take turns over the URLs: with two of them, attempts 0, 1 and 2 use the first, the
    // second and the first again.
    t.url = urls.empty() ? std::string() : urls[static_cast<size_t>(t.job.attempt) % urls.size()];
    if (!TransferPolicy::IsAllowedUrl(t.url)) {
        Fail(t, t.url.empty() ? "no URL to fetch" : "refused URL (only http and https): " + t.url);
        Remove(it);
        return;
    }
    if (!t.job.request.destination.empty()) {
        // Bytes go to a temporary name and are renamed only after the checks in Finish, so a
        // running or failed attempt leaves nothing under the destination.
        t.tempPath = AtomicFile::TemporaryName(t.job.request.destination);
        t.file = std::fopen(t.tempPath.c_str(), "wb");
        if (!t.file) {
            Fail(t, "cannot create " + t.tempPath);
            Remove(it);
            return;
        }
        std::setvbuf(t.file, nullptr, _IOFBF, 256 * 1024);
    }
    t.easy = curl_easy_init();
    TransferPolicy::Apply(t.easy);
    curl_easy_setopt(t.easy, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(t.easy, CURLOPT_WRITEFUNCTION, &ParallelDownloader::OnData);
    curl_easy_setopt(t.easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(t.easy, CURLOPT_ERRORBUFFER, t.errorText);
    curl_easy_setopt(t.easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_multi_add_handle(multi_, t.easy);
}

// Curl calls this on the worker thread from within curl_multi_perform. Returning less than length
// makes curl end the transfer with a write error; the real reason waits in t.failure.
size_t ParallelDownloader::OnData(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    // Judged before anything is stored, so an error page reaches neither the file nor the digest.
    if (status < 200 || status > 299) {
        t.failure = "HTTP " + std::to_string(status) + " from " + t.url;
        return 0;
    }
    const auto& request = t.job.request;
    // A negative expectedSize turns the test off. With 1000 expected and 900 received, a piece of
    // 150 is refused before it is written.
    if (request.expectedSize >= 0 &&
        t.bytes + static_cast<int64_t>(length) > request.expectedSize) {
        t.failure = "more bytes than the " + std::to_string(request.expectedSize) + " expected";
        return 0;
    }
    if (t.file) {
        if (std::fwrite(data, 1, length, t.file) != length) {
            t.failure = "cannot write " + t.tempPath;
            return 0;
        }
    } else {
        if (static_cast<int64_t>(t.body.size() + length) > request.maxMemoryBytes) {
            t.failure = "the body exceeds " + std::to_string(request.maxMemoryBytes) + " bytes";
            return 0;
        }
        t.body.append(data, length);
    }
    if (!request.expectedSha256.empty()) t.digest.Update(data, length);
    // Both counts must grow by the same amount, because Remove later subtracts t.bytes from the
    // shared one.
    t.bytes += static_cast<int64_t>(length);
    t.owner->bytesInFlight_ += static_cast<int64_t>(length);
    t.lastDataAt = t.owner->Now();
    return length;
}

void ParallelDownloader::Finish(Transfer& t, int curlCode) {
    const auto& request = t.job.request;
    // Comes before curl's own code, which for a transfer stopped by OnData would only tell of a
    // write error.
    if (!t.failure.empty()) return Fail(t, t.failure);
    if (curlCode != CURLE_OK)
        return Fail(t, CurlFailure(curlCode, t.errorText) + " (" + t.url + ")");
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    // Needed again here: a reply without a body need not pass through OnData.
    if (status < 200 || status > 299)
        return Fail(t, "HTTP " + std::to_string(status) + " from " + t.url);
    // OnData has already stopped bodies that are too long, so this catches those that ended early.
    if (request.expectedSize >= 0 && t.bytes != request.expectedSize)
        return Fail(t, "size " + std::to_string(t.bytes) + " instead of " +
                           std::to_string(request.expectedSize) + " (" + t.url + ")");
    if (!request.expectedSha256.empty()) {
        const std::string hash = t.digest.Sha256Hex();
        if (hash != request.expectedSha256)
            return Fail(
                t, "hash " + hash + " instead of " + request.expectedSha256 + " (" + t.url + ")");
    }
    DownloadOutcome outcome;
    outcome.ok = true;
    outcome.bytes = t.bytes;
    outcome.url = t.url;
    if (t.file) {
        // Renamed without forcing it to the disk first: a file whose bytes a power loss cut
        // short fails the size and hash check of the next start and is fetched again.
        const bool flushed = std::fflush(t.file) == 0;
        std::fclose(t.file);
        // Set to null at once, so that neither Fail nor Remove closes the file a second time.
        t.file = nullptr;
        if (!flushed) return Fail(t, "cannot write " + t.tempPath);
        if (::rename(t.tempPath.c_str(), request.destination.c_str()) != 0)
            return Fail(t, "cannot rename to " + request.destination);
        // The file now belongs to the destination; an empty path tells Remove there is nothing to
        // delete.
        t.tempPath.clear();
    } else {
        outcome.body = std::move(t.body);
    }
    if (request.onFinished) request.onFinished(std::move(outcome));
}

// Ends an attempt, not always the job: with retries at 2, attempts 0, 1 and 2 run, and onFinished
// is called only after the last. The caller must still call Remove, which frees the curl handle
// and the byte count.
void ParallelDownloader::Fail(Transfer& t, const std::string& error) {
    if (t.file) {
        std::fclose(t.file);
        t.file = nullptr;
    }
    if (!t.tempPath.empty()) {
        ::unlink(t.tempPath.c_str());
        t.tempPath.clear();
    }
    auto& request = t.job.request;
    if (request.onAttemptFailed) request.onAttemptFailed(error, t.job.attempt);
    if (t.job.attempt < request.retries) {
        // This also empties what `request` refers to, so nothing after it may read the request
        // through that name.
        Job again = std::move(t.job);
        ++again.attempt;
        again.notBefore = Now() + again.request.retryDelaySeconds;
        waiting_.push_back(std::move(again));
        return;
    }
    if (request.onFinished) {
        DownloadOutcome outcome;
        outcome.error = error;
        outcome.bytes = t.bytes;
        outcome.url = t.url;
        request.onFinished(std::move(outcome));
    }
}

// Every transfer ends here, whatever its result. The easy handle leaves multi_ before it is
// cleaned up, as curl requires, and a path still set means an unfinished file to delete.
void ParallelDownloader::Remove(std::list<Transfer>::iterator it) {
    auto& t = *it;
    if (t.easy) {
        curl_multi_remove_handle(multi_, t.easy);
        curl_easy_cleanup(t.easy);
    }
    if (t.file) std::fclose(t.file);
    if (!t.tempPath.empty()) ::unlink(t.tempPath.c_str());
    bytesInFlight_ -= t.bytes;
    transfers_.erase(it);
}

void ParallelDownloader::Watch(double now) {
    for (auto it = transfers_.begin(); it != transfers_.end();) {
        // Taken before Remove can erase the current node.
        auto next = std::next(it);
        auto& t = *it;
        const auto& request = t.job.request;
        std::string problem;
        // The time runs from Begin until the first data arrives, so a slow connection counts as
        // silence too.
        if (now - t.lastDataAt > request.timeoutSeconds) {
            problem =
                "timed out: no data for " + Seconds(request.timeoutSeconds) + " s (" + t.url + ")";
        } else if (settings_.stallMinBytesPerSecond > 0 &&
                   now - t.windowStart >= settings_.stallWindowSeconds) {
            // Only bytes of the current window count: going from 50000 to 54000 bytes in 10 s
            // gives 400 bytes/s, which fails a minimum of 1000.
            const double rate =
                static_cast<double>(t.bytes - t.windowBytes) / (now - t.windowStart);
            if (rate < static_cast<double>(settings_.stallMinBytesPerSecond))
                problem = "stalled: " + Seconds(rate) + " bytes/s over " +
                          Seconds(now - t.windowStart) + " s (" + t.url + ")";
            // A new window starts after each check, so a fast beginning cannot hide a later stall.
            t.windowStart = now;
            t.windowBytes = t.bytes;
        }
        if (!problem.empty()) {
            Fail(t, problem);
            Remove(it);
        }
        it = next;
    }
}

}  // namespace vorn::engine::assets
