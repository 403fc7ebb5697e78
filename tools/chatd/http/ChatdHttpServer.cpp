/*
 * Runs the chat service's HTTP side on one catch-all POST handler and a route table that can
 * change while it serves. A request is recorded, offered to the fault set for its path, then
 * passed to the log-report handler, to the protobuf route handler, or answered with 404. Both
 * handlers share the header checks, which verify timestamp, signature and nonce in that order. The
 * route table, faults, nonces and records sit behind one mutex, which is released before a route's
 * handler runs because such handlers may take it themselves. Start binds the port before its
 * thread begins accepting, and Stop wakes held requests before joining that thread.
 */
#include "tools/chatd/http/ChatdHttpServer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "api/logtracer/client/v1/error.pb.h"
#include "client/v2/dto/product/product_dto.pb.h"
#include "client/v2/dto/protocol.pb.h"
#include "client/v3beta/dto/shared/api.pb.h"
#include "tools/chatd/http/ChatdApiRoutes.h"

namespace vorn::chatd {
namespace {

namespace product = zezedu::client::v2::dto::product;
using google::protobuf::Message;

constexpr const char* kProtobuf = "application/x-protobuf";

// The service's own digest: lower-case hex MD5 of the text's bytes.
std::string Md5Hex(const std::string& text) {
    // The buffer fits the largest digest OpenSSL knows; EVP_Digest reports the bytes really
    // written, 16 for MD5, so the result has 32 characters.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    // Two hex digits and the terminating zero that snprintf writes.
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

// Empty text gives false. The unsigned char parameter matters, since isdigit is undefined for
// negative char values.
bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// An absent header and an empty one both give "", so callers need a single test for "missing".
std::string Header(const httplib::Request& req, const char* name) {
    return req.has_header(name) ? req.get_header_value(name) : std::string();
}

// The HTTP status is 200 for refusals too; the client learns the outcome from the code inside the
// APIResult.
void WriteResult(httplib::Response& res, const zezedu::client::v2::dto::APIResult& result) {
    res.status = 200;
    res.set_content(result.SerializeAsString(), kProtobuf);
}

// The socket of this exchange, found by its two ports: closing it with linger 0 after the
// handler makes the peer see a reset.
void ArmReset(const httplib::Request& req) {
    // Linux lists a process's open descriptors here by number, which is how the socket is reached
    // without the library handing it out.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        int fd = -1;
        try {
            fd = std::stoi(entry.path().filename().string());
        } catch (...) {
            // A name that is not a number is skipped rather than ending the search.
            continue;
        }
        sockaddr_storage local{};
        sockaddr_storage peer{};
        socklen_t localLength = sizeof local;
        socklen_t peerLength = sizeof peer;
        // Descriptors that are not connected sockets fail one of the two calls, and only IPv4 is
        // considered because the casts below read sockaddr_in.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 ||
            local.ss_family != AF_INET || peer.ss_family != AF_INET)
            continue;
        const auto* l = reinterpret_cast<const sockaddr_in*>(&local);
        const auto* p = reinterpret_cast<const sockaddr_in*>(&peer);
        // Ports in a sockaddr are in network byte order, those of the request in host order. A
        // client in the same process has the two ports swapped on its own socket, so only the
        // server's end matches.
        if (ntohs(l->sin_port) != req.local_port || ntohs(p->sin_port) != req.remote_port) continue;
        // Linger on with zero seconds makes the later close drop unsent data and send RST instead
        // of the usual FIN. Nothing is closed here; the library still owns the descriptor.
        linger abort{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        return;
    }
}

}  // namespace

std::vector<product::model::ProductChannel> ChatdHttpOptions::DefaultChannels() {
    std::vector<product::model::ProductChannel> channels(3);
    channels[0].set_sessiontype(0);
    channels[0].set_channeltype("single");
    channels[0].set_title("Private chat");
    channels[0].mutable_message()->set_uic(1);
    channels[0].mutable_message()->set_voice(1);
    channels[0].mutable_message()->set_msgfreq(3);
    channels[1].set_sessiontype(1);
    channels[1].set_channeltype("world");
    channels[1].set_title("World");
    channels[1].set_iconurl("https://icons.invalid/world.png");
    channels[1].mutable_message()->set_talk(1);
    channels[1].mutable_message()->set_msgfreq(5);
    channels[2].set_sessiontype(1);
    channels[2].set_channeltype("guild");
    channels[2].set_title("Guild");
    channels[2].mutable_message()->set_translate(1);
    return channels;
}

// The library gets one pattern for every POST path, and Handle looks the path up in routes_
// itself. That is why AddRoute can add or replace paths at any time without registering anything
// with the library.
ChatdHttpServer::ChatdHttpServer(ChatdState& state, ChatdHttpOptions options)
    : state_(state), options_(std::move(options)), server_(std::make_unique<httplib::Server>()) {
    // The address alone may be reused, so a restart binds at once beside the last run's
    // closing connections; a port that another service listens on stays refused (the
    // library's default also shares the port itself with whoever asks).
    server_->set_socket_options([](socket_t sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    AddDefaultRoutes();
    server_->Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        Handle(req, res);
    });
}

ChatdHttpServer::~ChatdHttpServer() {
    Stop();
}

// The general table goes in first, so the two routes built here replace entries of the same path.
// Their handlers capture this server, so a copy obtained from Route must not be called after the
// server is gone.
void ChatdHttpServer::AddDefaultRoutes() {
    for (auto& route : ChatdApiRoutes::All()) AddRoute(std::move(route));

    // What the product configuration holds: the realtime node, compression, channels, time.
    auto config = ChatdRoute::Of<product::ProductConfigRequest, product::ProductConfigResponse>(
        std::string(kV2Base) + "/sys/config", ChatdRoute::Generation::V2, ChatdRoute::Access::Open,
        [this](const product::ProductConfigRequest&, const ChatdCall& call) {
            product::ProductConfigResponse reply;
            reply.set_time(call.state.NowMs());
            // Read on each request, so an address set after Start shows up in the next answer.
            // RealtimeAddress takes mutex_, so this handler must not be called with it held.
            reply.mutable_node()->set_address(RealtimeAddress());
            reply.mutable_option()->set_compressenabled(options_.compressEnabled);
            for (const auto& channel : options_.channels) *reply.add_channels() = channel;
            return ChatdReply::Ok(reply);
        });
    AddRoute(std::move(config));
    auto channels =
        ChatdRoute::Of<product::ProductChannelListRequest, product::ProductChannelListResponse>(
            std::string(kV2Base) + "/product/channels", ChatdRoute::Generation::V2,
            ChatdRoute::Access::Open,
            [this](const product::ProductChannelListRequest&, const ChatdCall&) {
                product::ProductChannelListResponse reply;
                for (const auto& channel : options_.channels) *reply.add_list() = channel;
                return ChatdReply::Ok(reply);
            });
    AddRoute(std::move(channels));
}

// A call while already serving returns the current port and binds nothing. Port 0 in the options
// lets the system pick a free one; the real number is the return value and also goes into Url.
Result<int> ChatdHttpServer::Start() {
    if (thread_.joinable()) return port_;
    const int port = options_.port == 0 ? server_->bind_to_any_port(options_.host)
                     : server_->bind_to_port(options_.host, options_.port) ? options_.port
                                                                           : -1;
    if (port <= 0)
        return Result<int>::Fail(-1, "chatd: cannot listen on " + options_.host + ":" +
                                         std::to_string(options_.port) +
                                         " (in use by another program, or not this machine's)");
    port_ = port;
    {
        MutexLock lock(mutex_);
        // Without this reset, a Start after a Stop would leave Hold returning at once and delay
        // faults would have no effect.
        stopping_ = false;
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop before the accept loop runs would be lost (the loop would then never end), so
    // Start returns once it runs.
    while (!server_->is_running()) std::this_thread::yield();
    return port_;
}

// Can be called repeatedly or without a Start, and the destructor relies on that. The flag is set
// and announced before the join, because a worker sleeping in Hold would otherwise keep the join
// waiting for the rest of its delay.
void ChatdHttpServer::Stop() {
    {
        MutexLock lock(mutex_);
        stopping_ = true;
    }
    stopped_.NotifyAll();
    if (thread_.joinable()) {
        server_->stop();
        thread_.join();
    }
}

// Useful only after Start: until then the port is 0.
std::string ChatdHttpServer::Url() const {
    return "http://" + options_.host + ":" + std::to_string(port_);
}

void ChatdHttpServer::SetRealtimeAddress(std::string address) {
    MutexLock lock(mutex_);
    realtimeAddress_ = std::move(address);
}

std::string ChatdHttpServer::RealtimeAddress() const {
    MutexLock lock(mutex_);
    return realtimeAddress_;
}

void ChatdHttpServer::AddRoute(ChatdRoute route) {
    MutexLock lock(mutex_);
    // Copied first because the route is moved from below. Replacing a path keeps its place in the
    // order: adding /a, /b and /a again lists /a, /b.
    const std::string path = route.path;
    if (routes_.find(path) == routes_.end()) routeOrder_.push_back(path);
    routes_[path] = std::move(route);
}

std::vector<std::string> ChatdHttpServer::Paths() const {
    MutexLock lock(mutex_);
    return routeOrder_;
}

// Returns a copy, so the caller can use it without the lock while AddRoute replaces the original.
std::optional<ChatdRoute> ChatdHttpServer::Route(const std::string& path) const {
    MutexLock lock(mutex_);
    auto it = routes_.find(path);
    if (it == routes_.end()) return std::nullopt;
    return it->second;
}

// Replaces an earlier fault on the path along with its remaining count. The path needs no route,
// since faults are tried before the missing-route answer.
void ChatdHttpServer::SetFault(const std::string& path, ChatdFault fault) {
    MutexLock lock(mutex_);
    faults_[path] = std::move(fault);
}

void ChatdHttpServer::ClearFaults() {
    MutexLock lock(mutex_);
    faults_.clear();
}

std::vector<ChatdRecordedRequest> ChatdHttpServer::Requests() const {
    MutexLock lock(mutex_);
    return requests_;
}

// Leaves the parsed log reports in place; they are kept in a separate list.
void ChatdHttpServer::ClearRequests() {
    MutexLock lock(mutex_);
    requests_.clear();
}

std::vector<::logtracer::client::v1::LogReportRequest> ChatdHttpServer::LogReports() const {
    MutexLock lock(mutex_);
    return logReports_;
}

// Takes the lock itself, so callers must have released it. The first id is "trace-1".
std::string ChatdHttpServer::NextTraceId() {
    MutexLock lock(mutex_);
    return "trace-" + std::to_string(++traceCounter_);
}

// Waits for the given time or until Stop sets stopping_, whichever comes first.
void ChatdHttpServer::Hold(double seconds) {
    MutexLock lock(mutex_);
    stopped_.WaitFor(mutex_, std::chrono::duration<double>(seconds), [&] {
        // Tells the thread-safety analysis that the lock is held inside this lambda, which it
        // cannot work out by itself.
        mutex_.AssertHeld();
        return stopping_;
    });
}

void ChatdHttpServer::Handle(const httplib::Request& req, httplib::Response& res) {
    ChatdRecordedRequest record;
    record.path = req.path;
    record.body = req.body;
    // A query name that occurs twice keeps its last value, and the same goes for headers below.
    for (const auto& [name, value] : req.params) record.query[name] = value;
    for (const auto& [name, value] : req.headers) {
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        record.headers[lower] = value;
    }
    std::optional<ChatdRoute> route;
    {
        MutexLock lock(mutex_);
        // Copied under the lock, so the handler can run unlocked and a concurrent AddRoute cannot
        // change the route halfway through.
        if (auto it = routes_.find(req.path); it != routes_.end()) route = it->second;
    }
    const bool logReport = req.path == kLogReportPath;
    // Faults come before all checks, so even an unsigned request gets the faulty answer. A delay
    // fault returns false and the request then continues normally.
    if (!ApplyFault(req.path, route ? &*route : nullptr, req, res, record)) {
        if (logReport) {
            HandleLogReport(req, res, record);
        } else if (route) {
            HandleApi(*route, req, res, record);
        } else {
            res.status = 404;
            record.answer = 404;
        }
    }
    MutexLock lock(mutex_);
    // Stored once the answer is decided but before the library sends it, so a client that has its
    // reply will find the record. A delayed request appears only after its delay.
    requests_.push_back(std::move(record));
}

bool ChatdHttpServer::ApplyFault(const std::string& path, const ChatdRoute* route,
                                 const httplib::Request& req, httplib::Response& res,
                                 ChatdRecordedRequest& record) {
    ChatdFault fault;
    {
        MutexLock lock(mutex_);
        auto it = faults_.find(path);
        if (it == faults_.end()) return false;
        fault = it->second;
        // With times = 2, the first request leaves 1, the second reaches 0 and removes the fault,
        // and the third is answered properly. A negative count is never lowered, so that fault
        // stays until it is replaced or cleared. The copy above is needed because the erase
        // destroys the entry.
        if (it->second.times > 0 && --it->second.times == 0) faults_.erase(it);
    }
    zezedu::client::v2::dto::APIResult result;
    result.mutable_meta()->set_traceid(NextTraceId());
    result.mutable_meta()->set_version(std::string(kVersion));
    switch (fault.kind) {
        case ChatdFault::Kind::Code:
        case ChatdFault::Kind::AuthExpired:
            result.set_code(fault.kind == ChatdFault::Kind::AuthExpired ? 2008 : fault.code);
            result.set_msg(fault.msg);
            WriteResult(res, result);
            record.answer = result.code();
            return true;
        case ChatdFault::Kind::Status500:
            res.status = 500;
            record.answer = 500;
            return true;
        case ChatdFault::Kind::EmptyBody:
            res.status = 200;
            record.answer = 200;
            return true;
        case ChatdFault::Kind::Garbage:
            res.status = 200;
            res.set_content(std::string("\xff\xff\xff\xff garbage", 12), kProtobuf);
            record.answer = 200;
            return true;
        case ChatdFault::Kind::BadData:
            result.set_code(2000);
            result.set_msg("success");
            // A field 1 string that claims more bytes than follow: no reply type parses it.
            result.set_data(std::string("\x0a\x7f\x01", 3));
            WriteResult(res, result);
            record.answer = 2000;
            return true;
        case ChatdFault::Kind::Delay:
            // Back in Handle the usual checks follow, so the Timestamp is compared with the clock
            // as it stands after the wait.
            Hold(fault.delaySeconds);
            return false;
        case ChatdFault::Kind::Reset:
            ArmReset(req);
            // Promises one byte and then refuses to deliver it, so the library gives up on the
            // response and closes the connection; the linger setting turns that close into a
            // reset.
            res.set_content_provider(1, kProtobuf,
                                     [](size_t, size_t, httplib::DataSink&) { return false; });
            // Neither a result code nor an HTTP status reaches the client, so -1 marks the record.
            record.answer = -1;
            return true;
    }
    (void)route;
    return false;
}

// Returns nothing when the headers pass, otherwise the refusal for the first check that failed.
// Log reports skip the ProductId check and are signed with their own key.
std::optional<ChatdReply> ChatdHttpServer::CheckHeaders(const httplib::Request& req,
                                                        bool logReport) {
    const std::string productId = Header(req, "ProductId");
    const std::string timestamp = Header(req, "Timestamp");
    const std::string nonce = Header(req, "Nonce");
    const std::string sign = Header(req, "Sign");
    for (const auto& [name, value] : {std::pair{"Timestamp", &timestamp},
                                      std::pair{"Nonce", &nonce}, std::pair{"Sign", &sign}}) {
        if (value->empty())
            return ChatdReply::Fail(2002, std::string("header ") + name + " is missing");
    }
    if (!logReport) {
        if (productId.empty()) return ChatdReply::Fail(2002, "header ProductId is missing");
        if (productId != state_.product().id)
            return ChatdReply::Fail(2007, "unknown product " + productId);
    }
    const int64_t now = state_.NowMs();
    // Must come before stoll, which throws on text without a number; 13 digits also fit easily
    // into 64 bits.
    if (timestamp.size() != 13 || !AllDigits(timestamp))
        return ChatdReply::Fail(2002, "Timestamp is not 13 digits of milliseconds");
    // The limit counts in both directions and is itself allowed: with the default 300000 ms, a
    // timestamp exactly 300000 ms off passes and 300001 is refused.
    if (std::llabs(std::stoll(timestamp) - now) > options_.timestampWindowMs)
        return ChatdReply::Fail(2005, "Timestamp is too far from the service's clock");
    // For nonce n1, product p1 and timestamp 1700000000000 the hashed text is
    // "nonce=n1&productId=p1&timestamp=1700000000000&" followed by the product key. The field
    // order is part of the signature, and the hex must be lower case to match.
    const std::string expected =
        logReport
            ? Md5Hex("nonce=" + nonce + "&timestamp=" + timestamp + "&" + options_.logUploadSignKey)
            : Md5Hex("nonce=" + nonce + "&productId=" + productId + "&timestamp=" + timestamp +
                     "&" + state_.product().key);
    if (sign != expected) return ChatdReply::Fail(2003, "Sign does not match");
    // Last on purpose: a request refused by an earlier check does not use up its nonce. One
    // refused later, for its body or login, does.
    if (!UseNonce(nonce, now)) return ChatdReply::Fail(2003, "Nonce was used already");
    return std::nullopt;
}

bool ChatdHttpServer::UseNonce(const std::string& nonce, int64_t now) {
    MutexLock lock(mutex_);
    // Twice the window is needed because a timestamp may lie a full window ahead. With a 300000 ms
    // window, a request accepted at T with timestamp T+300000 would still pass the clock check at
    // T+600000, and its nonce is still remembered then. The map is sorted by time, so the loop
    // stops at the first entry young enough to keep.
    while (!noncesByTime_.empty() &&
           now - noncesByTime_.begin()->first > 2 * options_.timestampWindowMs) {
        nonces_.erase(noncesByTime_.begin()->second);
        noncesByTime_.erase(noncesByTime_.begin());
    }
    // Testing and marking are one step under the lock, so of two simultaneous requests with the
    // same nonce only one gets through.
    if (!nonces_.insert(nonce).second) return false;
    noncesByTime_.emplace(now, nonce);
    return true;
}

void ChatdHttpServer::HandleApi(const ChatdRoute& route, const httplib::Request& req,
                                httplib::Response& res, ChatdRecordedRequest& record) {
    zezedu::client::v2::dto::APIResult result;
    result.mutable_meta()->set_traceid(NextTraceId());
    result.mutable_meta()->set_version(std::string(kVersion));
    auto answer = [&](const ChatdReply& reply) {
        result.set_code(reply.code);
        result.set_msg(reply.msg);
        // Only a success carries data; for other codes the client sees just code and message.
        if (reply.code == 2000) result.set_data(reply.data);
        WriteResult(res, result);
        record.answer = reply.code;
    };
    // Headers are judged before the body is parsed, so a badly signed request gets its signature
    // error whatever its body holds.
    if (auto refused = CheckHeaders(req, false)) return answer(*refused);

    // The prototype makes an empty message of the route's own type, so this function handles every
    // path without knowing the types.
    std::unique_ptr<Message> request(route.requestPrototype->New());
    // An empty body parses as a message with nothing set and is refused further down for its
    // missing envelope.
    if (!request->ParseFromString(req.body))
        return answer(ChatdReply::Fail(2002, "body is not a " + request->GetTypeName()));
    // The envelope of the path's generation, naming this product.
    const auto* field = request->GetDescriptor()->FindFieldByNumber(1);
    const auto* envelopeType = route.generation == ChatdRoute::Generation::V2
                                   ? zezedu::client::v2::dto::APIRequest::descriptor()
                                   : zezedu::client::v3beta::dto::shared::APIRequest::descriptor();
    // This tests the route's request type, not what the client sent, hence 2004 instead of the
    // 2002 used for bad bodies. Comparing descriptor pointers works because each generated type
    // has a single descriptor.
    if (!field || field->name() != "base" || field->message_type() != envelopeType)
        return answer(ChatdReply::Fail(2004, "route has no envelope of its generation"));
    if (!request->GetReflection()->HasField(*request, field))
        return answer(ChatdReply::Fail(2002, "the envelope base is missing"));
    const Message& base = request->GetReflection()->GetMessage(*request, field);
    // Reflection reads the field by name, so the same code serves the envelope types of both
    // generations.
    const auto* productField = base.GetDescriptor()->FindFieldByName("productId");
    if (base.GetReflection()->GetString(base, productField) != state_.product().id)
        return answer(ChatdReply::Fail(2002, "the envelope base names another product"));

    std::optional<ChatdLogin> login;
    if (route.access == ChatdRoute::Access::LoggedIn) {
        const std::string token = Header(req, "apiToken");
        if (token.empty()) return answer(ChatdReply::Fail(2007, "apiToken is missing"));
        // A missing token gives 2007 above, while one the state does not know gives 2008, the same
        // code as the AuthExpired fault.
        login = state_.FindLogin(state_.product().id, token);
        if (!login) return answer(ChatdReply::Fail(2008, "apiToken is expired"));
    }
    // Set before the handler runs, so a request whose handler answers with an error still counts
    // as accepted.
    record.accepted = true;
    ChatdCall call{*request, login, state_};
    // A route without a handler answers success with a default message of its reply type.
    if (!route.handler) {
        std::unique_ptr<Message> empty(route.replyPrototype->New());
        return answer(ChatdReply::Ok(*empty));
    }
    answer(route.handler(call));
}

void ChatdHttpServer::HandleLogReport(const httplib::Request& req, httplib::Response& res,
                                      ChatdRecordedRequest& record) {
    // Refusals here use the log service's own Error message rather than an APIResult. The HTTP
    // status stays 200 while the error and the record carry 400; the readable text goes into
    // reason and the enum's name into message.
    auto fail = [&](int reason, const std::string& text) {
        ::logtracer::client::v1::Error error;
        error.set_code(400);
        error.set_reason(text);
        error.set_message(::logtracer::client::v1::ErrorReason_Name(
            static_cast<::logtracer::client::v1::ErrorReason>(reason)));
        res.status = 200;
        res.set_content(error.SerializeAsString(), kProtobuf);
        record.answer = 400;
    };
    // Only the text of the header refusal is passed on; its 2002, 2003 or 2005 code is dropped.
    if (auto refused = CheckHeaders(req, true)) return fail(2, refused->msg);
    ::logtracer::client::v1::LogReportRequest report;
    if (!report.ParseFromString(req.body)) return fail(0, "body is not a LogReportRequest");
    {
        MutexLock lock(mutex_);
        logReports_.push_back(std::move(report));
    }
    // Success has no body, which is how a client tells it from a refusal with the same HTTP
    // status.
    res.status = 200;
    record.answer = 200;
}

}  // namespace vorn::chatd
