#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::engine {

enum class HttpMethod { Get, Post };

// One request for the HTTP client. What is not set takes the client's settings.
struct HttpRequest {
    HttpMethod method = HttpMethod::Post;
    std::string url;
    // Sent in this order; a header whose value is empty is dropped.
    std::vector<std::pair<std::string, std::string>> headers;
    // The raw body of a POST.
    std::string body;
    // Off: the connection closes after this exchange ("Connection: close").
    bool keepAlive = true;
    // On: no cache on the way may answer from storage ("Cache-Control: no-cache"). The
    // client itself keeps no response cache.
    bool disableCache = false;
    // Asks for a gzip or deflate body and decodes it.
    bool acceptCompressed = false;
    // Redirects followed (to http and https only); 0: a redirect is the response.
    long maxRedirects = 0;
    std::optional<double> connectTimeoutSeconds;
    // The whole exchange, connecting included.
    std::optional<double> timeoutSeconds;
    // The most body bytes (after decoding) the response may carry; past it the transfer stops
    // and completes without a response.
    std::optional<size_t> maxResponseBytes;
    // When set, the body is handed over piece by piece on the network thread instead of being
    // collected (a download to a file); false stops the transfer, which then completes without
    // a response.
    std::function<bool(std::string_view piece)> bodySink;
};

}  // namespace vorn::engine
