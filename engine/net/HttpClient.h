#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "engine/core/Result.h"
#include "engine/core/ThreadSafety.h"
#include "engine/net/HttpLog.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"

namespace vorn::engine {

struct HttpClientSettings {
    double connectTimeoutSeconds = 20;
    double timeoutSeconds = 60;
    // Requests to one host share this many connections; further ones wait in the queue.
    long maxConnectionsPerHost = 6;
    size_t maxResponseBytes = size_t{64} << 20;
};

using HttpRequestId = uint64_t;

// The engine's HTTP client: libcurl's multi interface on a network thread of its own. Any
// thread sends; every request completes exactly once, and the completion runs wherever
// DeliverCompletions is called: on the main thread, once per frame, when the client is held
// by a shared pointer and an engine runs (a hidden driver object is attached to it, which also
// delivers once more at quit). TLS certificates are checked with libcurl's defaults.
class HttpClient : public std::enable_shared_from_this<HttpClient> {
public:
    using Completion = std::function<void(HttpResponse)>;

    explicit HttpClient(HttpClientSettings settings = {});
    // Stops the network thread; requests still running are dropped with their completions.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The process-wide client with the default settings.
    static const std::shared_ptr<HttpClient>& Shared();

    const HttpClientSettings& settings() const { return settings_; }

    // Queues the request; only an URL that is not http or https is refused at once.
    Result<HttpRequestId> Send(HttpRequest request, Completion completion);
    // Stops a request that has not finished; it completes without a response ("aborted").
    void Abort(HttpRequestId id);

    // Runs the completions of finished requests on the calling thread, in the order they
    // finished; one that throws is logged and the others still run. Answers how many ran.
    int DeliverCompletions();
    // Requests sent and not yet delivered.
    size_t PendingCount() const;
    // Blocks until a finished request awaits delivery or the time passes; whether one does.
    bool WaitForFinished(double timeoutSeconds) const;

    // Off by default: Error and worse go to the engine console.
    void SetLogLevel(HttpLogLevel level) { logLevel_ = level; }
    HttpLogLevel logLevel() const { return logLevel_; }
    void SetLogOutput(std::shared_ptr<HttpLogOutput> output);

    // The URL as log entries show it: the query (which may carry tokens) cut off.
    static std::string LoggableUrl(const std::string& url);

private:
    struct Transfer;
    struct Finished {
        Completion completion;
        HttpResponse response;
    };

    static size_t OnBody(char* data, size_t size, size_t count, void* user);
    void Run();
    void StartTransfer(std::unique_ptr<Transfer> transfer);
    void Finish(Transfer& transfer, HttpResponse response);
    void Log(HttpLogLevel level, const std::string& entry);
    void AttachDriver();

    const HttpClientSettings settings_;
    std::atomic<HttpLogLevel> logLevel_{HttpLogLevel::Error};
    std::atomic<uint64_t> nextId_{1};
    std::atomic<size_t> pending_{0};
    // The engine run whose main thread delivers; 0: none yet.
    std::atomic<uint64_t> driverRunId_{0};

    mutable Mutex mutex_;
    mutable CondVar finishedChanged_;
    std::vector<std::unique_ptr<Transfer>> submitted_ GUARDED_BY(mutex_);
    std::unordered_set<HttpRequestId> abortRequests_ GUARDED_BY(mutex_);
    std::deque<Finished> finished_ GUARDED_BY(mutex_);
    std::shared_ptr<HttpLogOutput> logOutput_ GUARDED_BY(mutex_);
    bool stopping_ GUARDED_BY(mutex_) = false;

    // Owned by the network thread alone.
    void* multi_ = nullptr;  // CURLM*
    std::vector<std::unique_ptr<Transfer>> running_;

    std::thread thread_;
};

}  // namespace vorn::engine
