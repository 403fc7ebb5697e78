#pragma once

#include <string>

namespace vorn::engine {

// Levels of the HTTP client's own log, numbered as its callers number them.
enum class HttpLogLevel { All = 0, Information = 1, Warning = 2, Error = 3, Exception = 4 };

// Where the HTTP client writes its log entries (the engine console unless one is set).
// Entries name the URL without its query, the status and the body length, never body bytes.
// Called on the client's network thread.
class HttpLogOutput {
public:
    virtual ~HttpLogOutput() = default;
    virtual void Write(HttpLogLevel level, const std::string& entry) = 0;
};

}  // namespace vorn::engine
