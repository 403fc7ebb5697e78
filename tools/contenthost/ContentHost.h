#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/ThreadSafety.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace vorn::tools {

// A content host for tests and the demo: serves the files of one folder over HTTP on
// 127.0.0.1 (the remote configuration, package versions, manifests, package files and the
// speed-test file are all plain files there). Only files inside the folder are served; a path
// that leaves it, or names a folder, answers 404.
//
// Fault hooks are set per request path as the client asks for it ("/pkg/abc.bundle", without
// the query), or "*" for every path; each applies to the next `times` requests of that path
// (-1: every request), the oldest hook first. Any thread.
class ContentHost {
public:
    explicit ContentHost(std::string root);
    ~ContentHost();
    ContentHost(const ContentHost&) = delete;
    ContentHost& operator=(const ContentHost&) = delete;

    // Listens on 127.0.0.1 (port 0: any free port); false when it cannot bind, as when another
    // program listens on the port.
    bool Start(int port = 0);
    void Stop();
    int port() const { return port_; }
    // "http://127.0.0.1:<port>".
    std::string baseUrl() const;
    const std::string& root() const { return root_; }

    // Answers with the status and no file.
    void FailTimes(const std::string& path, int times, int status = 500);
    // Sends the first `afterBytes` bytes, then holds the connection until ReleaseStalls or
    // Stop; a released transfer sends the rest.
    void Stall(const std::string& path, int64_t afterBytes = 0, int times = -1);
    void ReleaseStalls();
    // Sends the file with one byte changed.
    void Corrupt(const std::string& path, int times = 1);
    // Sends only the first `keepBytes` bytes, with a length that matches them.
    void Truncate(const std::string& path, int64_t keepBytes, int times = 1);
    // Sends at most this many bytes per second (real time).
    void SlowRate(const std::string& path, int64_t bytesPerSecond, int times = -1);
    // Answers 302 to the location.
    void Redirect(const std::string& path, const std::string& location, int times = -1);
    void ClearFaults();

    // Requests seen for the path (query cut), or for every path with "*".
    int Hits(const std::string& path) const;
    std::vector<std::string> Requests() const;
    void ClearRequests();
    // Waits (real time) until the path was asked for at least n times.
    bool WaitForHits(const std::string& path, int n, double timeoutSeconds = 10.0) const;
    // Number of transfers held by a stall right now.
    int stalled() const;
    // Waits (real time) until at least n transfers are held by a stall.
    bool WaitForStalled(int n, double timeoutSeconds = 10.0) const;

private:
    enum class Kind { Fail, Stall, Corrupt, Truncate, Slow, Redirect };
    struct Fault {
        Kind kind;
        int times;  // -1: always
        int status = 500;
        int64_t amount = 0;
        std::string location;
    };

    void Handle(const httplib::Request& request, httplib::Response& response);
    std::vector<Fault> TakeFaults(const std::string& path) REQUIRES(mutex_);
    void AddFault(const std::string& path, Fault fault);
    std::string Resolve(const std::string& path) const;

    std::string root_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::atomic<int> port_{0};

    mutable Mutex mutex_;
    mutable CondVar changed_;
    std::map<std::string, std::vector<Fault>> faults_ GUARDED_BY(mutex_);
    std::vector<std::string> requests_ GUARDED_BY(mutex_);
    std::map<std::string, int> hits_ GUARDED_BY(mutex_);
    uint64_t releases_ GUARDED_BY(mutex_) = 0;
    int stalled_ GUARDED_BY(mutex_) = 0;
    bool stopping_ GUARDED_BY(mutex_) = false;
};

}  // namespace vorn::tools
