#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "api/logtracer/client/v1/tracer.pb.h"
#include "client/v2/dto/product/model/product_model.pb.h"
#include "engine/core/Result.h"
#include "engine/core/ThreadSafety.h"
#include "tools/chatd/http/ChatdFault.h"
#include "tools/chatd/http/ChatdRoute.h"
#include "tools/chatd/state/ChatdState.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace vorn::chatd {

struct ChatdHttpOptions {
    std::string host = "127.0.0.1";
    int port = 0;
    // The key the log-report endpoint shares with its clients for its "Sign".
    std::string logUploadSignKey = "VLogTracer0Key16";
    // How far a request's "Timestamp" may be from the service's clock.
    int64_t timestampWindowMs = 5 * 60 * 1000;
    // What "/sys/config" announces.
    int32_t compressEnabled = 0;
    std::vector<zezedu::client::v2::dto::product::model::ProductChannel> channels =
        DefaultChannels();

    static std::vector<zezedu::client::v2::dto::product::model::ProductChannel> DefaultChannels();
};

// One request as the service received it.
struct ChatdRecordedRequest {
    std::string path;
    // Header names in lower case.
    std::map<std::string, std::string> headers;
    // The query, decoded.
    std::map<std::string, std::string> query;
    std::string body;
    // The APIResult code answered, or the HTTP status where there was none.
    int answer = 0;
    // The headers, the body and its envelope passed the service's checks (and the login, on a
    // path that needs one), so the path's own handling decided the answer.
    bool accepted = false;
};

// The HTTP side of the development chat service on 127.0.0.1: the protobuf API of both
// generations under "/spi/v2" and "/spi/v3beta", the auth-code request and the log report.
// It checks what the real service checks: the four signing headers, the "Sign" recomputed
// from Nonce, ProductId, Timestamp and the product key, a 13-digit Timestamp near its clock, a
// nonce used once, a body of the path's request type whose envelope `base` is of the path's
// generation and names the product, and an API token on every path that needs a login. It
// answers `v2.dto.APIResult` envelopes. Fault hooks per path let tests break it on purpose.
//
// Threads: requests run on the server's worker threads; everything the server keeps sits
// behind its lock, and tests may change faults and read records from any thread.
class ChatdHttpServer {
public:
    static constexpr std::string_view kV2Base = "/spi/v2";
    static constexpr std::string_view kV3Base = "/spi/v3beta";
    static constexpr std::string_view kAuthCodePath = "/ext/spi/v2/auth/login/role";
    static constexpr std::string_view kLogReportPath = "/logtracer/api/client/v1/log/report";
    static constexpr std::string_view kVersion = "chatd-1";

    ChatdHttpServer(ChatdState& state, ChatdHttpOptions options);
    ~ChatdHttpServer();
    ChatdHttpServer(const ChatdHttpServer&) = delete;
    ChatdHttpServer& operator=(const ChatdHttpServer&) = delete;

    // Binds and starts serving; the port bound.
    Result<int> Start();
    // Ends held requests and stops serving.
    void Stop();
    int port() const { return port_; }
    // "http://host:port": the service address the client is given.
    std::string Url() const;

    // The "host:port" that "/sys/config" announces as the realtime node.
    void SetRealtimeAddress(std::string address);
    std::string RealtimeAddress() const;

    // Adds a path, or replaces the one with the same path.
    void AddRoute(ChatdRoute route);
    // Every path, full (base included), in order.
    std::vector<std::string> Paths() const;
    std::optional<ChatdRoute> Route(const std::string& path) const;

    void SetFault(const std::string& path, ChatdFault fault);
    void ClearFaults();

    std::vector<ChatdRecordedRequest> Requests() const;
    void ClearRequests();
    std::vector<::logtracer::client::v1::LogReportRequest> LogReports() const;

private:
    struct Checked;

    void Handle(const httplib::Request& req, httplib::Response& res);
    void HandleApi(const ChatdRoute& route, const httplib::Request& req, httplib::Response& res,
                   ChatdRecordedRequest& record);
    void HandleLogReport(const httplib::Request& req, httplib::Response& res,
                         ChatdRecordedRequest& record);
    // True when the fault answered the request already.
    bool ApplyFault(const std::string& path, const ChatdRoute* route, const httplib::Request& req,
                    httplib::Response& res, ChatdRecordedRequest& record);
    std::optional<ChatdReply> CheckHeaders(const httplib::Request& req, bool logReport);
    bool UseNonce(const std::string& nonce, int64_t now);
    void Hold(double seconds);
    std::string NextTraceId();
    void AddDefaultRoutes();

    ChatdState& state_;
    const ChatdHttpOptions options_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    mutable Mutex mutex_;
    CondVar stopped_;
    bool stopping_ GUARDED_BY(mutex_) = false;
    std::string realtimeAddress_ GUARDED_BY(mutex_);
    std::map<std::string, ChatdRoute> routes_ GUARDED_BY(mutex_);
    std::vector<std::string> routeOrder_ GUARDED_BY(mutex_);
    std::map<std::string, ChatdFault> faults_ GUARDED_BY(mutex_);
    // The nonces of the last two time windows, and the same by the time each was used, so
    // that forgetting the old ones does not walk the rest on every request.
    std::set<std::string> nonces_ GUARDED_BY(mutex_);
    std::multimap<int64_t, std::string> noncesByTime_ GUARDED_BY(mutex_);
    std::vector<ChatdRecordedRequest> requests_ GUARDED_BY(mutex_);
    std::vector<::logtracer::client::v1::LogReportRequest> logReports_ GUARDED_BY(mutex_);
    uint64_t traceCounter_ GUARDED_BY(mutex_) = 0;
};

}  // namespace vorn::chatd
