#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Coroutine.h"
#include "engine/net/HttpClient.h"

namespace vorn::engine {

enum class WebRequestResult { InProgress, Success, ConnectionError, ProtocolError };

// An HTTP GET through the engine's HTTP client, the engine's web request as the launcher uses
// it: Get, an optional time-out in seconds, SendWebRequest, then await it on the main thread
// (it is an LoadOperation) and read the result, the status, the body and the error text.
// Only http and https are fetched, redirects included. A request that is disposed or
// destroyed while under way aborts its transfer, so an abandoned request holds nothing.
// Main thread.
class WebGetRequest : public LoadOperation, public std::enable_shared_from_this<WebGetRequest> {
public:
    // The client defaults to the process-wide one.
    static std::shared_ptr<WebGetRequest> Get(std::string url,
                                              std::shared_ptr<HttpClient> client = nullptr);
    ~WebGetRequest() override;
    WebGetRequest(const WebGetRequest&) = delete;
    WebGetRequest& operator=(const WebGetRequest&) = delete;

    // Seconds for the whole exchange; 0 leaves the client's own limit.
    int timeout() const { return timeoutSeconds_; }
    void SetTimeout(int seconds) { timeoutSeconds_ = seconds; }
    void SetMaxResponseBytes(size_t bytes) { maxResponseBytes_ = bytes; }

    // Starts the exchange once; answers this request to await.
    std::shared_ptr<WebGetRequest> SendWebRequest();
    // Aborts an exchange under way; the request completes as a connection error "aborted".
    void Dispose();

    const std::string& url() const { return url_; }
    WebRequestResult result() const { return result_; }
    // Success: a status of 200 to 299. ProtocolError: another status came back.
    bool succeeded() const { return result_ == WebRequestResult::Success; }
    int responseCode() const { return status_; }
    // Empty on success.
    const std::string& error() const { return error_; }
    const std::string& text() const { return body_; }
    uint64_t downloadedBytes() const { return body_.size(); }

private:
    WebGetRequest(std::string url, std::shared_ptr<HttpClient> client);
    void Finish(HttpResponse response);

    std::string url_;
    std::shared_ptr<HttpClient> client_;
    int timeoutSeconds_ = 0;
    size_t maxResponseBytes_ = 0;
    bool sent_ = false;
    HttpRequestId id_ = 0;
    WebRequestResult result_ = WebRequestResult::InProgress;
    int status_ = 0;
    std::string error_;
    std::string body_;
};

}  // namespace vorn::engine
