/*
 * Forwards TCP bytes between loopback clients and one target while delaying, slicing, pacing,
 * dropping or cutting them. Each accepted client becomes a Link with two Pipes; in a Pipe, Read
 * queues chunks with a due time and Write sends them on, each taking up the other as the queue
 * fills and empties. Links, sockets and timers belong to the one thread that runs io_, so other
 * threads reach them by posting work, while settings and counters are shared under mutex_. Start
 * has to succeed before Stop has anything to do; Stop then closes everything and joins the thread.
 */
#include "tools/faultproxy/FaultProxy.h"

#include <algorithm>
#include <array>
#include <asio.hpp>
#include <atomic>
#include <deque>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "engine/core/ThreadSafety.h"

namespace vorn::faultproxy {

using asio::ip::tcp;
using SteadyClock = std::chrono::steady_clock;

namespace {

// A pipe stops reading while this much waits to be written, so a slow or held link pushes
// back on its sender instead of growing without bound.
constexpr size_t kMaxQueuedBytes = 256 * 1024;

struct Chunk {
    std::vector<uint8_t> bytes;
    size_t at = 0;  // written so far
    // Fixed when the bytes are read, so a later change of the latency leaves chunks already queued
    // as they are.
    SteadyClock::time_point due;
};

}  // namespace

// Handlers of the sockets and timers capture a shared pointer to this object, so it must be owned
// by a shared_ptr before Start is called.
class FaultProxy::Impl : public std::enable_shared_from_this<FaultProxy::Impl> {
public:
    Impl(std::string host, int port, FaultSettings settings)
        : targetHost_(std::move(host)), targetPort_(port), settings_(std::move(settings)) {}

    Result<void> Start(int port) {
        std::error_code ec;
        tcp::resolver resolver(io_);
        auto targets = resolver.resolve(targetHost_, std::to_string(targetPort_), ec);
        if (ec || targets.empty())
            return Result<void>::Fail(-1,
                                      "cannot resolve target " + targetHost_ + ": " + ec.message());
        // The name is resolved once, and each link connects to this first address only, even if
        // there are more.
        target_ = targets.begin()->endpoint();
        const tcp::endpoint listen(asio::ip::make_address("127.0.0.1"),
                                   static_cast<uint16_t>(port));
        acceptor_.open(listen.protocol(), ec);
        // Each step runs only if the one before it succeeded, so ec still holds the first failure
        // at the end. Reusing the address lets a fixed port be bound again while old connections
        // on it linger.
        if (!ec) acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
        if (!ec) acceptor_.bind(listen, ec);
        if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
        if (ec) return Result<void>::Fail(-1, "cannot listen on 127.0.0.1: " + ec.message());
        // Read back from the socket, since for port 0 the system has picked the number only now.
        port_ = acceptor_.local_endpoint().port();
        // The first accept is queued before the thread exists, so no other thread touches the
        // acceptor at the same time.
        Accept();
        thread_ = std::thread([self = shared_from_this()] { self->io_.run(); });
        return Ok();
    }

    void Stop() {
        // Without a successful Start there is no thread, and a second call after the join finds
        // none either. The work posted below may use a plain this because the join waits for it.
        if (!thread_.joinable()) return;
        // With every socket closed and the work guard gone, the thread runs the aborted
        // handlers (which release their links) and ends.
        asio::post(io_, [this] {
            std::error_code ec;
            acceptor_.close(ec);
            EndAll(LinkEnd::Close);
            work_.reset();
        });
        thread_.join();
    }

    int Port() const { return port_.load(); }

    FaultSettings Settings() const {
        MutexLock lock(mutex_);
        return settings_;
    }
    // Nothing is posted to the links: handlers take a fresh copy at their next read or write. A
    // timer already waiting keeps its time, and a link goes half-open through the setting only at
    // such a step.
    void SetSettings(FaultSettings settings) {
        MutexLock lock(mutex_);
        settings_ = std::move(settings);
    }
    FaultProxyStats Stats() const {
        MutexLock lock(mutex_);
        return stats_;
    }
    // Returns before the links have ended, since links_ may be touched by the proxy's thread only.
    void EndLinks(LinkEnd end) {
        asio::post(io_, [self = shared_from_this(), end] { self->EndAll(end); });
    }

    void HalfOpenLinks() {
        asio::post(io_, [self = shared_from_this()] {
            for (const auto& link : self->links_) self->GoHalfOpen(link);
        });
    }

private:
    struct Link;

    // One direction of a link: reads from one socket, writes to the other.
    struct Pipe {
        Pipe(asio::io_context& io, tcp::socket& from, tcp::socket& to, bool toClient)
            : from(from), to(to), toClient(toClient), timer(io) {}
        tcp::socket& from;
        tcp::socket& to;
        // Marks the direction that cutAfterBytes counts and limits.
        const bool toClient;
        std::array<uint8_t, 16384> buffer{};
        std::deque<Chunk> queue;
        // Bytes in the queue not yet written. A write under way still counts here until it
        // completes.
        size_t queued = 0;
        bool reading = false;
        // True while a timer or a socket write is pending for the front chunk, so that at most one
        // of them runs per pipe.
        bool writing = false;
        bool ended = false;  // the sender closed its side
        bool passedEnd = false;
        SteadyClock::time_point nextWrite{};  // the bandwidth limit's earliest next write
        asio::steady_timer timer;
    };

    // Client and target connections of one accepted client. The proxy's thread only.
    struct Link {
        // The pipes keep references to the two sockets, so the sockets are declared first and a
        // link stays at one address behind its shared_ptr.
        explicit Link(asio::io_context& io)
            : client(io),
              target(io),
              up(io, client, target, false),
              down(io, target, client, true) {}
        tcp::socket client;
        tcp::socket target;
        Pipe up;
        Pipe down;
        bool halfOpen = false;
        bool ended = false;
        // Bytes this link has forwarded to the client, compared with cutAfterBytes; unlike the
        // flag of the same name in Pipe, it is a count.
        uint64_t toClient = 0;
    };
    using LinkPtr = std::shared_ptr<Link>;

    // The change runs with mutex_ held, so it must not call Settings, Stats or Count, which take
    // the same lock.
    void Count(const std::function<void(FaultProxyStats&)>& change) {
        MutexLock lock(mutex_);
        change(stats_);
    }

    void Accept() {
        auto link = std::make_shared<Link>(io_);
        acceptor_.async_accept(link->client, [self = shared_from_this(), link](std::error_code ec) {
            if (ec) return;  // closed by Stop
            self->links_.insert(link);
            self->Count([](auto& s) {
                ++s.accepted;
                ++s.open;
            });
            self->ConnectTarget(link);
            self->Accept();
        });
    }

    void ConnectTarget(const LinkPtr& link) {
        link->target.async_connect(target_, [self = shared_from_this(), link](std::error_code ec) {
            // The link may have been ended while it was connecting; its sockets are closed then
            // and must not be used.
            if (link->ended) return;
            if (ec) {
                self->Count([](auto& s) { ++s.targetFailed; });
                self->End(link, LinkEnd::Close);
                return;
            }
            std::error_code ignored;
            // Without this the system could join small writes into one segment, which would hide
            // the effect of sliceBytes.
            link->client.set_option(tcp::no_delay(true), ignored);
            link->target.set_option(tcp::no_delay(true), ignored);
            self->Read(link, link->up);
            self->Read(link, link->down);
        });
    }

    void Read(const LinkPtr& link, Pipe& pipe) {
        // One read at a time, since the pipe has a single buffer. The limit is checked before the
        // read, so the queue can pass it by one buffer: 262143 bytes waiting still allow a read of
        // 16384, which makes 278527.
        if (link->ended || pipe.reading || pipe.ended || pipe.queued >= kMaxQueuedBytes) return;
        pipe.reading = true;
        pipe.from.async_read_some(asio::buffer(pipe.buffer), [self = shared_from_this(), link,
                                                              &pipe](std::error_code ec, size_t n) {
            pipe.reading = false;
            if (link->ended) return;
            const FaultSettings settings = self->Settings();
            // Comes before the result is looked at, so that a close or a reset is held back as
            // well and not passed on.
            if (settings.halfOpen) self->GoHalfOpen(link);
            if (ec == asio::error::eof) {
                pipe.ended = true;
                // With a write pending, its completion reaches the empty queue later and passes
                // the close on then, after the last bytes.
                if (!link->halfOpen && !pipe.writing) self->Write(link, pipe);
                return;
            }
            if (ec) {
                // A reset or failure on one side reaches the other as a reset.
                if (!link->halfOpen) self->End(link, LinkEnd::Reset);
                return;
            }
            if (!link->halfOpen) {
                pipe.queue.push_back(Chunk{{pipe.buffer.begin(), pipe.buffer.begin() + n},
                                           0,
                                           SteadyClock::now() + settings.latency});
                pipe.queued += n;
                if (!pipe.writing) self->Write(link, pipe);
            } else
                self->Count([n](auto& s) { s.dropped += n; });
            // Half-open links keep reading what comes and drop it, so senders never block.
            self->Read(link, pipe);
        });
    }

    // What waits in the link's queues is never written (a write under way finishes, as a
    // segment already on the wire would); the queues stay until the link ends, since a write
    // under way reads from them.
    void GoHalfOpen(const LinkPtr& link) {
        // The queued bytes are counted as dropped once only, however often a link is told to go
        // half-open.
        if (link->halfOpen) return;
        link->halfOpen = true;
        for (Pipe* pipe : {&link->up, &link->down}) {
            const size_t dropped = pipe->queued;
            Count([dropped](auto& s) { s.dropped += dropped; });
            pipe->timer.cancel();
        }
    }

    // Writes the front chunk of the pipe when its latency and the bandwidth limit allow.
    void Write(const LinkPtr& link, Pipe& pipe) {
        // Cleared first because this is entered from the read as well as from a finished wait or
        // write; it is set again only if a chunk is left to send.
        pipe.writing = false;
        if (link->ended || link->halfOpen) return;
        if (pipe.queue.empty()) {
            if (pipe.ended)
                PassEnd(link, pipe);
            else
                Read(link, pipe);
            return;
        }
        pipe.writing = true;
        const auto now = SteadyClock::now();
        // Chunks leave in the order they came, even if the latency drops. With one read at 0 ms
        // under 500 ms latency and the next at 100 ms under none, the second is due at 100 ms but
        // waits behind the first until 500 ms.
        const auto when = std::max(pipe.queue.front().due, pipe.nextWrite);
        if (when > now) {
            pipe.timer.expires_at(when);
            pipe.timer.async_wait([self = shared_from_this(), link, &pipe](std::error_code ec) {
                if (ec) {
                    pipe.writing = false;
                    return;
                }
                self->Write(link, pipe);
            });
            return;
        }
        // Taken after the wait, so that slice, rate, cut and half-open settings changed in the
        // meantime apply to this piece.
        const FaultSettings settings = Settings();
        if (settings.halfOpen) {
            pipe.writing = false;
            GoHalfOpen(link);
            return;
        }
        Chunk& chunk = pipe.queue.front();
        // The smallest limit wins. With 16384 bytes left, slices of 1000 and a rate of 10000 bytes
        // per second, the piece is 10000 / 50 = 200 bytes. Rates below 50 would give 0, so at
        // least one byte is sent and the queue moves on.
        size_t size = chunk.bytes.size() - chunk.at;
        if (settings.sliceBytes > 0) size = std::min(size, settings.sliceBytes);
        // Under a bandwidth limit a piece carries at most 20 ms of it, so the pace holds
        // from the first piece on.
        if (settings.bytesPerSecond > 0)
            size = std::min<uint64_t>(size, std::max<uint64_t>(1, settings.bytesPerSecond / 50));
        if (pipe.toClient && settings.cutAfterBytes) {
            // Reached when the limit is 0 or was lowered below what the link has already
            // forwarded. Otherwise the piece is cut to fit: with a limit of 500 and 400 forwarded,
            // 100 bytes are left.
            if (link->toClient >= *settings.cutAfterBytes) return Cut(link, settings.cutEnd);
            size = std::min<uint64_t>(size, *settings.cutAfterBytes - link->toClient);
        }
        // The buffer points into the front chunk. Reads may append to the deque meanwhile, which
        // leaves its existing elements in place, but the front must not be popped before the
        // handler runs.
        asio::async_write(
            pipe.to, asio::buffer(chunk.bytes.data() + chunk.at, size),
            [self = shared_from_this(), link, &pipe](std::error_code ec, size_t n) {
                pipe.writing = false;
                // A link that went half-open meanwhile has already counted these bytes as dropped,
                // so they are not counted as forwarded too.
                if (link->ended || link->halfOpen) return;
                if (ec) {
                    self->End(link, LinkEnd::Reset);
                    return;
                }
                Chunk& front = pipe.queue.front();
                front.at += n;
                pipe.queued -= n;
                if (front.at == front.bytes.size()) pipe.queue.pop_front();
                if (pipe.toClient) link->toClient += n;
                self->Count([&](auto& s) {
                    (pipe.toClient ? s.toClient : s.toTarget) += n;
                    ++s.writes;
                });
                const FaultSettings now = self->Settings();
                // The piece pays for its own time afterwards: 200 bytes at 10000 per second put
                // the next write 20 ms after this one finished.
                if (now.bytesPerSecond > 0)
                    pipe.nextWrite =
                        SteadyClock::now() +
                        std::chrono::duration_cast<SteadyClock::duration>(
                            std::chrono::duration<double>(static_cast<double>(n) /
                                                          static_cast<double>(now.bytesPerSecond)));
                // Checked here too, so the link ends as soon as the limit is met and not only when
                // the target sends more.
                if (pipe.toClient && now.cutAfterBytes && link->toClient >= *now.cutAfterBytes)
                    return self->Cut(link, now.cutEnd);
                // This may end the link or start a read itself; the checks at the top of Read make
                // the call after it do nothing then.
                self->Write(link, pipe);
                // Room again: take up reading where the queue's limit stopped it.
                self->Read(link, pipe);
            });
    }

    // A cut that ends with a reset adds to both cuts and resets.
    void Cut(const LinkPtr& link, LinkEnd end) {
        Count([](auto& s) { ++s.cuts; });
        End(link, end);
    }

    // The sender closed its side and everything before the close was written: close the
    // same side towards the receiver; once both sides are closed the link is done.
    void PassEnd(const LinkPtr& link, Pipe& pipe) {
        if (pipe.passedEnd) return;
        pipe.passedEnd = true;
        std::error_code ec;
        // Only the sending side is shut, so a client that finished its request can still receive
        // the answer through the other pipe.
        pipe.to.shutdown(tcp::socket::shutdown_send, ec);
        if (link->up.passedEnd && link->down.passedEnd) End(link, LinkEnd::Close);
    }

    void End(const LinkPtr& link, LinkEnd end) {
        if (link->ended) return;
        // Set before the sockets close, so that handlers still to run see it and leave the link
        // alone.
        link->ended = true;
        for (tcp::socket* socket : {&link->client, &link->target}) {
            std::error_code ec;
            // Lingering for zero seconds makes the close send a reset, so it has to be set before
            // the close.
            if (end == LinkEnd::Reset && socket->is_open())
                socket->set_option(asio::socket_base::linger(true, 0), ec);
            socket->close(ec);
        }
        link->up.timer.cancel();
        link->down.timer.cancel();
        links_.erase(link);
        Count([end](auto& s) {
            --s.open;
            if (end == LinkEnd::Reset) ++s.resets;
        });
    }

    void EndAll(LinkEnd end) {
        // Works on a copy because End erases from links_, which would break a loop over the set
        // itself.
        const std::vector<LinkPtr> links(links_.begin(), links_.end());
        for (const auto& link : links) End(link, end);
    }

    const std::string targetHost_;
    const int targetPort_;
    // Declared before the acceptor and the links, so that their sockets and timers are destroyed
    // before the context they use.
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_{asio::make_work_guard(io_)};
    tcp::acceptor acceptor_{io_};
    tcp::endpoint target_;
    // Atomic because Port may be called from other threads; it stays 0 until Start has bound the
    // socket.
    std::atomic<int> port_{0};
    std::set<LinkPtr> links_;  // the proxy's thread only
    std::thread thread_;

    mutable Mutex mutex_;
    FaultSettings settings_ GUARDED_BY(mutex_);
    FaultProxyStats stats_ GUARDED_BY(mutex_);
};

FaultProxy::FaultProxy(std::string targetHost, int targetPort, FaultSettings settings)
    : impl_(std::make_shared<Impl>(std::move(targetHost), targetPort, std::move(settings))) {}

// The running thread holds its own reference to the Impl, so releasing impl_ alone would not end
// it.
FaultProxy::~FaultProxy() {
    Stop();
}

Result<void> FaultProxy::Start(int port) {
    return impl_->Start(port);
}
void FaultProxy::Stop() {
    impl_->Stop();
}
int FaultProxy::Port() const {
    return impl_->Port();
}
FaultSettings FaultProxy::Settings() const {
    return impl_->Settings();
}
void FaultProxy::SetSettings(FaultSettings settings) {
    impl_->SetSettings(std::move(settings));
}
void FaultProxy::EndLinks(LinkEnd end) {
    impl_->EndLinks(end);
}
void FaultProxy::HalfOpenLinks() {
    impl_->HalfOpenLinks();
}
FaultProxyStats FaultProxy::Stats() const {
    return impl_->Stats();
}

}  // namespace vorn::faultproxy
