#pragma once

// A plain TCP peer on 127.0.0.1 for the transport tests: accepts connections, keeps what it
// receives, echoes it when asked, and closes on demand. All socket work on its own thread.

#include <asio.hpp>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vorn::chat::test {

class LoopbackPeer {
public:
    explicit LoopbackPeer(bool echo = false)
        : acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}), echo_(echo) {
        Accept();
        thread_ = std::thread([this] { io_.run(); });
    }
    ~LoopbackPeer() {
        io_.stop();
        thread_.join();
    }

    int Port() const { return acceptor_.local_endpoint().port(); }

    // A port on which nothing listens (bound once, then released).
    static int FreePort() {
        asio::io_context io;
        asio::ip::tcp::acceptor a(io, {asio::ip::make_address("127.0.0.1"), 0});
        return a.local_endpoint().port();
    }

    void Send(std::vector<uint8_t> bytes) {
        asio::post(io_, [this, bytes = std::make_shared<std::vector<uint8_t>>(std::move(bytes))] {
            if (connections_.empty()) return;
            asio::async_write(connections_.back()->socket, asio::buffer(*bytes),
                              [bytes](std::error_code, size_t) {});
        });
    }
    // Closes the newest connection (the client reads the end of the stream).
    void CloseNewest() {
        asio::post(io_, [this] {
            if (connections_.empty()) return;
            std::error_code ec;
            connections_.back()->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
            connections_.back()->socket.close(ec);
        });
    }

    bool WaitFor(const std::function<bool()>& ready,
                 std::chrono::seconds timeout = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, ready);
    }
    // For WaitFor's predicate, which runs under the peer's lock.
    size_t ReceivedSizeLocked() const { return received_.size(); }
    size_t AcceptedLocked() const { return accepted_; }
    // Connections whose reading ended (closed by the client or by CloseNewest).
    size_t EndedLocked() const { return ended_; }
    std::vector<uint8_t> Received() {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    struct Connection {
        explicit Connection(asio::io_context& io) : socket(io) {}
        asio::ip::tcp::socket socket;
        std::array<uint8_t, 8192> buffer{};
    };

    void Accept() {
        auto c = std::make_shared<Connection>(io_);
        acceptor_.async_accept(c->socket, [this, c](std::error_code ec) {
            if (ec) return;
            connections_.push_back(c);
            {
                std::lock_guard lock(mutex_);
                ++accepted_;
            }
            changed_.notify_all();
            Read(c);
            Accept();
        });
    }
    void Read(const std::shared_ptr<Connection>& c) {
        c->socket.async_read_some(asio::buffer(c->buffer), [this, c](std::error_code ec, size_t n) {
            if (ec) {
                {
                    std::lock_guard lock(mutex_);
                    ++ended_;
                }
                changed_.notify_all();
                return;
            }
            {
                std::lock_guard lock(mutex_);
                received_.insert(received_.end(), c->buffer.begin(), c->buffer.begin() + n);
            }
            changed_.notify_all();
            if (!echo_) return Read(c);
            // One write at a time, so the echo keeps the stream's order.
            auto copy =
                std::make_shared<std::vector<uint8_t>>(c->buffer.begin(), c->buffer.begin() + n);
            asio::async_write(c->socket, asio::buffer(*copy),
                              [this, c, copy](std::error_code wec, size_t) {
                                  if (!wec) Read(c);
                              });
        });
    }

    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_;
    bool echo_;
    std::vector<std::shared_ptr<Connection>> connections_;  // peer thread only
    std::thread thread_;

    std::mutex mutex_;
    std::condition_variable changed_;
    size_t accepted_ = 0;
    size_t ended_ = 0;
    std::vector<uint8_t> received_;
};

}  // namespace vorn::chat::test
