/*
 * Runs a TCP client against a peer on the loopback address and checks what it raises, in which
 * order and on which thread. A recorder collects the client's events under a lock, and the tests
 * wait on it for a condition instead of sleeping. It is attached before Connect, so that the first
 * events are not missed, and declared before the client, so that the I/O thread never raises into
 * a destroyed object. The last test needs no socket and checks how error codes are classified.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "chat/connection/frame/VImDataBuffer.h"
#include "chat/connection/frame/VLockImMsgEncoding.h"
#include "chat/connection/tcp/AsyncTCPClient.h"
#include "chat/connection/tests/LoopbackPeer.h"

using namespace vorn::chat;
using namespace std::chrono_literals;
using vorn::chat::test::LoopbackPeer;

namespace {

// Everything a client raises, in order, with the threads it was raised on.
class Recorder {
public:
    // The handlers capture this and run on whichever thread raises the event, so everything they
    // touch is guarded by mutex_.
    void AttachComponent(AsyncTCPClient& c) {
        // The text is dropped and only the code kept, so a test can count "error" without knowing
        // the wording.
        c.OnSocketError.Add(
            [this](const std::string&, const AsyncTcpError& e) { Note("error", &e); });
        // Their texts begin with "connecting", "connect" and "disconnect".
        c.OnSocketConnecting.Add([this](const std::string&, const std::string& t) { Note(t); });
        c.OnSocketConnect.Add([this](const std::string&, const std::string& t) { Note(t); });
        c.OnSocketConnectErrorHandler.Add(
            [this](const std::string&, const std::string& t) { Note("connect error " + t); });
        c.OnSocketReceive.Add([this] { Note("receive"); });
        c.OnSocketReceiveError.Add([this](const std::string&, const AsyncTcpError& e) {
            Note("receive error " + e.message, &e);
        });
        c.OnSocketSendError.Add(
            [this](const std::string&, const AsyncTcpError& e) { Note("send error", &e); });
        c.OnSocketDisconnect.Add([this](const std::string&, const std::string& t) { Note(t); });
        // Chunks go into bytes_ and not into the event list, because how a stream is cut into
        // chunks is not fixed. Tests compare the joined bytes.
        c.OnBinaryDataAvailable.Add([this](const std::vector<uint8_t>& chunk) {
            std::lock_guard lock(mutex_);
            EXPECT_FALSE(chunk.empty());
            EXPECT_LE(chunk.size(), AsyncTCPClient::BufferSize);
            bytes_.insert(bytes_.end(), chunk.begin(), chunk.end());
            threads_.insert(std::this_thread::get_id());
            changed_.notify_all();
        });
    }

    // Waits (generously) until pred holds over the events so far.
    bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& pred) {
        // pred runs with mutex_ held, so it must look only at the list it is given; calling Count
        // or Events from it would lock the same mutex again. Events that came before the call
        // count too, and after 20 seconds without a match the answer is false.
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 20s, [&] { return pred(events_); });
    }
    bool WaitForBytes(size_t n) {
        std::unique_lock lock(mutex_);
        // At least n and not exactly n, since one chunk can carry the total past it; tests compare
        // the exact content afterwards.
        return changed_.wait_for(lock, 20s, [&] { return bytes_.size() >= n; });
    }
    size_t Count(const std::string& event) {
        std::lock_guard lock(mutex_);
        return std::count(events_.begin(), events_.end(), event);
    }
    std::vector<std::string> Events() {
        // Returns a copy made under the lock, so the caller can read it while the client goes on
        // raising events.
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<uint8_t> Bytes() {
        std::lock_guard lock(mutex_);
        return bytes_;
    }
    std::vector<std::error_code> Errors() {
        std::lock_guard lock(mutex_);
        return errors_;
    }
    std::set<std::thread::id> Threads() {
        std::lock_guard lock(mutex_);
        return threads_;
    }

    // Holds once the exact text occurred at least n times: Has("error", 3) becomes true with the
    // third error and stays true.
    static std::function<bool(const std::vector<std::string>&)> Has(std::string e, size_t n = 1) {
        return [e, n](const std::vector<std::string>& v) {
            return size_t(std::count(v.begin(), v.end(), e)) >= n;
        };
    }

private:
    void Note(std::string event, const AsyncTcpError* error = nullptr) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
        // Only events with an error add a code, so positions in errors_ do not match those in
        // events_.
        if (error) errors_.push_back(error->code);
        threads_.insert(std::this_thread::get_id());
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
    std::vector<std::error_code> errors_;
    std::vector<uint8_t> bytes_;
    std::set<std::thread::id> threads_;
};

// Short waits let several connection attempts fit into a test.
AsyncTcpClientSettings Quick() {
    AsyncTcpClientSettings s;
    s.retryDelay = 20ms;
    s.idleWait = 10ms;
    return s;
}

}  // namespace

TEST(AsyncTCPClientTest, ConnectsSendsAndReceivesChunksInOrder) {
    // With echo on, the peer returns what it receives, so one comparison covers sending and
    // receiving.
    LoopbackPeer peer(/*echo=*/true);
    Recorder r;  // outlives the client, whose thread raises into it
    AsyncTCPClient client("127.0.0.1", peer.Port(), true, false);
    r.AttachComponent(client);
    const std::string target = "tcp://127.0.0.1:" + std::to_string(peer.Port());
    client.Connect();  // normally answers false: the connect is still under way
    ASSERT_TRUE(r.WaitFor(Recorder::Has("connect " + target)));
    EXPECT_EQ(r.Events()[0], "connecting " + target);
    EXPECT_TRUE(client.ISInitAndConnect());
    EXPECT_EQ(client.KeyID().size(), 36u);

    std::vector<uint8_t> big(100000);
    // The pattern repeats every 253 bytes, so blocks of a power of two do not line up with it:
    // byte 0 is 0 and byte 1024 is 12. Lost or swapped chunks therefore show up.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i % 253);
    client.Send(big);
    // Text goes out with its end character, added once.
    client.Send(std::string_view("hi"));
    // This view already ends in a zero character and gets no second one, while "hi" above gets
    // one. The two texts make six bytes.
    client.Send(std::string_view("ok\0", 3));
    auto expected = big;
    // The length is given because a string built from the literal alone would stop at the first
    // zero character.
    for (char ch : std::string("hi\0ok\0", 6)) expected.push_back(static_cast<uint8_t>(ch));
    ASSERT_TRUE(r.WaitForBytes(expected.size()));
    EXPECT_EQ(r.Bytes(), expected);
    EXPECT_GE(r.Count("receive"), 2u);
    // Every event came from the client's one I/O thread, never the caller's.
    EXPECT_EQ(r.Threads().size(), 1u);
    EXPECT_EQ(r.Threads().count(std::this_thread::get_id()), 0u);
}

// Six threads send 50 frames each through one client. Frames of different threads may alternate,
// but the bytes of one frame must stay together.
TEST(AsyncTCPClientTest, FramesFromManyThreadsNeverInterleave) {
    LoopbackPeer peer;
    Recorder r;
    AsyncTCPClient client("127.0.0.1", peer.Port(), true, false);
    r.AttachComponent(client);
    client.Connect();
    ASSERT_TRUE(
        r.WaitFor([](const auto& v) { return !v.empty() && v.back().rfind("connect ", 0) == 0; }));
    constexpr int kThreads = 6, kFrames = 50;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&client, t] {
            for (int i = 0; i < kFrames; ++i) {
                // Bodies grow from 3000 to 7753 bytes and are filled with the thread's number, so
                // a byte from another thread's frame is noticed.
                std::vector<uint8_t> body(3000 + 97 * i, static_cast<uint8_t>(t));
                // The sequence number encodes thread and frame, 3007 being frame 7 of thread 3.
                // This holds while kFrames stays at 1000 or below.
                client.Send(VLockImMsgEncoding::Encode(VImMsgProto(0, 4, t * 1000 + i, "p", body)));
            }
        });
    }
    for (auto& s : senders) s.join();
    size_t expected = 0;
    // Each frame takes 26 bytes besides its body. One thread sends 50 * 3026 + 97 * 1225 = 270125
    // bytes, and six send 1620750.
    for (int i = 0; i < kFrames; ++i) expected += kThreads * (26 + 3000 + 97 * i);
    ASSERT_TRUE(peer.WaitFor([&] { return peer.ReceivedSizeLocked() >= expected; }));

    // Both limits are 64 MiB, far above the bytes sent, so they play no part here.
    VImDataBuffer buffer(1024, {64u << 20, 64u << 20});
    buffer.AddBuffer(peer.Received());
    VImSocketData frame;
    std::vector<int> next(kThreads, 0);
    while (*buffer.GetData(frame)) {
        const int t = frame.Seq / 1000;
        // next[t] is the frame expected from that thread, so a lost, repeated or reordered one
        // fails at once.
        ASSERT_EQ(frame.Seq % 1000, next[t]++);  // each thread's frames whole and in order
        ASSERT_TRUE(
            std::all_of(frame.Data->begin(), frame.Data->end(), [t](uint8_t b) { return b == t; }));
    }
    // The loop ends quietly when no whole frame is left, so this count is what catches frames
    // missing at the end.
    EXPECT_EQ(next, std::vector<int>(kThreads, kFrames));
}

TEST(AsyncTCPClientTest, ThePeerClosingIsReportedOnce) {
    LoopbackPeer peer;
    Recorder r;
    AsyncTCPClient client("127.0.0.1", peer.Port(), true, false);
    r.AttachComponent(client);
    client.Connect();
    // The peer must have accepted before it can send on the connection and close it.
    ASSERT_TRUE(peer.WaitFor([&] { return peer.AcceptedLocked() == 1; }));
    ASSERT_TRUE(
        r.WaitFor([](const auto& v) { return !v.empty() && v.back().rfind("connect ", 0) == 0; }));
    peer.Send({1, 2, 3});
    // Waiting for the bytes before closing keeps the data apart from the end of the stream.
    ASSERT_TRUE(r.WaitForBytes(3));
    peer.CloseNewest();
    ASSERT_TRUE(r.WaitFor(Recorder::Has("receive error closed by peer")));
    EXPECT_FALSE(client.ISInitAndConnect());
    EXPECT_EQ(r.Bytes(), (std::vector<uint8_t>{1, 2, 3}));
    // Nothing more follows from the ended loop; a send now only fails.
    client.Send(std::vector<uint8_t>{9});
    ASSERT_TRUE(r.WaitFor(Recorder::Has("send error")));
    // Checked after the send error came through, so a repeated close report had time to appear.
    EXPECT_EQ(r.Count("receive error closed by peer"), 1u);
    EXPECT_EQ(r.Errors().back(), asio::error::not_connected);

    // The next connect makes a new socket and key.
    const std::string firstKey = client.KeyID();
    client.Disconnect();
    client.Connect();
    ASSERT_TRUE(peer.WaitFor([&] { return peer.AcceptedLocked() == 2; }));
    ASSERT_TRUE(r.WaitFor([](const auto& v) {
        // The prefix counts established connections only: "connecting tcp" and "connect error" do
        // not match it.
        return std::count_if(v.begin(), v.end(),
                             [](auto& e) { return e.rfind("connect tcp", 0) == 0; }) == 2;
    }));
    EXPECT_NE(client.KeyID(), firstKey);
}

TEST(AsyncTCPClientTest, RetriesARefusedConnectUntilDisconnected) {
    // Nothing listens on this port, so attempts are refused rather than left hanging.
    const int port = LoopbackPeer::FreePort();
    Recorder r;
    AsyncTCPClient client("127.0.0.1", port, true, false, Quick());
    r.AttachComponent(client);
    client.Connect();
    // Connect was called once, so the second and third error come from the client's own retries.
    ASSERT_TRUE(r.WaitFor(Recorder::Has("error", 3)));
    for (const auto& e : r.Errors()) {
        EXPECT_EQ(e, asio::error::connection_refused);
        EXPECT_EQ(AsyncTcpErrors::RealtimeCode(AsyncTcpErrors::Classify(e)),
                  CsdkChatCode::CODE_REALTIME_CONNECT_REFUSED);
    }
    // Each attempt announces itself again before it fails, hence at least as many as the errors
    // waited for.
    EXPECT_GE(r.Count("connecting tcp://127.0.0.1:" + std::to_string(port)), 3u);
    EXPECT_EQ(r.Count("connect error"), 0u);
    client.Disconnect();
    ASSERT_TRUE(r.WaitFor(Recorder::Has("disconnect tcp://127.0.0.1:" + std::to_string(port))));
    EXPECT_FALSE(client.ISInitAndConnect());
}

TEST(AsyncTCPClientTest, DisconnectHasDisconnectedWhenItReturns) {
    LoopbackPeer peer;
    Recorder r;
    // The I/O thread is kept in a handler of the received chunk while this thread disconnects;
    // the handler goes on at the latest when the test ends, before the client does.
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> first{true};
    // Unblocks the handler even when an ASSERT leaves the test early. call_once is needed because
    // Now runs explicitly and again from the destructor, and setting a promise twice throws.
    struct Release {
        std::promise<void>& promise;
        std::once_flag once;
        void Now() {
            std::call_once(once, [this] { promise.set_value(); });
        }
        ~Release() { Now(); }
    };
    AsyncTCPClient client("127.0.0.1", peer.Port(), true, false, Quick());
    // Declared after client and so destroyed before it, which frees the I/O thread before the
    // client is torn down.
    Release releaseAtEnd{release, {}};
    r.AttachComponent(client);
    client.OnBinaryDataAvailable.Add([&](const std::vector<uint8_t>&) {
        // exchange returns the old value, so only the first chunk gets past this line. A second
        // one would set entered twice, which throws.
        if (!first.exchange(false)) return;
        entered.set_value();
        released.wait();
    });
    const std::string target = "tcp://127.0.0.1:" + std::to_string(peer.Port());
    client.Connect();
    ASSERT_TRUE(peer.WaitFor([&] { return peer.AcceptedLocked() == 1; }));
    ASSERT_TRUE(r.WaitFor(Recorder::Has("connect " + target)));
    peer.Send({1});
    // From here on the I/O thread is known to be held inside the handler.
    ASSERT_EQ(entered.get_future().wait_for(20s), std::future_status::ready);

    // The I/O thread is blocked, so Disconnect can return, and raise its event, only without that
    // thread's help.
    EXPECT_TRUE(client.Disconnect());
    EXPECT_FALSE(client.ISInitAndConnect());
    EXPECT_EQ(r.Count("disconnect " + target), 1u);
    releaseAtEnd.Now();
    // The socket goes on the I/O thread: the peer reads the end of the stream.
    ASSERT_TRUE(peer.WaitFor([&] { return peer.EndedLocked() == 1; }));
    EXPECT_FALSE(client.ISInitAndConnect());
    // Letting the I/O thread finish the socket must not raise a second disconnect.
    EXPECT_EQ(r.Count("disconnect " + target), 1u);
}

TEST(AsyncTCPClientTest, CallsWithoutAConnectionOnlyReport) {
    Recorder r;
    AsyncTCPClient idle("", 0, true, false, Quick());
    r.AttachComponent(idle);
    // The two refused connects raise no event, which the total of three further down confirms.
    EXPECT_FALSE(idle.Connect());  // no host: nothing at all
    idle.RemoteIPAddress("127.0.0.1");
    EXPECT_FALSE(idle.Connect());  // port 0: nothing either
    idle.Send(std::vector<uint8_t>{1});
    // Disconnect answers true without a connection, and again when repeated, and raises its event
    // each time.
    EXPECT_TRUE(idle.Disconnect());
    EXPECT_TRUE(idle.Disconnect());
    // The disconnects are raised on this thread before they return, the send's failure on
    // the I/O thread.
    EXPECT_EQ(r.Count("disconnect tcp://127.0.0.1:0"), 2u);
    ASSERT_TRUE(r.WaitFor(Recorder::Has("send error")));
    // Two disconnects and one send error. The second send below brings the total to four.
    EXPECT_EQ(r.Events().size(), 3u);
    idle.Send(std::vector<uint8_t>{2});
    ASSERT_TRUE(r.WaitFor(Recorder::Has("send error", 2)));
    EXPECT_EQ(r.Events().size(), 4u);

    // A name is looked up (first IPv4 answer); the binding variant records where it bound.
    LoopbackPeer peer;
    Recorder rn;
    AsyncTCPClient named("localhost", peer.Port(), false, false, Quick());
    // Binding comes before Connect, so the local address and port can be read while there is no
    // connection yet.
    ASSERT_TRUE(named.InitSocket("127.0.0.1"));
    EXPECT_EQ(named.LocalIPAddress(), "127.0.0.1");
    EXPECT_GE(named.LocalPort(), 10000);
    EXPECT_LE(named.LocalPort(), 65534);
    rn.AttachComponent(named);
    named.Connect();
    ASSERT_TRUE(
        rn.WaitFor(Recorder::Has("connect tcp://localhost:" + std::to_string(peer.Port()))));
    named.DoSomething();  // connected: returns at once
}

// Each row checks two steps: the system error gives a kind, and the kind alone gives the realtime
// code. A reset and a broken pipe share a kind and therefore a code.
TEST(AsyncTcpErrorsTest, SocketErrorsMapToTheRealtimeCodes) {
    struct Case {
        std::error_code code;
        AsyncTcpErrorKind kind;
        // Empty for the Ignored and Other kinds, which have no realtime code.
        std::optional<CsdkChatCode> realtime;
    } cases[] = {
        {asio::error::operation_aborted, AsyncTcpErrorKind::Ignored, std::nullopt},
        {asio::error::interrupted, AsyncTcpErrorKind::Ignored, std::nullopt},
        {asio::error::bad_descriptor, AsyncTcpErrorKind::Ignored, std::nullopt},
        {asio::error::connection_refused, AsyncTcpErrorKind::Refused,
         CsdkChatCode::CODE_REALTIME_CONNECT_REFUSED},
        {asio::error::connection_reset, AsyncTcpErrorKind::Reset,
         CsdkChatCode::CODE_REALTIME_CONNECT_RESET_BY_PEER},
        {asio::error::broken_pipe, AsyncTcpErrorKind::Reset,
         CsdkChatCode::CODE_REALTIME_CONNECT_RESET_BY_PEER},
        {asio::error::timed_out, AsyncTcpErrorKind::Other, std::nullopt},
        {asio::error::host_unreachable, AsyncTcpErrorKind::Other, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AsyncTcpErrors::Classify(c.code), c.kind) << c.code.message();
        EXPECT_EQ(AsyncTcpErrors::RealtimeCode(c.kind), c.realtime) << c.code.message();
    }
    const AsyncTcpError e{asio::error::connection_refused, "Unable to connect"};
    // Only the start is compared; what follows the bracket is left open.
    EXPECT_EQ(e.ToText().rfind("Unable to connect (", 0), 0u);
}
