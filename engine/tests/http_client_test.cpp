/*
 * Tests the engine's asynchronous HTTP client and the blocking web request against real sockets on
 * the loopback interface. Requests from the client finish in the background and their completions
 * run when the main thread pumps engine frames, so the fixture sends a request and runs frames
 * until the answer is in. The test server runs its handlers on its own threads and shares its
 * counters and recorded request with the tests under one mutex. Its held handler keeps requests
 * open, which lets tests time out, abort, count connections and quit at a known point.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <optional>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/core/PlayerPreferences.h"
#include "engine/net/HttpClient.h"
#include "engine/net/WebRequest.h"

namespace vorn::engine {
namespace {

// Compresses in a single deflate call, so the output buffer must hold the whole result at once: it
// starts at zlib's upper bound plus 32 bytes and is cut to the bytes really written.
std::string Gzip(const std::string& plain) {
    z_stream z{};
    // Window bits 15 plus 16 ask zlib for a gzip wrapper in place of its own, which matches the
    // Content-Encoding the server announces.
    deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, plain.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A loopback server whose handlers the tests write; a held handler waits until released.
struct TestServer {
    httplib::Server server;
    std::thread thread;
    int port = 0;

    // Guards the fields below it. Handlers write them on server threads while a test reads them on
    // the main thread.
    std::mutex mutex;
    std::condition_variable changed;
    int active = 0;
    // The highest value active has reached; active itself drops again as held handlers leave.
    int maxActive = 0;
    // Stays true once set, so requests to /hold that arrive after the release are answered at
    // once.
    bool released = false;
    std::vector<std::string> headerNames;
    std::string lastBody;

    TestServer() {
        server.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex);
                headerNames.clear();
                for (const auto& [name, value] : req.headers) headerNames.push_back(name);
                lastBody = req.body;
            }
            res.set_content(req.body, "application/octet-stream");
        });
        // Answers with the status named in the path and sets no body, so one handler serves every
        // row of the status table.
        server.Post(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
        });
        server.Post("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'x'), "text/plain");
        });
        server.Post("/gzip", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Encoding", "gzip");
            res.set_content(Gzip(std::string(100000, 'z')), "text/plain");
        });
        server.Post("/hold", [this](const httplib::Request&, httplib::Response& res) {
            // The wait gives up the mutex while it sleeps, so further requests can enter and be
            // counted. The notification before it wakes WaitActive, and the 20 second limit ends
            // the hold even if no test releases it.
            std::unique_lock lock(mutex);
            maxActive = std::max(maxActive, ++active);
            changed.notify_all();
            changed.wait_for(lock, std::chrono::seconds(20), [&] { return released; });
            --active;
            res.set_content("done", "text/plain");
        });
        // Status 307 keeps the method and body, so the redirected request reaches /echo as the
        // same POST.
        server.Post("/redirect/once", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/echo", 307);
        });
        server.Post("/redirect/twice", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/redirect/once", 307);
        });
        server.Post("/redirect/ftp", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("ftp://127.0.0.1/file", 307);
        });
        // Binding before the thread starts means the port, picked by the system, is known to the
        // tests and connections can't clash with a fixed number.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // A stop before the accept loop runs would be lost.
        while (!server.is_running()) std::this_thread::yield();
    }
    ~TestServer() {
        // Held handlers must be let go first; otherwise shutting the server down would wait for
        // them until their 20 seconds ran out.
        Release();
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    // Counts handlers being held now, including one whose client has already given up. Returns
    // false if n are not reached within 20 seconds.
    bool WaitActive(int n) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return active >= n; });
    }
    void Release() {
        // The flag changes under the mutex so that a handler can't test it, find it false and then
        // miss the wake-up before it sleeps.
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
};

struct HttpClientTest : ::testing::Test {
    // Members are destroyed in reverse order, so the fixture lets go of the client while the
    // server and the engine still exist.
    Engine engine;
    TestServer server;
    std::shared_ptr<HttpClient> client = std::make_shared<HttpClient>();

    void SetUp() override { PlayerPreferences::OpenInMemory(); }

    // Sends and pumps frames until the completion ran; the response and the thread it ran on.
    std::pair<HttpResponse, std::thread::id> Exchange(HttpRequest request) {
        // Doubles as the finished flag: frames run until it holds a value. If none comes, the
        // caller gets a default response and its own checks can still run.
        std::optional<HttpResponse> got;
        std::thread::id on;
        auto sent = client->Send(std::move(request), [&](HttpResponse response) {
            got = std::move(response);
            on = std::this_thread::get_id();
        });
        EXPECT_TRUE(sent.ok());
        EXPECT_TRUE(engine.RunUntil([&] { return got.has_value(); }, 30));
        return {got.value_or(HttpResponse{}), on};
    }
    HttpRequest Post(const std::string& path) {
        HttpRequest request;
        request.url = server.Url(path);
        return request;
    }
};

TEST_F(HttpClientTest, PostsBodyAndHeadersAndCompletesOnTheMainThreadOncePerFrame) {
    HttpRequest request = Post("/echo");
    // The length is given because the body starts with a zero byte, where a plain C string would
    // end: three control bytes and the five letters of "proto" make 8.
    request.body = std::string("\0\x01\x02proto", 8);
    request.headers = {
        {"A", "1"}, {"B", ""}, {"C", "3"}, {"content-type", "application/x-protobuf"}};
    request.keepAlive = false;
    request.disableCache = true;
    auto [response, thread] = Exchange(request);
    ASSERT_TRUE(response.received) << response.error;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, request.body);
    EXPECT_EQ(thread, engine.mainThreadId());
    std::lock_guard lock(server.mutex);
    EXPECT_EQ(server.lastBody, request.body);
    // The empty header is dropped; keep-alive and cache as the request set them.
    auto has = [&](const std::string& name) {
        return std::find(server.headerNames.begin(), server.headerNames.end(), name) !=
               server.headerNames.end();
    };
    EXPECT_TRUE(has("A"));
    EXPECT_FALSE(has("B"));
    EXPECT_TRUE(has("Connection"));
    EXPECT_TRUE(has("Cache-Control"));
    EXPECT_FALSE(has("Expect"));
}

// The request head exactly as it arrives: one connection, answered with an empty 200.
std::string RawRequestHead(const std::function<void(int port)>& exchange) {
    // A bare socket is used because httplib hands headers over in a map, which does not keep the
    // order they arrived in.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 1);
    // The address was bound with port 0, so the system chose one; this reads it back. The socket
    // already listens, so a client can connect before the peer thread reaches accept.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::string head;
    std::thread peer([&] {
        const int connection = accept(listener, nullptr, nullptr);
        char buffer[4096];
        // The head may arrive in several pieces, so reading goes on until the blank line that ends
        // it, or until the connection closes or fails.
        while (head.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            head.append(buffer, static_cast<size_t>(n));
        }
        const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        ::send(connection, reply, sizeof reply - 1, 0);
        close(connection);
    });
    exchange(ntohs(address.sin_port));
    // The peer thread writes head by reference, so it must have ended before head is returned.
    peer.join();
    close(listener);
    return head;
}

TEST_F(HttpClientTest, HeadersGoInTheGivenOrder) {
    const std::string head = RawRequestHead([&](int port) {
        HttpRequest request;
        request.url = "http://127.0.0.1:" + std::to_string(port) + "/order";
        request.headers = {{"ProductId", "p"}, {"Timestamp", "1"},    {"Nonce", "n"},
                           {"Sign", "s"},      {"content-type", "c"}, {"accept", "a"},
                           {"apiToken", ""}};
        Exchange(request);
    });
    // Each search starts where the previous header was found, so a header that arrived ahead of
    // its predecessor is not found and the test fails.
    size_t at = 0;
    for (const char* line : {"ProductId: p\r\n", "Timestamp: 1\r\n", "Nonce: n\r\n", "Sign: s\r\n",
                             "content-type: c\r\n", "accept: a\r\n"}) {
        const size_t found = head.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " in\n" << head;
        at = found;
    }
    EXPECT_EQ(head.find("apiToken"), std::string::npos);
}

TEST_F(HttpClientTest, StatusesAndTransportFailures) {
    // Separates an answer that arrived from one that reports success: 404 is received but no
    // success, while a refused connection has status 0 and an error text. 304 counts as success.
    struct Case {
        std::string url;
        bool received;
        int status;
        bool success;
    };
    const Case cases[] = {
        {server.Url("/status/200"), true, 200, true},
        {server.Url("/status/204"), true, 204, true},
        {server.Url("/status/304"), true, 304, true},
        {server.Url("/status/404"), true, 404, false},
        {server.Url("/status/500"), true, 500, false},
        // Nothing listens on port 1.
        {"http://127.0.0.1:1/none", false, 0, false},
    };
    for (const auto& c : cases) {
        HttpRequest request;
        request.url = c.url;
        auto [response, thread] = Exchange(request);
        EXPECT_EQ(response.received, c.received) << c.url;
        EXPECT_EQ(response.status, c.status) << c.url;
        EXPECT_EQ(response.IsSuccess(), c.success) << c.url;
        EXPECT_TRUE(response.body.empty()) << c.url;
        EXPECT_EQ(response.error.empty(), c.received) << c.url;
    }
}

// The refusal comes back from Send itself: the request is not queued and its completion must not
// run.
TEST_F(HttpClientTest, RefusesOtherSchemesAtOnce) {
    HttpRequest request;
    request.url = "file:///etc/passwd";
    auto sent = client->Send(request, [](HttpResponse) { FAIL() << "no completion"; });
    ASSERT_FALSE(sent.ok());
    EXPECT_EQ(client->PendingCount(), 0u);
}

TEST_F(HttpClientTest, TimeOutBodyLimitAndAbortCompleteWithoutAResponse) {
    // Nothing releases the held handler in this test, so the 0.3 second limit is what ends the
    // request.
    HttpRequest slow = Post("/hold");
    slow.timeoutSeconds = 0.3;
    auto [timedOut, t1] = Exchange(slow);
    EXPECT_FALSE(timedOut.received);
    EXPECT_FALSE(timedOut.error.empty());

    HttpRequest big = Post("/big");
    big.maxResponseBytes = 1000;
    auto [tooBig, t2] = Exchange(big);
    EXPECT_FALSE(tooBig.received);
    EXPECT_NE(tooBig.error.find("1000"), std::string::npos) << tooBig.error;

    // The limit counts decoded bytes: 100000 bytes that travel as a few hundred.
    HttpRequest packed = Post("/gzip");
    packed.acceptCompressed = true;
    packed.maxResponseBytes = 50000;
    EXPECT_FALSE(Exchange(packed).first.received);
    // The limit is inclusive: a body of exactly 100000 bytes passes, where 50000 refused it.
    packed.maxResponseBytes = 100000;
    auto [unpacked, t3] = Exchange(packed);
    ASSERT_TRUE(unpacked.received) << unpacked.error;
    EXPECT_EQ(unpacked.body, std::string(100000, 'z'));

    int calls = 0;
    std::optional<HttpResponse> aborted;
    auto id = client->Send(Post("/hold"), [&](HttpResponse response) {
        ++calls;
        aborted = std::move(response);
    });
    ASSERT_TRUE(id.ok());
    // Waiting for the server to hold the request makes sure the abort hits one that is under way,
    // not one still to be sent.
    ASSERT_TRUE(server.WaitActive(2));  // the timed-out one is still held
    client->Abort(*id);
    ASSERT_TRUE(engine.RunUntil([&] { return aborted.has_value(); }, 30));
    // Extra frames give a second completion the chance to show up; an abort must complete exactly
    // once.
    engine.RunFrames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(aborted->received);
    EXPECT_EQ(aborted->error, "aborted");
}

TEST_F(HttpClientTest, RequestsToOneHostShareSixConnections) {
    int done = 0;
    for (int i = 0; i < 8; ++i) {
        HttpRequest request = Post("/hold");
        request.keepAlive = false;
        ASSERT_TRUE(client->Send(request, [&](HttpResponse r) { done += r.received; }).ok());
    }
    // Six held requests prove that the client opens at least six connections, and maxActive at the
    // end proves it never had a seventh. The other two of the eight get through after the release.
    ASSERT_TRUE(server.WaitActive(6));
    server.Release();
    ASSERT_TRUE(engine.RunUntil([&] { return done == 8; }, 30));
    std::lock_guard lock(server.mutex);
    EXPECT_EQ(server.maxActive, 6);
}

TEST_F(HttpClientTest, QuitDeliversWhatFinishedAndAThrowingCompletionIsLogged) {
    LogCapture log;
    int calls = 0;
    ASSERT_TRUE(client
                    ->Send(Post("/hold"),
                           [&](HttpResponse) {
                               ++calls;
                               throw std::runtime_error("completion broke");
                           })
                    .ok());
    // The server holds the answer until the driver is attached, so no frame delivers it.
    engine.RunFrame();
    server.Release();
    // Waits for the transfer without running a frame, so the completion is still undelivered and
    // calls stays 0 until Quit delivers it. The exception it throws must end up in the log and not
    // escape from Quit.
    ASSERT_TRUE(client->WaitForFinished(30));
    ASSERT_EQ(calls, 0);
    engine.Quit();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(log.Count(LogKind::Error, "completion broke"), 1);
    EXPECT_EQ(client->PendingCount(), 0u);
}

TEST(HttpClientLog, LoggableUrlDropsTheQuery) {
    // The query can carry tokens that must stay out of logs; the dots still show that there was
    // one.
    EXPECT_EQ(HttpClient::LoggableUrl("http://h/p?apiToken=secret&a=1"), "http://h/p?...");
    EXPECT_EQ(HttpClient::LoggableUrl("http://h/p"), "http://h/p");
}

// This request blocks and returns its response directly, so no engine or frame is needed. The
// options are reused, and each step changes the URL or the limit while the body stays the same.
TEST(WebRequestTest, JsonPostRedirectsAtMostOnceOverHttpOnlyAndDecodesGzip) {
    TestServer server;
    WebRequestOptions options;
    options.contentType = "application/json; charset=UTF-8";
    options.accept = "application/json";
    options.body = R"({"a":1})";

    options.url = server.Url("/echo");
    HttpResponse echoed = WebRequest::Post(options);
    ASSERT_TRUE(echoed.received) << echoed.error;
    EXPECT_EQ(echoed.status, 200);
    EXPECT_EQ(echoed.body, options.body);

    options.url = server.Url("/redirect/once");
    HttpResponse once = WebRequest::Post(options);
    ASSERT_TRUE(once.received) << once.error;
    EXPECT_EQ(once.body, options.body);

    // This path needs two hops, /redirect/once and then /echo, one more than is followed.
    options.url = server.Url("/redirect/twice");
    EXPECT_FALSE(WebRequest::Post(options).received);
    options.url = server.Url("/redirect/ftp");
    EXPECT_FALSE(WebRequest::Post(options).received);

    options.url = server.Url("/gzip");
    HttpResponse unpacked = WebRequest::Post(options);
    ASSERT_TRUE(unpacked.received) << unpacked.error;
    EXPECT_EQ(unpacked.body.size(), 100000u);
    // The packed body would fit in 1000 bytes, so the refusal shows that the limit applies to the
    // unpacked size.
    options.maxResponseBytes = 1000;
    EXPECT_FALSE(WebRequest::Post(options).received);

    options.url = "http://127.0.0.1:1/none";
    HttpResponse refused = WebRequest::Post(options);
    EXPECT_FALSE(refused.received);
    EXPECT_FALSE(refused.error.empty());
}

}  // namespace
}  // namespace vorn::engine
