#pragma once

#include <string>

namespace vorn::engine {

// What came back for one request.
struct HttpResponse {
    // False when no response came: no connection, a time-out, an abort, a broken transfer or a
    // body past its limit. Status and body are then empty.
    bool received = false;
    int status = 0;
    std::string body;
    // Why no response came (for logs; never carries body bytes).
    std::string error;

    // A status of 200 to 299, or 304 (not modified).
    bool IsSuccess() const {
        return received && ((status >= 200 && status < 300) || status == 304);
    }
};

}  // namespace vorn::engine
