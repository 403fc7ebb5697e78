// The proxy's own faults, one row each, between a blocking client socket and a loopback peer
// that sends a known stream: what arrives, how the link ends, and that the delays only ever
// hold bytes back.
#include <gtest/gtest.h>

#include <asio.hpp>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "chat/connection/tests/LoopbackPeer.h"
#include "engine/testing/WaitUntil.h"
#include "tools/faultproxy/FaultProxy.h"

using namespace vorn;
using namespace vorn::faultproxy;
using asio::ip::tcp;

namespace {

std::vector<uint8_t> Stream(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

struct Received {
    std::vector<uint8_t> bytes;
    std::error_code end;  // what ended the reading: eof, a reset, or nothing yet
};

// Reads until the stream ends or `want` bytes came.
Received ReadAll(tcp::socket& socket, size_t want) {
    Received r;
    std::array<uint8_t, 4096> buffer{};
    while (r.bytes.size() < want) {
        const size_t n = socket.read_some(asio::buffer(buffer), r.end);
        r.bytes.insert(r.bytes.end(), buffer.begin(), buffer.begin() + n);
        if (r.end) break;
    }
    return r;
}

struct FaultRow {
    const char* name;
    FaultSettings settings;
    size_t sent;
    size_t arrives;         // bytes the client gets, a prefix of what was sent
    std::error_code end;    // how the stream ends after them (none: still open)
    double atLeastSeconds;  // the delay the fault must cause
};

// Test names and failure messages show the row by its name.
void PrintTo(const FaultRow& row, std::ostream* out) {
    *out << row.name;
}

class FaultProxyTest : public ::testing::TestWithParam<FaultRow> {};

TEST_P(FaultProxyTest, ForwardsWhatTheFaultLetsThroughAndEndsTheLinkItsWay) {
    const FaultRow& row = GetParam();
    chat::test::LoopbackPeer peer;
    FaultProxy proxy("127.0.0.1", peer.Port(), row.settings);
    ASSERT_TRUE(proxy.Start().ok());

    asio::io_context io;
    tcp::socket client(io);
    client.connect({asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(proxy.Port())});
    ASSERT_TRUE(peer.WaitFor([&] { return peer.AcceptedLocked() == 1; }));
    // Upstream first: the client's bytes reach the peer through the same faults.
    asio::write(client, asio::buffer(std::string("hello")));
    if (!row.settings.halfOpen) {
        ASSERT_TRUE(peer.WaitFor([&] { return peer.ReceivedSizeLocked() == 5; }));
    }

    const auto stream = Stream(row.sent);
    const auto start = std::chrono::steady_clock::now();
    peer.Send(stream);
    if (row.settings.halfOpen) {
        // Everything read is dropped; the link stays open and nothing reaches the client.
        ASSERT_TRUE(
            vorn::testing::WaitUntil([&] { return proxy.Stats().dropped == row.sent + 5; }));
        EXPECT_EQ(client.available(), 0u);
        EXPECT_EQ(peer.Received().size(), 0u);
        EXPECT_EQ(proxy.Stats().open, 1u);
        // A reset of the proxy's links is what ends it.
        proxy.EndLinks(LinkEnd::Reset);
        const auto r = ReadAll(client, 1);
        EXPECT_EQ(r.bytes.size(), 0u);
        EXPECT_EQ(r.end, asio::error::connection_reset);
        return;
    }
    const auto r = ReadAll(client, row.end ? row.sent + 1 : row.arrives);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(r.bytes.size(), row.arrives);
    EXPECT_TRUE(std::equal(r.bytes.begin(), r.bytes.end(), stream.begin()));
    EXPECT_EQ(r.end, row.end) << r.end.message();
    EXPECT_GE(took, row.atLeastSeconds);
    // The proxy counts a write once it completes, which may be after the client read it.
    ASSERT_TRUE(vorn::testing::WaitUntil([&] { return proxy.Stats().toClient == row.arrives; }))
        << proxy.Stats().toClient;
    const auto stats = proxy.Stats();
    EXPECT_EQ(stats.toTarget, 5u);
    if (row.settings.sliceBytes > 0) {
        EXPECT_GE(stats.writes,
                  (row.arrives + row.settings.sliceBytes - 1) / row.settings.sliceBytes);
    }
    if (row.end) {
        EXPECT_TRUE(vorn::testing::WaitUntil([&] { return proxy.Stats().open == 0; }));
    }
}

FaultSettings Cut(uint64_t after, LinkEnd end) {
    FaultSettings s;
    s.cutAfterBytes = after;
    s.cutEnd = end;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultProxyTest,
    ::testing::Values(
        FaultRow{"None", {}, 100000, 100000, {}, 0},
        FaultRow{"Latency", {.latency = std::chrono::milliseconds(200)}, 50000, 50000, {}, 0.2},
        FaultRow{"Slices", {.sliceBytes = 7}, 20000, 20000, {}, 0},
        FaultRow{"Bandwidth", {.bytesPerSecond = 40000}, 20000, 20000, {}, 0.45},
        FaultRow{"CutWithClose", Cut(3000, LinkEnd::Close), 10000, 3000, asio::error::eof, 0},
        FaultRow{"CutWithReset", Cut(3000, LinkEnd::Reset), 10000, 3000,
                 asio::error::connection_reset, 0},
        FaultRow{"CutInsideASlice",
                 [] {
                     auto s = Cut(1000, LinkEnd::Close);
                     s.sliceBytes = 300;
                     return s;
                 }(),
                 5000, 1000, asio::error::eof, 0},
        FaultRow{"HalfOpen", {.halfOpen = true}, 30000, 0, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FaultProxyLinks, AHalfOpenLinkStaysSoAndALaterLinkWorksOnceTheSettingIsCleared) {
    chat::test::LoopbackPeer peer(/*echo=*/true);
    FaultProxy proxy("127.0.0.1", peer.Port());
    ASSERT_TRUE(proxy.Start().ok());
    asio::io_context io;
    const tcp::endpoint at(asio::ip::make_address("127.0.0.1"),
                           static_cast<uint16_t>(proxy.Port()));
    tcp::socket first(io);
    first.connect(at);
    asio::write(first, asio::buffer(std::string("ping")));
    EXPECT_EQ(ReadAll(first, 4).bytes.size(), 4u);

    proxy.SetSettings({.halfOpen = true});
    asio::write(first, asio::buffer(std::string("lost")));
    ASSERT_TRUE(vorn::testing::WaitUntil([&] { return proxy.Stats().dropped == 4; }));
    proxy.SetSettings({});
    asio::write(first, asio::buffer(std::string("late")));
    ASSERT_TRUE(vorn::testing::WaitUntil([&] { return proxy.Stats().dropped == 8; }))
        << "the link that went half-open stays so";

    tcp::socket second(io);
    second.connect(at);
    asio::write(second, asio::buffer(std::string("fresh")));
    const auto r = ReadAll(second, 5);
    EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()), "fresh");
    EXPECT_EQ(first.available(), 0u);
}

TEST(FaultProxyLinks, ATargetThatCannotBeReachedClosesTheClient) {
    FaultProxy proxy("127.0.0.1", chat::test::LoopbackPeer::FreePort());
    ASSERT_TRUE(proxy.Start().ok());
    asio::io_context io;
    tcp::socket client(io);
    client.connect({asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(proxy.Port())});
    const auto r = ReadAll(client, 1);
    EXPECT_TRUE(r.bytes.empty());
    EXPECT_TRUE(r.end == asio::error::eof || r.end == asio::error::connection_reset) << r.end;
    EXPECT_EQ(proxy.Stats().targetFailed, 1u);
}

}  // namespace
