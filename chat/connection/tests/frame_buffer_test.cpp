/*
 * Exercises VImDataBuffer, which collects received bytes and cuts them into frames. Bytes go in
 * through AddBuffer, and GetData is then called until it returns false, which means that the next
 * frame is still incomplete. Errors come in two kinds: a bad gzip body costs only its own frame,
 * whereas a header that cannot be cut, or a body that inflates past the cap, breaks the buffer
 * until Clean. The tests also cover what stays in the buffer between calls and how its capacity
 * grows and shrinks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat/connection/frame/VImDataBuffer.h"
#include "chat/connection/tests/FrameBytes.h"
#include "runtime/encoding/Gzip.h"

using namespace vorn::chat;
using namespace vorn::chat::test;
using vorn::runtime::Gzip;

namespace {

// The comparable fields of one cut frame. dataLength is the body's length as sent, so for a gzip
// body it is the compressed size while data holds the inflated bytes. A frame without a body has
// no data at all, not an empty vector.
struct Cut {
    int32_t rep, seq, version, dataLength;
    std::optional<Bytes> data;
    bool operator==(const Cut&) const = default;
};

// Feeds the chunks in order, cutting after each; fails the test on an error.
std::vector<Cut> CutChunks(VImDataBuffer& buffer, const std::vector<Bytes>& chunks) {
    std::vector<Cut> out;
    for (const auto& chunk : chunks) {
        // One chunk may complete several frames or none, so the loop below drains the buffer
        // before the next chunk is added.
        buffer.AddBuffer(chunk);
        VImSocketData frame;
        while (true) {
            auto r = buffer.GetData(frame);
            EXPECT_TRUE(r.ok()) << r.message();
            // EXPECT_TRUE does not leave the loop, and a broken buffer returns its error on every
            // call, so without this exit the loop would never end.
            if (!r.ok() || !*r) break;
            out.push_back({frame.Rep, frame.Seq, frame.Version, frame.DataLength, frame.Data});
        }
    }
    return out;
}

// These two must stay above the stream and the expected frames, which are built from them:
// constants in one source file are initialized from top to bottom.
const Bytes kHello = ToBytes("hello, realtime");
const Bytes kGzipHello = Gzip::Deflate(ToBytes("hello, realtime"));

// One of each: plain body, empty body, gzip body, version 2 with an unused option bit.
const Bytes kMixedStream = Concat({
    RawFrame().Op(8).Seq(0).Body(kHello).Build(),
    RawFrame().Op(3).Seq(17).Build(),
    RawFrame().Version(2).Op(1005).Options(1).Body(kGzipHello).Build(),
    RawFrame().Version(2).Op(1003).Options(2).Body(kHello).Build(),
    RawFrame().HeadLength(32).Op(19).Seq(4).Body(kHello).Build(),
});

// Must match kMixedStream row by row. The op sent comes back as Rep. Only the third frame is
// inflated; the fourth has version 2 as well, but its option bit is not the gzip one, so its body
// passes through as sent.
const std::vector<Cut> kMixedFrames = {
    {8, 0, 0, int32_t(kHello.size()), kHello},
    {3, 17, 0, 0, std::nullopt},
    {1005, 0, 2, int32_t(kGzipHello.size()), kHello},
    {1003, 0, 2, int32_t(kHello.size()), kHello},
    // A longer header: the body starts where the header length says.
    {19, 4, 0, int32_t(kHello.size()), kHello},
};

}  // namespace

TEST(VImDataBufferTest, CutsTheSameFramesWhereverTheStreamIsSplit) {
    {
        VImDataBuffer buffer;
        EXPECT_EQ(CutChunks(buffer, {kMixedStream}), kMixedFrames);
        EXPECT_EQ(buffer.CurBuffPosition(), 0);
    }
    // The split runs through every inner position, so it also falls inside length fields, the
    // options word and the gzip body. Splits at either end would equal the unsplit case above.
    for (size_t split = 1; split < kMixedStream.size(); ++split) {
        VImDataBuffer buffer;
        Bytes a(kMixedStream.begin(), kMixedStream.begin() + split);
        Bytes b(kMixedStream.begin() + split, kMixedStream.end());
        ASSERT_EQ(CutChunks(buffer, {a, b}), kMixedFrames) << "split at " << split;
    }
    // The extreme case: a chunk for each byte, with GetData called after every one.
    std::vector<Bytes> bytes;
    for (uint8_t b : kMixedStream) bytes.push_back({b});
    VImDataBuffer buffer;
    EXPECT_EQ(CutChunks(buffer, bytes), kMixedFrames);
}

TEST(VImDataBufferTest, WaitsForTheWholeFrameAndKeepsTheRest) {
    const Bytes first = RawFrame().Op(5).Seq(1).Body(kHello).Build();
    const Bytes third = RawFrame().Op(5).Seq(3).Body(Bytes(3000, 'x')).Build();
    // Two whole frames of 26 + 15 = 41 bytes, then the first 1500 of the third frame's 26 + 3000 =
    // 3026.
    Bytes chunk = Concat({first, first, Bytes(third.begin(), third.begin() + 1500)});
    VImDataBuffer buffer;
    buffer.AddBuffer(chunk);
    VImSocketData frame;
    EXPECT_TRUE(*buffer.GetData(frame));
    EXPECT_TRUE(*buffer.GetData(frame));
    EXPECT_FALSE(*buffer.GetData(frame));
    // The body of the previous frame must not linger in the caller's record when nothing was cut.
    EXPECT_FALSE(frame.Data.has_value());
    // The 82 bytes of the two cut frames are gone and only the partial frame counts.
    EXPECT_EQ(buffer.CurBuffPosition(), 1500);
    buffer.AddBuffer(Bytes(third.begin() + 1500, third.end()));
    ASSERT_TRUE(*buffer.GetData(frame));
    EXPECT_EQ(frame.Seq, 3);
    EXPECT_EQ(frame.Data->size(), 3000u);

    // The options word of a version-2 header is awaited: 27 bytes parse nothing yet.
    const Bytes v2 = RawFrame().Version(2).Op(1005).Options(1).Body(kGzipHello).Build();
    buffer.AddBuffer(Bytes(v2.begin(), v2.begin() + 27));
    EXPECT_FALSE(*buffer.GetData(frame));
    buffer.AddBuffer(Bytes(v2.begin() + 27, v2.end()));
    ASSERT_TRUE(*buffer.GetData(frame));
    EXPECT_EQ(frame.Data, kHello);

    // The same gzip bytes in a version-0 frame are not inflated.
    buffer.AddBuffer(RawFrame().Op(1005).Body(kGzipHello).Build());
    ASSERT_TRUE(*buffer.GetData(frame));
    // Whether to inflate is decided by the version and the option bit, not by the op or by how the
    // body looks.
    EXPECT_EQ(frame.Data, kGzipHello);
}

TEST(VImDataBufferTest, UncuttableHeadersBreakTheStreamUntilClean) {
    // Each row spoils one header rule. Total 41 is the true size of a header plus kHello, so in
    // those rows only the header length is wrong. The last row sends just a header: the announced
    // 17 MiB is refused at once, without waiting for the body.
    struct Case {
        const char* name;
        RawFrame frame;
    } cases[] = {
        {"total 0", RawFrame().Total(0)},
        {"negative total", RawFrame().Total(-5)},
        {"total below 26", RawFrame().Total(20)},
        {"header length below 26", RawFrame().Total(41).HeadLength(10).Body(kHello)},
        {"negative header length", RawFrame().Total(41).HeadLength(-1).Body(kHello)},
        {"header length past total", RawFrame().Total(40).HeadLength(50).Body(Bytes(14, 'a'))},
        {"version 2 header length below 30", RawFrame().HeadLength(26).Version(2).Body(kHello)},
        {"version 2 total below 30", RawFrame().Total(28).HeadLength(26).Version(2)},
        {"past the frame limit", RawFrame().Total(17 * 1024 * 1024)},
    };
    for (const auto& c : cases) {
        VImDataBuffer buffer;
        buffer.AddBuffer(c.frame.Build());
        VImSocketData frame;
        auto r = buffer.GetData(frame);
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.code(), -195) << c.name;
        EXPECT_TRUE(buffer.Broken()) << c.name;
        // Later bytes cannot be cut either, and are not kept.
        const int held = buffer.CurBuffPosition();
        buffer.AddBuffer(RawFrame().Body(kHello).Build());
        EXPECT_EQ(buffer.CurBuffPosition(), held) << c.name;
        // The error repeats on each call, so a caller cannot miss it by asking again.
        EXPECT_EQ(buffer.GetData(frame).code(), -195) << c.name;
        buffer.Clean();
        EXPECT_EQ(buffer.CurBuffPosition(), 0);
        // After Clean the buffer starts at a frame boundary again and is usable without being
        // rebuilt.
        buffer.AddBuffer(RawFrame().Op(3).Seq(9).Build());
        auto after = buffer.GetData(frame);
        ASSERT_TRUE(after.ok() && *after) << c.name;
        EXPECT_EQ(frame.Seq, 9);
    }
}

TEST(VImDataBufferTest, ABadGzipBodyDropsOnlyItsFrame) {
    // A gzip stream ends with a 4-byte length field; cutting it off leaves the compressed data
    // whole but the stream incomplete.
    Bytes truncated(kGzipHello.begin(), kGzipHello.end() - 4);
    VImDataBuffer buffer;
    buffer.AddBuffer(Concat({
        RawFrame().Version(2).Op(1005).Seq(0).Options(1).Body(truncated).Build(),
        RawFrame().Version(2).Op(1005).Options(1).Body(ToBytes("not gzip at all")).Build(),
        RawFrame().Op(3).Seq(2).Build(),
    }));
    VImSocketData frame;
    // The header still tells where a bad frame ends, so each call reports one bad frame, steps
    // over it, and the third frame is cut normally.
    for (int i = 0; i < 2; ++i) {
        auto r = buffer.GetData(frame);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.code(), -195);
        EXPECT_FALSE(buffer.Broken());
        EXPECT_FALSE(frame.Data.has_value());
    }
    auto r = buffer.GetData(frame);
    ASSERT_TRUE(r.ok() && *r);
    EXPECT_EQ(frame.Seq, 2);

    // A body that inflates past the cap closes the stream instead.
    VImDataBuffer capped(1024, {.maxFrameBytes = 1 << 20, .maxInflatedBytes = 1000});
    capped.AddBuffer(
        RawFrame().Version(2).Options(1).Body(Gzip::Deflate(Bytes(5000, 'z'))).Build());
    EXPECT_EQ(capped.GetData(frame).code(), -195);
    EXPECT_TRUE(capped.Broken());
}

// Room for the whole frame is made once, when its header is in, not at every doubling (each
// of which copied the frame so far), and it takes the last chunk, which also starts the next.
TEST(VImDataBufferTest, ALargeFrameInSmallChunksGrowsOnceAndShrinksBack) {
    Bytes body(1 << 20);
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i * 31);
    // The total is 26 + 1048576 + 10 bytes. After 1024 full chunks the last one brings 36 bytes:
    // 26 that finish the frame and 10 that belong to the next.
    const Bytes big = Concat({RawFrame().Op(1005).Body(body).Build(), Bytes(10, 0)});
    VImDataBuffer buffer;
    VImSocketData frame;
    size_t cut = 0;
    size_t frameRoom = 0;
    for (size_t at = 0; at < big.size(); at += 1024) {
        buffer.AddBuffer(
            Bytes(big.begin() + at, big.begin() + std::min(big.size(), at + size_t{1024})));
        // Checked right after AddBuffer, before GetData could change the capacity again. frameRoom
        // is recorded after the first chunk, which already holds the whole header.
        if (frameRoom != 0) {
            ASSERT_EQ(buffer.Capacity(), frameRoom) << "grown again at " << at;
        }
        while (*buffer.GetData(frame)) {
            ++cut;
            EXPECT_EQ(frame.Data, body);
        }
        if (frameRoom == 0) {
            frameRoom = buffer.Capacity();
            EXPECT_GE(frameRoom, big.size() - 10);
        }
    }
    EXPECT_EQ(cut, 1u);
    // The ten zero bytes are less than a header, so they wait; their zero total is not judged yet.
    EXPECT_EQ(buffer.CurBuffPosition(), 10);
    // Once the large frame is cut, its room is given back.
    EXPECT_EQ(buffer.Capacity(), 1024u);
}
