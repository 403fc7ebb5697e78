#pragma once

// A blocking client for the realtime side's own tests: writes frames byte by byte and reads
// the server's frames back, with a receive time-out so a missing answer fails the test.

#include <sys/socket.h>
#include <sys/time.h>

#include <asio.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/encoding/Gzip.h"

namespace vorn::chatd::test {

struct ServerFrame {
    uint32_t total = 0;
    uint16_t headLength = 0;
    uint16_t version = 0;
    int32_t op = 0;
    int32_t seq = 0;
    int32_t options = 0;
    std::string body;  // inflated when the options say gzip
};

class RealtimeTestClient {
public:
    explicit RealtimeTestClient(int port) : socket_(io_) {
        socket_.connect({asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(port)});
        timeval tv{10, 0};
        ::setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }

    static std::vector<uint8_t> Frame(int32_t op, int32_t seq, const std::string& body,
                                      const std::string& productId = "10001", uint16_t version = 0,
                                      uint16_t headLength = 26) {
        std::vector<uint8_t> out;
        auto put = [&](uint32_t v, int bytes) {
            for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        put(static_cast<uint32_t>(26 + body.size()), 4);
        put(headLength, 2);
        put(version, 2);
        put(static_cast<uint32_t>(op), 4);
        put(static_cast<uint32_t>(seq), 4);
        for (size_t i = 0; i < 10; ++i)
            out.push_back(i < productId.size() ? static_cast<uint8_t>(productId[i]) : 0);
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }

    void Write(const std::vector<uint8_t>& bytes) { asio::write(socket_, asio::buffer(bytes)); }
    void Send(int32_t op, int32_t seq, const std::string& body) { Write(Frame(op, seq, body)); }

    // The next frame, or nothing once the server closed (or said nothing for 10 s).
    std::optional<ServerFrame> Read() {
        uint8_t head[26];
        std::error_code ec;
        asio::read(socket_, asio::buffer(head), ec);
        if (ec) return std::nullopt;
        auto get = [&](int at, int bytes) {
            uint32_t v = 0;
            for (int i = 0; i < bytes; ++i) v = (v << 8) | head[at + i];
            return v;
        };
        ServerFrame f;
        f.total = get(0, 4);
        f.headLength = static_cast<uint16_t>(get(4, 2));
        f.version = static_cast<uint16_t>(get(6, 2));
        f.op = static_cast<int32_t>(get(8, 4));
        f.seq = static_cast<int32_t>(get(12, 4));
        std::vector<uint8_t> rest(f.total - 26);
        asio::read(socket_, asio::buffer(rest), ec);
        if (ec) return std::nullopt;
        size_t bodyAt = 0;
        if (f.version == 2) {
            f.options = static_cast<int32_t>((uint32_t(rest[0]) << 24) | (uint32_t(rest[1]) << 16) |
                                             (uint32_t(rest[2]) << 8) | rest[3]);
            bodyAt = f.headLength - 26;
        }
        std::vector<uint8_t> body(rest.begin() + static_cast<long>(bodyAt), rest.end());
        if (f.version == 2 && (f.options & 1)) {
            auto inflated = runtime::Gzip::Inflate(body, 1 << 24);
            if (!inflated) return std::nullopt;
            body = std::move(*inflated);
        }
        f.body.assign(body.begin(), body.end());
        return f;
    }

    // True once the server closed the connection.
    bool Closed() {
        uint8_t b;
        std::error_code ec;
        socket_.read_some(asio::buffer(&b, 1), ec);
        return ec == asio::error::eof || ec == asio::error::connection_reset;
    }

private:
    asio::io_context io_;
    asio::ip::tcp::socket socket_;
};

}  // namespace vorn::chatd::test
