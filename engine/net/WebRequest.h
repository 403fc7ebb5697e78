#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/HttpResponse.h"

namespace vorn::engine {

struct WebRequestOptions {
    std::string url;
    std::string body;
    std::string contentType;
    std::string accept;
    // More headers, in order; empty values are dropped.
    std::vector<std::pair<std::string, std::string>> headers;
    // Connecting, and any stretch without a byte moving either way.
    int readWriteTimeoutMs = 10000;
    // The whole exchange.
    int timeoutMs = 100000;
    // Asks for a gzip or deflate body and decodes it.
    bool decompress = true;
    // Redirects followed, to http and https only.
    int maxRedirects = 1;
    bool keepAlive = true;
    // The most body bytes after decoding; past it the exchange fails.
    size_t maxResponseBytes = size_t{64} << 20;
};

// The engine's synchronous web request: one exchange on libcurl's easy interface, on the
// calling thread. Requests to one host wait while the process-wide connection limit for
// that host is reached.
class WebRequest {
public:
    // Blocks until the exchange ends; never throws.
    static HttpResponse Post(const WebRequestOptions& options);

    static void SetDefaultConnectionLimit(int limit);
    static int DefaultConnectionLimit();
};

}  // namespace vorn::engine
