/*
 * Runs HTTP requests on a libcurl multi handle driven by one network thread and hands the results
 * to whichever thread delivers them. Send queues a Transfer in submitted_, Run starts it, OnBody
 * takes its body pieces, and Finish moves its completion and response to finished_, where
 * DeliverCompletions picks them up. The queues, the abort set, the log output and the stop flag
 * are shared under mutex_; while the network thread runs, other threads use multi_ only for
 * curl_multi_wakeup. Completions, log outputs and body sinks are called without the lock.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <exception>
#include <string_view>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/net/CurlGlobal.h"
#include "engine/net/HttpClientDriver.h"
#include "engine/net/TransferPolicy.h"

namespace vorn::engine {

// libcurl keeps raw pointers into this object (the write target, the error buffer, the POST body),
// so it lives behind a unique_ptr: its address holds while running_ grows or shrinks.
struct HttpClient::Transfer {
    HttpRequestId id = 0;
    HttpRequest request;
    Completion completion;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    // Counted apart from body, which stays empty when a sink takes the pieces.
    size_t bodyBytes = 0;
    size_t limit = 0;
    bool overLimit = false;
    bool sinkStopped = false;
    std::exception_ptr sinkFailure;
    char error[CURL_ERROR_SIZE] = {};

    // The easy handle goes first because it still refers to the header list, which libcurl does
    // not copy. A handle added to multi_ must be removed from it before this runs.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

namespace {

bool HasHeader(const HttpRequest& request, std::string_view name) {
    return std::any_of(request.headers.begin(), request.headers.end(), [&](const auto& header) {
        return header.first.size() == name.size() &&
               std::equal(name.begin(), name.end(), header.first.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) ==
                          std::tolower(static_cast<unsigned char>(b));
               });
    });
}

// Rounds to the nearest millisecond: 0.0015 becomes 2, and 0.0004 becomes 0. libcurl reads 0 as no
// limit for the whole exchange and as its built-in default for connecting.
long Milliseconds(double seconds) {
    return seconds <= 0 ? 0 : static_cast<long>(seconds * 1000.0 + 0.5);
}

}  // namespace

// libcurl's write callback, run inside curl_multi_perform. Returning less than the piece's size
// makes libcurl fail the transfer, and the flag set here later tells Run why. With a limit of 100
// and 90 bytes counted, a piece of 10 is taken, while one of 11 is refused whole.
size_t HttpClient::OnBody(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (transfer.bodyBytes + n > transfer.limit) {
        transfer.overLimit = true;
        return 0;
    }
    transfer.bodyBytes += n;
    if (!transfer.request.bodySink) {
        transfer.body.append(data, n);
        return n;
    }
    // An exception must not unwind through libcurl's C frames, so it is kept and described once
    // the transfer has ended.
    try {
        if (transfer.request.bodySink(std::string_view(data, n))) return n;
        transfer.sinkStopped = true;
    } catch (...) {
        transfer.sinkFailure = std::current_exception();
    }
    return 0;
}

HttpClient::HttpClient(HttpClientSettings settings) : settings_(settings) {
    EnsureCurlGlobalInit();
    multi_ = curl_multi_init();
    curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, settings_.maxConnectionsPerHost);
    // Started last, since Run uses multi_ at once.
    thread_ = std::thread([this] { Run(); });
}

// The join must come before the clean-up: until then running_ and multi_ belong to the network
// thread. Handles leave the multi handle before they are destroyed, and the multi handle goes
// last.
HttpClient::~HttpClient() {
    {
        MutexLock lock(mutex_);
        stopping_ = true;
    }
    curl_multi_wakeup(multi_);
    if (thread_.joinable()) thread_.join();
    for (auto& transfer : running_) curl_multi_remove_handle(multi_, transfer->easy);
    running_.clear();
    curl_multi_cleanup(multi_);
}

const std::shared_ptr<HttpClient>& HttpClient::Shared() {
    static const std::shared_ptr<HttpClient> shared = std::make_shared<HttpClient>();
    return shared;
}

Result<HttpRequestId> HttpClient::Send(HttpRequest request, Completion completion) {
    if (!TransferPolicy::IsAllowedUrl(request.url))
        return Result<HttpRequestId>::Fail(400,
                                           "not an http or https URL: " + LoggableUrl(request.url));
    auto transfer = std::make_unique<Transfer>();
    transfer->id = nextId_++;
    transfer->request = std::move(request);
    transfer->completion = std::move(completion);
    const HttpRequestId id = transfer->id;
    // Counted before the transfer is queued, so that a quick delivery on another thread cannot
    // take the count below zero.
    ++pending_;
    {
        MutexLock lock(mutex_);
        submitted_.push_back(std::move(transfer));
    }
    curl_multi_wakeup(multi_);
    AttachDriver();
    return id;
}

// Only records the wish; Run carries it out on its next pass. An id that has finished by then, or
// was never sent, is ignored.
void HttpClient::Abort(HttpRequestId id) {
    {
        MutexLock lock(mutex_);
        abortRequests_.insert(id);
    }
    curl_multi_wakeup(multi_);
}

int HttpClient::DeliverCompletions() {
    // Taking the whole queue at once lets completions run unlocked, so they may call Send or
    // Abort. Requests that finish meanwhile wait for the next call.
    std::deque<Finished> batch;
    {
        MutexLock lock(mutex_);
        batch.swap(finished_);
    }
    int ran = 0;
    for (auto& item : batch) {
        // Lowered before the completion runs, so PendingCount no longer includes that request. A
        // request without a completion is counted off here too, but not in the result.
        --pending_;
        if (!item.completion) continue;
        ++ran;
        try {
            item.completion(std::move(item.response));
        } catch (...) {
            Log(HttpLogLevel::Exception,
                "HTTP completion failed: " + Debug::Describe(std::current_exception()));
        }
    }
    return ran;
}

size_t HttpClient::PendingCount() const {
    return pending_.load();
}

bool HttpClient::WaitForFinished(double timeoutSeconds) const {
    MutexLock lock(mutex_);
    return finishedChanged_.WaitFor(mutex_, std::chrono::duration<double>(timeoutSeconds), [&] {
        mutex_.AssertHeld();
        return !finished_.empty();
    });
}

void HttpClient::SetLogOutput(std::shared_ptr<HttpLogOutput> output) {
    MutexLock lock(mutex_);
    logOutput_ = std::move(output);
}

std::string HttpClient::LoggableUrl(const std::string& url) {
    const size_t query = url.find_first_of("?#");
    return query == std::string::npos ? url : url.substr(0, query) + "?...";
}

// Called on the network thread by Finish, and on the delivering thread when a completion throws.
// It takes mutex_ itself, so callers must not hold it.
void HttpClient::Log(HttpLogLevel level, const std::string& entry) {
    if (level < logLevel_.load()) return;
    std::shared_ptr<HttpLogOutput> output;
    {
        MutexLock lock(mutex_);
        // The copy keeps the output alive during Write even if SetLogOutput replaces it meanwhile.
        output = logOutput_;
    }
    if (output) {
        try {
            output->Write(level, entry);
        } catch (...) {
            Debug::LogError("HTTP log output failed: " + Debug::Describe(std::current_exception()));
        }
        return;
    }
    if (level >= HttpLogLevel::Error)
        Debug::LogError(entry);
    else if (level == HttpLogLevel::Warning)
        Debug::LogWarning(entry);
    else
        Debug::Log(entry);
}

void HttpClient::AttachDriver() {
    auto* engine = Engine::Current();
    if (!engine) return;
    const uint64_t run = engine->runId();
    uint64_t attached = driverRunId_.load();
    // Many threads may send at once, but only the one that swaps in the new run id goes on. If 2
    // is stored and the run is 3, the first thread stores 3 and the others return.
    if (attached == run || !driverRunId_.compare_exchange_strong(attached, run)) return;
    std::weak_ptr<HttpClient> client = weak_from_this();
    if (client.expired()) return;  // not held by a shared pointer: the owner delivers
    // The weak pointer keeps the posted task from prolonging the client's life.
    engine->Post([client] { HttpClientDriver::AttachComponent(client); });
}

void HttpClient::StartTransfer(std::unique_ptr<Transfer> transfer) {
    Transfer& t = *transfer;
    const HttpRequest& request = t.request;
    t.limit = request.maxResponseBytes.value_or(settings_.maxResponseBytes);
    t.easy = curl_easy_init();
    if (!t.easy) {
        Finish(t, HttpResponse{false, 0, {}, "could not make a transfer"});
        return;
    }
    CURL* easy = t.easy;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    // Set along with the other options before the handle joins multi_, since libcurl may call back
    // from the first perform on.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);
    TransferPolicy::Apply(easy, request.maxRedirects);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.error);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(
        easy, CURLOPT_CONNECTTIMEOUT_MS,
        Milliseconds(request.connectTimeoutSeconds.value_or(settings_.connectTimeoutSeconds)));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                     Milliseconds(request.timeoutSeconds.value_or(settings_.timeoutSeconds)));
    if (request.method == HttpMethod::Post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // libcurl does not copy these bytes; they stay valid because the Transfer owns the
        // request. The explicit size lets the body contain zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    // libcurl also decodes the body, so OnBody counts and passes on decoded bytes.
    if (request.acceptCompressed) curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    if (!request.keepAlive) curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);

    for (const auto& [name, value] : request.headers) {
        // libcurl would read a name with nothing after the colon as an order to leave out its own
        // header of that name.
        if (name.empty() || value.empty()) continue;
        t.headers = curl_slist_append(t.headers, (name + ": " + value).c_str());
    }
    if (!request.keepAlive && !HasHeader(request, "Connection"))
        t.headers = curl_slist_append(t.headers, "Connection: close");
    if (request.disableCache && !HasHeader(request, "Cache-Control"))
        t.headers = curl_slist_append(t.headers, "Cache-Control: no-cache");
    // No waiting for "100 Continue" before larger bodies.
    t.headers = curl_slist_append(t.headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers);

    if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
        Finish(t, HttpResponse{false, 0, {}, "could not start the transfer"});
        return;
    }
    running_.push_back(std::move(transfer));
}

// Logs the outcome, then queues it and wakes waiters. The completion is moved out, so this may run
// only once per transfer; the caller still owns the Transfer and drops it afterwards.
void HttpClient::Finish(Transfer& transfer, HttpResponse response) {
    if (!response.received) {
        Log(HttpLogLevel::Error,
            "HTTP " + LoggableUrl(transfer.request.url) + " failed: " + response.error);
    } else if (!response.IsSuccess()) {
        Log(HttpLogLevel::Error, "HTTP " + LoggableUrl(transfer.request.url) + " status " +
                                     std::to_string(response.status) + " body " +
                                     std::to_string(response.body.size()) + " bytes");
    } else {
        Log(HttpLogLevel::Information, "HTTP " + LoggableUrl(transfer.request.url) + " status " +
                                           std::to_string(response.status) + " body " +
                                           std::to_string(response.body.size()) + " bytes");
    }
    {
        MutexLock lock(mutex_);
        finished_.push_back({std::move(transfer.completion), std::move(response)});
    }
    finishedChanged_.NotifyAll();
}

void HttpClient::Run() {
    for (;;) {
        std::vector<std::unique_ptr<Transfer>> submitted;
        std::unordered_set<HttpRequestId> aborts;
        {
            MutexLock lock(mutex_);
            if (stopping_) break;
            submitted.swap(submitted_);
            aborts.swap(abortRequests_);
        }
        for (auto& transfer : submitted) {
            // Both queues were swapped under one lock, so an abort that came right after its Send
            // is caught here, before any handle exists.
            if (aborts.erase(transfer->id) > 0) {
                Finish(*transfer, HttpResponse{false, 0, {}, "aborted"});
                continue;
            }
            StartTransfer(std::move(transfer));
        }
        // What is left names transfers started on earlier passes, or ones already finished.
        for (HttpRequestId id : aborts) {
            auto it = std::find_if(running_.begin(), running_.end(),
                                   [id](const auto& t) { return t->id == id; });
            if (it == running_.end()) continue;  // finished already
            curl_multi_remove_handle(multi_, (*it)->easy);
            Finish(**it, HttpResponse{false, 0, {}, "aborted"});
            running_.erase(it);
        }

        int still = 0;
        curl_multi_perform(multi_, &still);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            // Both values are copied out now because the message is no longer valid once its
            // handle is removed.
            CURL* easy = message->easy_handle;
            const CURLcode code = message->data.result;
            auto it = std::find_if(running_.begin(), running_.end(),
                                   [easy](const auto& t) { return t->easy == easy; });
            if (it == running_.end()) continue;
            Transfer& t = **it;
            HttpResponse response;
            // Any HTTP status counts as received, even 404. On failure the partial body is
            // dropped, and the client's own reasons come before libcurl's text, which would only
            // report a write error.
            if (code == CURLE_OK) {
                long status = 0;
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                response.received = true;
                response.status = static_cast<int>(status);
                response.body = std::move(t.body);
            } else if (t.overLimit) {
                response.error = "response body over " + std::to_string(t.limit) + " bytes";
            } else if (t.sinkFailure) {
                response.error = "body sink failed: " + Debug::Describe(t.sinkFailure);
            } else if (t.sinkStopped) {
                response.error = "stopped by the body sink";
            } else {
                response.error = t.error[0] ? std::string(t.error) : curl_easy_strerror(code);
            }
            curl_multi_remove_handle(multi_, easy);
            Finish(t, std::move(response));
            // Destroys the Transfer and its easy handle, so t and easy must not be used after
            // this.
            running_.erase(it);
        }
        // Sleeps until there is socket activity, a libcurl timer, a wakeup or one second has
        // passed. A wakeup sent before this call still ends it at once, so a request queued during
        // the pass is not left waiting.
        curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
}

}  // namespace vorn::engine
