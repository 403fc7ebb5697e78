/*
 * Runs one GET through an HttpClient and turns the outcome into a result, a status, an error text
 * and a body. Get makes the request, SendWebRequest starts it once, and the client's callback, a
 * refused send or Dispose all end in Finish, which fills the fields and then completes the
 * operation for whoever awaits it.
 */
#include "engine/net/WebGetRequest.h"

#include "engine/core/MainThreadCheck.h"
#include "engine/net/TransferPolicy.h"

namespace vorn::engine {

WebGetRequest::WebGetRequest(std::string url, std::shared_ptr<HttpClient> client)
    : url_(std::move(url)), client_(client ? std::move(client) : HttpClient::Shared()) {}

std::shared_ptr<WebGetRequest> WebGetRequest::Get(std::string url,
                                                  std::shared_ptr<HttpClient> client) {
    VORN_MAIN_THREAD_ONLY("WebGetRequest::Get");
    // The constructor is private, which rules out make_shared; shared ownership is needed because
    // SendWebRequest calls shared_from_this.
    return std::shared_ptr<WebGetRequest>(new WebGetRequest(std::move(url), std::move(client)));
}

WebGetRequest::~WebGetRequest() {
    if (sent_ && !isDone()) client_->Abort(id_);
}

std::shared_ptr<WebGetRequest> WebGetRequest::SendWebRequest() {
    VORN_MAIN_THREAD_ONLY("WebGetRequest::SendWebRequest");
    auto self = shared_from_this();
    if (sent_) return self;
    sent_ = true;
    HttpRequest request;
    request.method = HttpMethod::Get;
    request.url = url_;
    request.maxRedirects = TransferPolicy::kMaxRedirects;
    if (timeoutSeconds_ > 0) request.timeoutSeconds = timeoutSeconds_;
    if (maxResponseBytes_ > 0) request.maxResponseBytes = maxResponseBytes_;
    // A strong pointer here would let the client's callback keep the request alive, and the
    // destructor could not abort an abandoned transfer.
    std::weak_ptr<WebGetRequest> weak = self;
    auto sent = client_->Send(std::move(request), [weak](HttpResponse response) {
        if (auto request = weak.lock()) request->Finish(std::move(response));
    });
    if (!sent) {
        HttpResponse refused;
        refused.error = sent.message();
        Finish(std::move(refused));
    } else {
        id_ = *sent;
    }
    return self;
}

void WebGetRequest::Dispose() {
    VORN_MAIN_THREAD_ONLY("WebGetRequest::Dispose");
    if (sent_ && !isDone()) {
        client_->Abort(id_);
        HttpResponse aborted;
        aborted.error = "aborted";
        Finish(std::move(aborted));
    }
}

// The first outcome stands: a response that arrives after Dispose is dropped. Complete comes last
// so that an awaiter finds the fields set.
void WebGetRequest::Finish(HttpResponse response) {
    if (isDone()) return;
    status_ = response.status;
    if (!response.received) {
        result_ = WebRequestResult::ConnectionError;
        error_ = response.error.empty() ? "no response" : response.error;
    } else if (response.status >= 200 && response.status < 300) {
        result_ = WebRequestResult::Success;
        body_ = std::move(response.body);
    } else {
        result_ = WebRequestResult::ProtocolError;
        error_ = "HTTP/1.1 " + std::to_string(response.status);
        body_ = std::move(response.body);
    }
    Complete();
}

}  // namespace vorn::engine
