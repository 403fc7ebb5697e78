/*
 * Performs a blocking POST with a fresh libcurl easy handle per call and caps how many run at once
 * against one host. Post builds the headers and options, waits at the shared HostGate for a place,
 * runs the transfer with OnBody collecting into a Sink, gives the place back and turns the curl
 * code into an HttpResponse. The limit and the gate are process-wide, so calls on different
 * threads can hold each other up.
 */
#include "engine/net/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <map>

#include "engine/core/ThreadSafety.h"
#include "engine/net/CurlGlobal.h"
#include "engine/net/TransferPolicy.h"

namespace vorn::engine {
namespace {

std::atomic<int> g_connectionLimit{2};

// Exchanges in progress per host, to hold the connection limit.
class HostGate {
public:
    // Blocks until the host has fewer open exchanges than the limit, which counts as at least 1 so
    // that a limit of 0 cannot block callers for good. Each Enter needs one Leave.
    void Enter(const std::string& host) {
        MutexLock lock(mutex_);
        changed_.Wait(mutex_, [&] {
            mutex_.AssertHeld();
            return open_[host] < std::max(1, g_connectionLimit.load());
        });
        ++open_[host];
    }
    void Leave(const std::string& host) {
        {
            MutexLock lock(mutex_);
            // Erasing an idle host keeps the map from growing with the hosts contacted.
            if (--open_[host] <= 0) open_.erase(host);
        }
        changed_.NotifyAll();
    }

private:
    Mutex mutex_;
    CondVar changed_;
    std::map<std::string, int> open_ GUARDED_BY(mutex_);
};

HostGate& Gate() {
    static HostGate gate;
    return gate;
}

// Makes the gate's key from host and port, with the scheme's default port filled in, so an http
// URL without a port and one that names port 80 share a count. A URL that does not parse gives an
// empty key.
std::string HostOf(const std::string& url) {
    std::string host;
    CURLU* parsed = curl_url();
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* part = nullptr;
        if (curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK) host = part;
        curl_free(part);
        if (curl_url_get(parsed, CURLUPART_PORT, &part, CURLU_DEFAULT_PORT) == CURLUE_OK)
            host += ":" + std::string(part);
        curl_free(part);
    }
    curl_url_cleanup(parsed);
    return host;
}

struct Sink {
    std::string body;
    size_t limit = 0;
    bool overLimit = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& sink = *static_cast<Sink*>(user);
    const size_t n = size * count;
    // With a limit of 10 and 8 bytes held, 2 more are taken but 3 are refused whole. Returning 0
    // for a non-empty chunk makes libcurl fail the transfer, and overLimit tells Post why.
    if (sink.body.size() + n > sink.limit) {
        sink.overLimit = true;
        return 0;
    }
    sink.body.append(data, n);
    return n;
}

}  // namespace

HttpResponse WebRequest::Post(const WebRequestOptions& options) {
    EnsureCurlGlobalInit();
    HttpResponse response;
    CURL* easy = curl_easy_init();
    if (!easy) {
        response.error = "could not make a transfer";
        return response;
    }
    Sink sink;
    sink.limit = options.maxResponseBytes;
    char error[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    auto add = [&](const std::string& name, const std::string& value) {
        if (!name.empty() && !value.empty())
            headers = curl_slist_append(headers, (name + ": " + value).c_str());
    };
    add("Content-Type", options.contentType);
    add("Accept", options.accept);
    for (const auto& [name, value] : options.headers) add(name, value);
    if (!options.keepAlive) headers = curl_slist_append(headers, "Connection: close");
    // A header name with nothing after the colon removes that header, so libcurl does not hold
    // back a larger body to wait for a 100 Continue.
    headers = curl_slist_append(headers, "Expect:");

    // Rounded up to whole seconds, at least 1: 1500 ms gives 2499 / 1000 = 2. A time of 0 would
    // turn libcurl's stall check off.
    const long stallSeconds = std::max(1, (options.readWriteTimeoutMs + 999) / 1000);
    curl_easy_setopt(easy, CURLOPT_URL, options.url.c_str());
    TransferPolicy::Apply(easy, std::max(0, options.maxRedirects));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying, so the body must stay unchanged until the
    // transfer ends. The explicit size lets it contain zero bytes.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, options.body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(options.body.size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(options.readWriteTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeoutMs));
    if (options.decompress) curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");

    const std::string host = HostOf(options.url);
    Gate().Enter(host);
    const CURLcode code = curl_easy_perform(easy);
    Gate().Leave(host);

    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        response.received = true;
        response.status = static_cast<int>(status);
        response.body = std::move(sink.body);
    } else if (sink.overLimit) {
        response.error = "response body over " + std::to_string(sink.limit) + " bytes";
    } else {
        // The buffer stays empty when libcurl has no detail to give; the code's general text then
        // serves.
        response.error = error[0] ? std::string(error) : curl_easy_strerror(code);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    return response;
}

void WebRequest::SetDefaultConnectionLimit(int limit) {
    g_connectionLimit = limit;
}

int WebRequest::DefaultConnectionLimit() {
    return g_connectionLimit.load();
}

}  // namespace vorn::engine
