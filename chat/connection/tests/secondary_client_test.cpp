/*
 * Tests the byte reader and the polling socket client of the secondary connection. The reader
 * tests fix how values are decoded and where the position stands after complete and short reads.
 * The client tests use a subclass that counts the client's hooks while it connects to a loopback
 * peer or fails to connect. The counts change under one mutex, and the test thread waits on them
 * through a condition variable instead of sleeping.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "chat/connection/secondary/NetReadBuffer.h"
#include "chat/connection/secondary/SocketClient.h"
#include "chat/connection/tests/LoopbackPeer.h"

using namespace vorn::chat;
using namespace std::chrono_literals;
using vorn::chat::test::LoopbackPeer;

namespace {

NetReadBuffer Bytes(std::vector<uint8_t> bytes) {
    return NetReadBuffer(std::move(bytes));
}

// Counts its hooks and reads whatever arrived.
class CountingClient : public SocketClient {
public:
    CountingClient(std::string ip, int port, SocketClientSettings s) : SocketClient(ip, port, s) {
        SetReconnectToServer([this](std::string) { Bump(reconnects); });
    }
    // Has to happen here: the hooks use members of this class, which are already gone when the
    // base destructor runs.
    ~CountingClient() override { Dispose(); }

    // The predicate runs with the mutex held, so it may read the counters directly but must not
    // lock again. Gives false if it does not hold within 20 seconds.
    bool WaitFor(const std::function<bool()>& ready) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 20s, ready);
    }

    std::mutex mutex;
    std::condition_variable changed;
    int connects = 0, polls = 0, reconnects = 0;  // under mutex

protected:
    void OnConnectSuccessBiz() override { Bump(connects); }
    void OnReceiveBiz(asio::ip::tcp::socket& socket) override {
        std::error_code ec;
        // Reading only when bytes are waiting keeps the poll from blocking; a poll without data
        // still counts.
        if (socket.available(ec) > 0) {
            std::array<uint8_t, 64> buf;
            socket.read_some(asio::buffer(buf), ec);
        }
        Bump(polls);
    }

private:
    void Bump(int& n) {
        {
            std::lock_guard lock(mutex);
            ++n;
        }
        changed.notify_all();
    }
};

SocketClientSettings Quick() {
    SocketClientSettings s;
    s.pollPeriod = 5ms;
    s.reconnectDelay = 1h;  // only explicit reconnects in these tests
    return s;
}

}  // namespace

TEST(NetReadBufferTest, ReadsLittleEndianAndRefusesShortReads) {
    // The fields take 1 + 2 + 2 + 4 + 4 + 8 = 21 bytes, low byte first: 34 12 reads as 0x1234 and
    // FE FF as -2.
    auto b = Bytes({0x01, 0x34, 0x12, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00,
                    0x80, 0x3F, 1,    0,    0,    0,    0,    0,    0,    0x80});
    EXPECT_TRUE(b.GetBool());
    EXPECT_EQ(b.GetUShort(), 0x1234);
    EXPECT_EQ(b.GetShort(), -2);
    EXPECT_EQ(b.GetInt(), 0x12345678);
    EXPECT_EQ(b.GetFloat(), 1.0f);
    EXPECT_EQ(b.GetInt64(), static_cast<int64_t>(0x8000000000000001ull));
    EXPECT_FALSE(b.hasRemaining());
    // At the end every reader answers 0 and stays put: GetByte too.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(b.GetByte(), 0);
        EXPECT_EQ(b.GetInt(), 0);
        EXPECT_EQ(b.GetPerfixString(), "");
        EXPECT_EQ(b.getPostion(), 21);
    }

    // A two-byte count and three letters end at 5, the zero count at 7. The next count is 5 with
    // one byte left, so the position stays at 7.
    auto text = Bytes({0x03, 0x00, 'a', 'b', 'c', 0x00, 0x00, 0x05, 0x00, 'x'});
    EXPECT_EQ(text.GetUTF8String(), "abc");
    EXPECT_EQ(text.getPostion(), 5);
    EXPECT_EQ(text.GetUTF8String(), "");
    // A count past the array: nothing, and the count is not consumed.
    EXPECT_EQ(text.GetPerfixString(), "");
    EXPECT_EQ(text.getPostion(), 7);

    auto counted = Bytes({0x05, 0x00, 0x61});
    // Unlike the prefixed string, this reader leaves the count consumed when it fails.
    EXPECT_FALSE(counted.GetFixLenBytes().has_value());
    EXPECT_EQ(counted.getPostion(), 2);  // the count stays read
    auto run = Bytes({0x02, 0x00, 0xAA, 0xBB, 0xCC});
    EXPECT_EQ(run.GetFixLenBytes(), (std::vector<uint8_t>{0xAA, 0xBB}));

    auto wide = Bytes({'h', 0, 'i', 0});
    EXPECT_EQ(wide.FixLenString(4), "hi");
}

TEST(NetReadBufferTest, PositionsAndSettle) {
    auto b = Bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    b.setPostion(-5);
    EXPECT_EQ(b.getPostion(), 0);
    b.setPostion(99);
    EXPECT_EQ(b.getPostion(), 10);
    b.setPostion(3);
    // Moves the 7 unread bytes, 3 to 9, to the front, which leaves 10 - 7 = 3 free at the end.
    b.Settle();
    EXPECT_EQ(b.getPostion(), 0);
    EXPECT_EQ(b.getMaxDataPostion(), 7);
    EXPECT_EQ(b.GetByte(), 3);
    EXPECT_EQ(b.getCapability(), 3);
    b.setMaxDataPostion(500);  // never past the array
    EXPECT_EQ(b.getMaxDataPostion(), 10);
    b.setPostion(10);
    b.Settle();  // all read: cleared
    EXPECT_EQ(b.getMaxDataPostion(), 0);
    EXPECT_EQ(b.getRealBuffer(), std::vector<uint8_t>(10, 0));
}

TEST(SocketClientTest, PollsAfterConnectAndAgainAfterAReconnect) {
    LoopbackPeer peer;
    CountingClient client("127.0.0.1", peer.Port(), Quick());
    std::atomic<int> toldConnected{0};
    client.SetConnectedAction([&](bool connected, std::string) {
        if (connected) ++toldConnected;
    });
    EXPECT_EQ(client.ConnectInfo(), "Tcp://127.0.0.1:" + std::to_string(peer.Port()));
    // The connect is complete when this returns: the state and the action are checked without
    // waiting.
    client.SendConnect();
    EXPECT_TRUE(client.IsConnected());
    EXPECT_EQ(client.GetSocketState(), SocketState::Connected);
    EXPECT_EQ(toldConnected.load(), 1);
    ASSERT_TRUE(client.WaitFor([&] { return client.connects == 1 && client.polls >= 3; }));

    peer.CloseNewest();
    client.Reconnect();
    ASSERT_TRUE(peer.WaitFor([&] { return peer.AcceptedLocked() == 2; }));
    int pollsAtReconnect = 0;
    // Each run of the predicate overwrites the saved poll count, so it ends with the value from
    // the moment the reconnect was seen. Three more polls then prove that polling resumed.
    ASSERT_TRUE(client.WaitFor([&] {
        pollsAtReconnect = client.polls;
        return client.connects == 2 && client.reconnects == 1;
    }));
    ASSERT_TRUE(client.WaitFor([&] { return client.polls >= pollsAtReconnect + 3; }));

    client.Disconnect();
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(client.GetSocketState(), SocketState::DisConnected);
}

TEST(SocketClientTest, AFailedConnectLeavesNoReconnectStuck) {
    struct Case {
        std::string name, ip;
        int port;
    } cases[] = {
        {"refused", "127.0.0.1", LoopbackPeer::FreePort()},
        {"not an IP literal", "localhost", 1},
    };
    // Both kinds of failure must end the same way: disconnected and free to try again.
    for (const auto& c : cases) {
        CountingClient client(c.ip, c.port, Quick());
        client.SendConnect();
        EXPECT_FALSE(client.IsConnected()) << c.name;
        EXPECT_EQ(client.GetSocketState(), SocketState::DisConnected) << c.name;
        // Each reconnect asked for is made: the flag of the one before was cleared. (A call
        // that waits for the client's thread runs after the reconnect has ended.)
        for (int n = 1; n <= 3; ++n) {
            client.Reconnect();
            client.SendBufferSize();
            std::lock_guard lock(client.mutex);
            // Exactly n, so no reconnect was dropped or doubled.
            ASSERT_EQ(client.reconnects, n) << c.name;
        }
        EXPECT_EQ(client.connects, 0) << c.name;
    }
}
