/*
 * Runs a TCP server for a length-prefixed binary protocol on one I/O thread: it accepts
 * connections, cuts received bytes into frames, answers the ops it knows with protobuf bodies and
 * pushes messages on request. Calls that touch connections are posted to that thread, so
 * connection state needs no lock; the stats are shared with other threads under a mutex. A
 * received chunk goes through Read, CutFrames and Serve, and an answer through Write, FrameBytes
 * and Queue to WriteNext. A client must pass Login before its other ops are served. Start may
 * follow Stop, and the destructor stops a running server.
 */
#include "tools/chatd/realtime/ChatdRealtimeServer.h"

#include <array>
#include <asio.hpp>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "client/v2/dto/protocol.pb.h"
#include "client/v2/dto/tcp.pb.h"
#include "runtime/encoding/Gzip.h"

namespace vorn::chatd {

namespace dto = zezedu::client::v2::dto;
using asio::ip::tcp;

namespace {

// The fields add up to 4 total length + 2 header length + 2 version + 4 op + 4 sequence + 10
// product id = 26; the options word adds 4 more, giving 30.
constexpr size_t kHeader = 26;
constexpr size_t kHeaderWithOptions = 30;
// A reply carries the request's op plus one, so a heartbeat (2) is answered with 3 and a login (7)
// with 8.
constexpr int32_t kOpHeartbeat = 2, kOpAuth = 7, kOpJoinRoom = 18, kOpQuitRoom = 20;
constexpr int32_t kCodeOk = 2000, kCodeParams = 2002, kCodeNoAccess = 2007;

// Big-endian: bytes 00 00 00 1A give 26. Each byte is widened to unsigned before its shift,
// because shifting a promoted int by 24 could reach the sign bit.
uint32_t Get32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint16_t Get16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
// Appends the highest byte first, with shifts 24, 16, 8 and 0. The shift counter must stay signed,
// or the loop would never see it fall below zero.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// The reply is serialised first and its bytes are nested in the result; with a null data the field
// stays unset, as in refusals.
std::string Envelope(int32_t code, const std::string& msg,
                     const google::protobuf::Message* data = nullptr) {
    dto::APIResult result;
    result.set_code(code);
    result.set_msg(msg);
    if (data) result.set_data(data->SerializeAsString());
    result.mutable_meta()->set_version("chatd");
    return result.SerializeAsString();
}

}  // namespace

// Held by shared_ptr because the thread and the pending handlers each keep a reference to it
// through shared_from_this.
class ChatdRealtimeServer::Impl : public std::enable_shared_from_this<Impl> {
public:
    Impl(ChatdRealtimeOptions options, RealtimeTokenCheck tokens)
        : options_(std::move(options)),
          tokens_(std::move(tokens)),
          clock_(options_.clock ? options_.clock : std::make_shared<engine::RealClock>()),
          acceptor_(io_) {
        // The header field is exactly 10 bytes: a shorter id is padded with zeros ("10001" becomes
        // five digits and five zero bytes), a longer one is cut.
        productField_.assign(10, 0);
        std::memcpy(productField_.data(), options_.productId.data(),
                    std::min<size_t>(10, options_.productId.size()));
    }

    // Also after Stop, as a restarted server: the same port can be given again.
    Result<std::string> Start(const std::string& host, int port) {
        // The thread stays joinable until Stop has joined it, so this also refuses a second Start
        // on a running server.
        if (thread_.joinable()) return Error{-1, "realtime: already started"};
        std::error_code ec;
        const auto address = asio::ip::make_address(host, ec);
        if (ec) return Error{-1, "realtime: not an address: " + host};
        tcp::endpoint endpoint(address, static_cast<uint16_t>(port));
        acceptor_.open(endpoint.protocol(), ec);
        if (!ec) acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
        if (!ec) acceptor_.bind(endpoint, ec);
        if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
        if (ec) return Error{-1, "realtime: cannot listen on " + host + ": " + ec.message()};
        // Read back from the socket, since port 0 lets the system choose the number.
        port_ = acceptor_.local_endpoint().port();
        // After an earlier run has ended, the context counts as stopped and run() would return at
        // once without this.
        io_.restart();
        work_.emplace(asio::make_work_guard(io_));
        // Queued before the thread exists, so the acceptor is not used from two threads at the
        // same time.
        Accept();
        thread_ = std::thread([self = shared_from_this()] { self->io_.run(); });
        return host + ":" + std::to_string(port_);
    }

    // Closes everything; the I/O thread ends once the cancelled operations have finished.
    void Stop() {
        if (!thread_.joinable()) return;
        // Posted because the connections belong to the I/O thread, and before the work guard is
        // released, so that the loop cannot run dry before this job is queued.
        asio::post(io_, [self = shared_from_this()] {
            std::error_code ec;
            self->acceptor_.close(ec);
            for (auto& [id, c] : self->connections_) c->socket.close(ec);
            self->UpdateStats([n = self->connections_.size()](RealtimeStats& s) { s.open -= n; });
            // Cancelled reads and writes still call their handlers; these find their id gone from
            // the map and return, so open is not lowered twice.
            self->connections_.clear();
            // Replies held back die with the server.
            self->held_.clear();
        });
        work_.reset();
        // Waits for the I/O thread, so Stop must not be called from a handler or token check
        // running on it.
        thread_.join();
    }

    int Port() const { return port_; }

    template <class F>
    void Post(F f) {
        // The job holds a reference to this object until it has run. Mutable lets a job move its
        // captured data onward. A job posted while the server is stopped waits for the next Start.
        asio::post(io_, [self = shared_from_this(), f = std::move(f)]() mutable { f(*self); });
    }

    // --- called on the I/O thread -------------------------------------------------------

    void PushToUser(const std::string& uid, int32_t op, const std::string& body,
                    RealtimeFrameForm form) {
        for (auto& [id, c] : connections_)
            if (c->authenticated && c->login.uid == uid) Write(c, op, 0, body, form);
    }
    void PushToRoom(const std::string& roomId, int32_t op, const std::string& body,
                    RealtimeFrameForm form) {
        for (auto& [id, c] : connections_)
            if (c->authenticated && c->rooms.count(roomId)) Write(c, op, 0, body, form);
    }
    // Goes straight to Queue, so the bytes get no header, and neither silence nor holding applies
    // to them.
    void SendRaw(const std::string& uid, std::vector<uint8_t> bytes) {
        for (auto& [id, c] : connections_)
            if (c->login.uid == uid) Queue(c, bytes);
    }
    void Close(const std::string& uid) {
        // The ids are collected first because Drop erases from the map, which would invalidate the
        // iterator of a loop running over it.
        std::vector<uint64_t> ids;
        for (auto& [id, c] : connections_)
            if (uid.empty() || c->login.uid == uid) ids.push_back(id);
        for (auto id : ids) Drop(id);
    }
    void ForceLoginReply(std::optional<std::pair<int32_t, std::string>> reply) {
        forcedLogin_ = std::move(reply);
    }
    // Sets a flag on the connections open now. Frames already queued are still written, since only
    // Write, Flood and ReleaseHeldReplies look at it.
    void SetSilent(const std::string& uid, bool silent) {
        for (auto& [id, c] : connections_)
            if (c->login.uid == uid) c->silent = silent;
    }
    void Flood(const std::string& uid, int32_t op, const std::string& body, size_t count) {
        for (auto& [id, c] : connections_) {
            // Flood bypasses Write to send all copies as one buffer, so it must check silence
            // itself; holding does not affect it.
            if (!c->authenticated || c->login.uid != uid || c->silent) continue;
            std::vector<uint8_t> bytes;
            // Built for each connection, as the negotiated form may be gzip on one and plain on
            // another.
            const auto one = FrameBytes(c, op, 0, body, RealtimeFrameForm::Negotiated);
            for (size_t i = 0; i < count; ++i) bytes.insert(bytes.end(), one.begin(), one.end());
            Queue(c, std::move(bytes));
        }
    }
    // Turning holding off sends nothing: replies already held stay until they are released or the
    // server stops.
    void HoldReplies(bool hold) { holdReplies_ = hold; }
    void ReleaseHeldReplies(const std::string& uid, size_t count) {
        // Entries not released are moved here in their old order. With replies held for a, b, a
        // and count 1 for a, the first is sent and b, a remain.
        std::deque<HeldReply> keep;
        for (auto& held : held_) {
            if (held.uid != uid || count == 0) {
                keep.push_back(std::move(held));
                continue;
            }
            // The frame is built only now, so a negotiated form follows the compression of the
            // connection that receives it. The reply is used up even if no connection of the user
            // is open.
            for (auto& [id, c] : connections_)
                if (c->login.uid == uid && !c->silent)
                    Queue(c, FrameBytes(c, held.op, held.seq, held.body, held.form));
            --count;
        }
        held_ = std::move(keep);
    }

    RealtimeStats Stats() const {
        std::lock_guard lock(statsMutex_);
        return stats_;
    }
    // The predicate runs with the stats mutex held, so it must not call Stats or WaitFor itself;
    // it should look only at the stats it is given.
    bool WaitFor(const std::function<bool(const RealtimeStats&)>& ready,
                 std::chrono::milliseconds timeout) const {
        std::unique_lock lock(statsMutex_);
        return statsChanged_.wait_for(lock, timeout, [&] { return ready(stats_); });
    }

private:
    // Pending handlers hold a shared_ptr to it, so its socket and buffers outlive its removal from
    // the map until the last of them has run.
    struct Connection {
        explicit Connection(asio::io_context& io) : socket(io) {}
        uint64_t id = 0;
        tcp::socket socket;
        std::array<uint8_t, 16 * 1024> chunk{};
        std::vector<uint8_t> pending;  // received bytes not yet cut into frames
        bool authenticated = false;
        bool gzip = false;
        RealtimeLogin login;
        std::set<std::string> rooms;
        // The front entry is the one being written and stays here until that write completes.
        std::deque<std::shared_ptr<const std::vector<uint8_t>>> writes;
        bool silent = false;  // a half-open link: nothing is written to it
    };
    // Keeps the body and the requested form rather than finished bytes, because the connection
    // that will get the reply is not known yet.
    struct HeldReply {
        std::string uid;
        int32_t op;
        int32_t seq;
        std::string body;
        RealtimeFrameForm form;
    };
    using ConnectionPtr = std::shared_ptr<Connection>;

    // Changes the stats under the lock and wakes waiters after releasing it, so they do not wake
    // only to block on the mutex.
    template <class F>
    void UpdateStats(F f) {
        {
            std::lock_guard lock(statsMutex_);
            f(stats_);
        }
        statsChanged_.notify_all();
    }

    // One accept is pending at a time, and its handler starts the next. When Stop closes the
    // acceptor the handler gets an error and the chain ends, which lets the I/O thread finish.
    void Accept() {
        auto c = std::make_shared<Connection>(io_);
        acceptor_.async_accept(c->socket, [self = shared_from_this(), c](std::error_code ec) {
            if (ec) return;
            std::error_code ignored;
            c->socket.set_option(tcp::no_delay(true), ignored);
            c->id = ++self->nextId_;
            self->connections_[c->id] = c;
            self->UpdateStats([](RealtimeStats& s) {
                ++s.accepted;
                ++s.open;
            });
            self->Read(c);
            self->Accept();
        });
    }

    // Only one read is pending per connection: the next starts after the chunk has been appended
    // and cut, so the chunk buffer can be reused.
    void Read(const ConnectionPtr& c) {
        c->socket.async_read_some(
            asio::buffer(c->chunk), [self = shared_from_this(), c](std::error_code ec, size_t n) {
                // A dropped connection's read comes back here with an error; its id is no longer
                // in the map, so there is nothing left to do.
                if (!self->connections_.count(c->id)) return;
                if (ec) return self->Drop(c->id);
                c->pending.insert(c->pending.end(), c->chunk.begin(), c->chunk.begin() + n);
                if (!self->CutFrames(c)) return self->BadFrame(c->id);
                if (self->connections_.count(c->id)) self->Read(c);
            });
    }

    // The client's frames: 26-byte header, version 0, header length 26, this product's id.
    bool CutFrames(const ConnectionPtr& c) {
        // Counts consumed bytes, so the buffer is erased once, not per frame. With 70 bytes
        // holding frames of 26 and 40, it reaches 66 and the last 4 bytes wait for the next read.
        size_t at = 0;
        while (c->pending.size() - at >= kHeader) {
            const uint8_t* p = c->pending.data() + at;
            const uint32_t total = Get32(p);
            const uint16_t headLength = Get16(p + 4);
            const uint16_t version = Get16(p + 6);
            // Checked as soon as the header is there, so a bad length is refused without waiting
            // for its body. The lower bound also keeps total - kHeader from wrapping around.
            if (total < kHeader || total > options_.maxFrameBytes || headLength != kHeader ||
                version != 0 || std::memcmp(p + 16, productField_.data(), 10) != 0)
                return false;
            // The body has not fully arrived; the header stays in the buffer and is checked again
            // after the next read.
            if (c->pending.size() - at < total) break;
            const int32_t op = static_cast<int32_t>(Get32(p + 8));
            const int32_t seq = static_cast<int32_t>(Get32(p + 12));
            std::string body(reinterpret_cast<const char*>(p + kHeader), total - kHeader);
            at += total;
            UpdateStats([op](RealtimeStats& s) { ++s.framesByOp[op]; });
            Serve(c, op, seq, body);
            if (!connections_.count(c->id)) return true;  // closed while serving
        }
        c->pending.erase(c->pending.begin(), c->pending.begin() + static_cast<long>(at));
        return true;
    }

    void Serve(const ConnectionPtr& c, int32_t op, int32_t seq, const std::string& body) {
        if (op == kOpAuth) return Login(c, seq, body);
        // Before login any other op, even an unknown one, is answered with 2007, and the
        // connection stays open.
        if (!c->authenticated) {
            return Write(c, op + 1, seq, Envelope(kCodeNoAccess, "socket login first"),
                         RealtimeFrameForm::Negotiated);
        }
        // A case that breaks out has failed to parse its body and reaches the 2002 reply below;
        // cases that answered return instead.
        switch (op) {
            case kOpHeartbeat: {
                dto::HeartbeatRequest ping;
                if (!ping.ParseFromString(body)) break;
                dto::HeartbeatResponse pong;
                pong.set_time(clock_->UtcNowMs());
                return Write(c, op + 1, seq, Envelope(kCodeOk, "", &pong),
                             RealtimeFrameForm::Negotiated);
            }
            case kOpJoinRoom: {
                dto::RoomJoinRequest join;
                if (!join.ParseFromString(body)) break;
                if (join.roomid().empty()) {
                    return Write(c, op + 1, seq, Envelope(kCodeParams, "roomId is empty"),
                                 RealtimeFrameForm::Negotiated);
                }
                // A set, so joining the same room twice leaves one entry and gets the same success
                // reply.
                c->rooms.insert(join.roomid());
                NoteRooms(c);
                dto::RoomJoinResponse joined;
                return Write(c, op + 1, seq, Envelope(kCodeOk, "", &joined),
                             RealtimeFrameForm::Negotiated);
            }
            case kOpQuitRoom: {
                dto::RoomQuitRequest quit;
                if (!quit.ParseFromString(body)) break;
                // Quitting a room the connection is not in changes nothing and still succeeds.
                c->rooms.erase(quit.roomid());
                NoteRooms(c);
                dto::RoomQuiteResponse quitted;
                return Write(c, op + 1, seq, Envelope(kCodeOk, "", &quitted),
                             RealtimeFrameForm::Negotiated);
            }
            default:
                // Ops this service does not serve get no reply, as from a server that
                // does not know them.
                return;
        }
        Write(c, op + 1, seq, Envelope(kCodeParams, "body does not parse"),
              RealtimeFrameForm::Negotiated);
    }

    void Login(const ConnectionPtr& c, int32_t seq, const std::string& body) {
        dto::AuthRequest request;
        if (!request.ParseFromString(body)) {
            RefuseLogin(c, seq, kCodeParams, "auth body does not parse");
            return;
        }
        // Takes effect after the parse check, so a body that does not parse still gets 2002, and
        // before the token check, which is then skipped.
        if (forcedLogin_) {
            RefuseLogin(c, seq, forcedLogin_->first, forcedLogin_->second);
            return;
        }
        std::optional<RealtimeLogin> login;
        // Without a token check, or with another product id, the login stays empty and is refused.
        if (request.productid() == options_.productId && tokens_)
            login = tokens_(request.productid(), request.token());
        if (!login) {
            RefuseLogin(c, seq, kCodeNoAccess, "auth token invalid");
            return;
        }
        // Identity and compression are set before the reply is written: Write stores the uid with
        // a held reply, and the login reply itself already uses gzip if it was asked for.
        c->authenticated = true;
        c->login = *login;
        const auto compress = request.option().find(dto::AuthRequest::Compress);
        c->gzip = compress != request.option().end() && compress->second == "gzip";
        dto::AuthResponse reply;
        reply.set_productid(options_.productId);
        reply.set_uid(login->uid);
        reply.set_heartbeat(options_.heartbeatSeconds);
        Write(c, kOpAuth + 1, seq, Envelope(kCodeOk, "", &reply), RealtimeFrameForm::Negotiated);
        UpdateStats([&](RealtimeStats& s) {
            ++s.authenticated;
            // The lookup alone creates an empty room list for a new uid and leaves an existing one
            // as it is.
            s.roomsByUid[c->login.uid];
        });
    }

    // A refused login on a connection that was already logged in takes its access away, but the
    // connection stays open for another try.
    void RefuseLogin(const ConnectionPtr& c, int32_t seq, int32_t code, const std::string& msg) {
        c->authenticated = false;
        Write(c, kOpAuth + 1, seq, Envelope(code, msg), RealtimeFrameForm::Negotiated);
        UpdateStats([](RealtimeStats& s) { ++s.loginsRefused; });
    }

    // Replaces the uid's whole list with this connection's rooms, sorted by the set; with several
    // connections of one user, the last change shows.
    void NoteRooms(const ConnectionPtr& c) {
        UpdateStats([&](RealtimeStats& s) {
            s.roomsByUid[c->login.uid] = std::vector<std::string>(c->rooms.begin(), c->rooms.end());
        });
    }

    // Ops that Write lets through while replies are held; any other op counts as a reply.
    static bool IsPush(int32_t op) { return op == 1000 || op == 1002 || op == 1003 || op == 1005; }

    void Write(const ConnectionPtr& c, int32_t op, int32_t seq, const std::string& body,
               RealtimeFrameForm form) {
        // Silence is checked before holding, so a reply to a silent link is lost and not kept for
        // later release.
        if (c->silent) return;
        if (holdReplies_ && !IsPush(op)) {
            held_.push_back(HeldReply{c->login.uid, op, seq, body, form});
            UpdateStats([](RealtimeStats& s) { ++s.repliesHeld; });
            return;
        }
        Queue(c, FrameBytes(c, op, seq, body, form));
    }

    std::vector<uint8_t> FrameBytes(const ConnectionPtr& c, int32_t op, int32_t seq,
                                    const std::string& body, RealtimeFrameForm form) {
        if (form == RealtimeFrameForm::Negotiated)
            form = c->gzip ? RealtimeFrameForm::Version2Gzip : RealtimeFrameForm::Plain;
        std::vector<uint8_t> payload(body.begin(), body.end());
        int32_t options = 0;
        // An empty body is not compressed: the frame is still version 2, but with options 0 and a
        // total of 30.
        if (form == RealtimeFrameForm::Version2Gzip && !payload.empty()) {
            payload = runtime::Gzip::Deflate(payload);
            options = 1;
        }
        const bool v2 = form != RealtimeFrameForm::Plain;
        const size_t head = v2 ? kHeaderWithOptions : kHeader;
        std::vector<uint8_t> frame;
        frame.reserve(head + payload.size());
        // The total includes the header: a 100-byte plain body gives 126, and the same body in
        // uncompressed version 2 gives 130.
        Put32(frame, static_cast<uint32_t>(head + payload.size()));
        Put16(frame, static_cast<uint16_t>(head));
        Put16(frame, v2 ? 2 : 0);
        Put32(frame, static_cast<uint32_t>(op));
        Put32(frame, static_cast<uint32_t>(seq));
        frame.insert(frame.end(), productField_.begin(), productField_.end());
        if (v2) Put32(frame, static_cast<uint32_t>(options));
        frame.insert(frame.end(), payload.begin(), payload.end());
        return frame;
    }

    // Size 1 after the push means no write was in progress, so this call starts one; otherwise the
    // running chain picks the entry up. Overlapping writes could mix the bytes of two frames.
    void Queue(const ConnectionPtr& c, std::vector<uint8_t> bytes) {
        c->writes.push_back(std::make_shared<const std::vector<uint8_t>>(std::move(bytes)));
        if (c->writes.size() == 1) WriteNext(c);
    }

    void WriteNext(const ConnectionPtr& c) {
        // The handler holds this pointer too, so the bytes stay valid until the write has
        // finished.
        auto front = c->writes.front();
        asio::async_write(c->socket, asio::buffer(*front),
                          [self = shared_from_this(), c, front](std::error_code ec, size_t) {
                              if (!self->connections_.count(c->id)) return;
                              if (ec) return self->Drop(c->id);
                              c->writes.pop_front();
                              if (!c->writes.empty()) self->WriteNext(c);
                          });
    }

    // The two counters change in separate steps, so a waiter that sees badFrames grow may still
    // find the connection counted as open.
    void BadFrame(uint64_t id) {
        UpdateStats([](RealtimeStats& s) { ++s.badFrames; });
        Drop(id);
    }

    // A second call for the same id finds nothing and returns, so open falls once per connection.
    // Replies held for its user are kept.
    void Drop(uint64_t id) {
        auto it = connections_.find(id);
        if (it == connections_.end()) return;
        auto c = it->second;
        connections_.erase(it);
        std::error_code ec;
        c->socket.shutdown(tcp::socket::shutdown_both, ec);
        c->socket.close(ec);
        UpdateStats([](RealtimeStats& s) { --s.open; });
    }

    // Must be declared before clock_, whose initialiser reads it after the constructor argument
    // has been moved from.
    const ChatdRealtimeOptions options_;
    const RealtimeTokenCheck tokens_;
    const std::shared_ptr<const engine::Clock> clock_;
    std::vector<uint8_t> productField_;

    // Declared before the acceptor, which is built on it and has to be destroyed first.
    asio::io_context io_;
    // Keeps the I/O thread running from Start to Stop.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;
    tcp::acceptor acceptor_;
    std::thread thread_;
    int port_ = 0;

    // I/O thread only.
    std::map<uint64_t, ConnectionPtr> connections_;
    // Raised before use, so ids start at 1 and are not reused, even after a restart.
    uint64_t nextId_ = 0;
    std::optional<std::pair<int32_t, std::string>> forcedLogin_;
    bool holdReplies_ = false;
    std::deque<HeldReply> held_;

    // Guards stats_ alone; mutable so that the const readers can lock it.
    mutable std::mutex statsMutex_;
    mutable std::condition_variable statsChanged_;
    RealtimeStats stats_;
};

ChatdRealtimeServer::ChatdRealtimeServer(ChatdRealtimeOptions options, RealtimeTokenCheck tokens)
    : impl_(std::make_shared<Impl>(std::move(options), std::move(tokens))) {}

// Releasing impl_ would not be enough, as the running thread holds its own reference.
ChatdRealtimeServer::~ChatdRealtimeServer() {
    impl_->Stop();
}

Result<std::string> ChatdRealtimeServer::Start(const std::string& host, int port) {
    return impl_->Start(host, port);
}

void ChatdRealtimeServer::Stop() {
    impl_->Stop();
}

int ChatdRealtimeServer::Port() const {
    return impl_->Port();
}

void ChatdRealtimeServer::Push(const std::string& uid, int32_t op,
                               const google::protobuf::Message& body, RealtimeFrameForm form) {
    // The body is serialised on the caller's thread, so the message need not outlive the call.
    impl_->Post([uid, op, bytes = body.SerializeAsString(), form](Impl& s) {
        s.PushToUser(uid, op, bytes, form);
    });
}

void ChatdRealtimeServer::PushToRoom(const std::string& roomId, int32_t op,
                                     const google::protobuf::Message& body,
                                     RealtimeFrameForm form) {
    impl_->Post([roomId, op, bytes = body.SerializeAsString(), form](Impl& s) {
        s.PushToRoom(roomId, op, bytes, form);
    });
}

void ChatdRealtimeServer::SendRaw(const std::string& uid, std::vector<uint8_t> bytes) {
    impl_->Post(
        [uid, bytes = std::move(bytes)](Impl& s) mutable { s.SendRaw(uid, std::move(bytes)); });
}

void ChatdRealtimeServer::Close(const std::string& uid) {
    impl_->Post([uid](Impl& s) { s.Close(uid); });
}

void ChatdRealtimeServer::ForceLoginReply(std::optional<std::pair<int32_t, std::string>> reply) {
    impl_->Post(
        [reply = std::move(reply)](Impl& s) mutable { s.ForceLoginReply(std::move(reply)); });
}

// Sends only the command, and only to logged-in connections; the server does not close them. Its
// op, 1002, counts as a push, so holding does not delay it.
void ChatdRealtimeServer::KickOff(const std::string& uid) {
    dto::Command command;
    command.set_command("VTC:KickOff");
    Push(uid, 1002, command);
}

void ChatdRealtimeServer::SetSilent(const std::string& uid, bool silent) {
    impl_->Post([uid, silent](Impl& s) { s.SetSilent(uid, silent); });
}

void ChatdRealtimeServer::Flood(const std::string& uid, int32_t op,
                                const google::protobuf::Message& body, size_t count) {
    impl_->Post([uid, op, bytes = body.SerializeAsString(), count](Impl& s) {
        s.Flood(uid, op, bytes, count);
    });
}

void ChatdRealtimeServer::HoldReplies(bool hold) {
    impl_->Post([hold](Impl& s) { s.HoldReplies(hold); });
}

// Posted like HoldReplies, so the held queue is touched only on the I/O thread.
void ChatdRealtimeServer::ReleaseHeldReplies(const std::string& uid, size_t count) {
    impl_->Post([uid, count](Impl& s) { s.ReleaseHeldReplies(uid, count); });
}

RealtimeStats ChatdRealtimeServer::Stats() const {
    return impl_->Stats();
}

bool ChatdRealtimeServer::WaitFor(const std::function<bool(const RealtimeStats&)>& ready,
                                  std::chrono::milliseconds timeout) const {
    return impl_->WaitFor(ready, timeout);
}

}  // namespace vorn::chatd
