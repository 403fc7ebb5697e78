/*
 * Runs one TCP client connection over asio on a private I/O thread and reports progress, data and
 * errors through events. Public calls hand their work to Impl, which runs it on that thread,
 * except that Disconnect takes effect on the caller's thread first. A connect goes through
 * StartConnect, Attempt, ConnectTo and OnConnectCompleted; success starts a read loop of
 * ArmReceive and OnReceived, while Send feeds a queue that WriteNext empties one buffer at a time.
 * Each asynchronous step carries the generation_ it began under, and its handler drops out when
 * that number has moved on, so late completions cannot touch a newer connection.
 */
#include "chat/connection/tcp/AsyncTCPClient.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <array>
#include <asio.hpp>
#include <deque>
#include <future>
#include <optional>
#include <random>
#include <thread>

#include "engine/core/Debug.h"
#include "runtime/ids/VUuidUtils.h"

namespace vorn::chat {

using asio::ip::tcp;

// Everything below the "I/O thread only" mark is touched by the I/O thread alone; the rest
// is atomic or behind mutex_.
class AsyncTCPClient::Impl : public std::enable_shared_from_this<Impl> {
public:
    explicit Impl(AsyncTcpClientSettings settings)
        : work_(asio::make_work_guard(io_)),
          settings_(settings),
          resolver_(io_),
          retryTimer_(io_),
          connectTimer_(io_) {}

    // Must be called once a shared_ptr owns the object, as shared_from_this needs one; it could
    // not be part of the constructor.
    void Start() {
        std::promise<void> started;
        auto ready = started.get_future();
        // The thread's own reference keeps Impl alive for as long as run() executes. The thread id
        // is stored before the promise is set, so OnIoThread answers correctly from the moment
        // Start returns.
        thread_ = std::thread([self = shared_from_this(), &started] {
            self->ioThread_.store(std::this_thread::get_id());
            started.set_value();
            self->io_.run();
        });
        ready.wait();
    }

    // Ends the I/O thread once the cancelled operations have finished (their handlers hold
    // this object); nothing is raised any more.
    void Shutdown() {
        auto self = shared_from_this();
        // Reached when the client is destroyed inside an event handler. A thread cannot join
        // itself, so it is detached and leaves run() on its own once its work is done.
        if (OnIoThread()) {
            CloseQuietly();
            work_.reset();
            thread_.detach();
            return;
        }
        // Posted before the work guard goes: in the other order run() could return first and the
        // close would not execute.
        asio::post(io_, [self] { self->CloseQuietly(); });
        work_.reset();
        thread_.join();
    }

    bool OnIoThread() const { return std::this_thread::get_id() == ioThread_.load(); }

    // Runs f on the I/O thread: inline there, posted from anywhere else.
    template <class F>
    void Run(F f) {
        if (OnIoThread()) {
            f();
        } else {
            // The captured self keeps Impl alive until f has run, which is why the public methods
            // may capture a raw impl pointer.
            asio::post(io_, [self = shared_from_this(), f = std::move(f)]() mutable { f(); });
        }
    }

    template <class R, class F>
    R RunAndWait(F f) {
        // Waiting here for a posted task would block the very thread that has to run it.
        if (OnIoThread()) return f();
        std::packaged_task<R()> task(std::move(f));
        auto result = task.get_future();
        asio::post(io_, [self = shared_from_this(), &task] { task(); });
        return result.get();
    }

    // --- calls, on the I/O thread ---------------------------------------------------------

    bool InitSocket(std::optional<std::string> localHost, std::optional<int32_t> localPort) {
        // Ends any earlier connection without a disconnect event, then takes a new key, so each
        // call gives the client a new KeyID even if the socket cannot be made.
        CloseQuietly();
        SetKey(runtime::VUuidUtils::D());
        std::error_code ec;
        tcp::socket socket(io_);
        socket.open(tcp::v4(), ec);
        if (!ec) ApplyOptions(socket, ec);
        if (!ec && localHost) Bind(socket, *localHost, localPort, ec);
        if (ec) {
            const std::string key = KeyID();
            Raise(onSocketError, key, AsyncTcpError{ec, "can not init socket"});
            Raise(onSocketConnectErrorHandler, key,
                  "can not init tcp://" + RemoteHost() + ":" + std::to_string(RemotePort()) +
                      " err: " + ec.message());
            return false;
        }
        // Stored only after the options and the bind succeeded; on failure the local socket closes
        // itself and socket_ stays empty.
        socket_.emplace(std::move(socket));
        socketUsed_ = false;
        hasSocket_.store(true);
        return true;
    }

    void StartConnect(std::string host, int32_t port, bool retry) {
        // A second connect during an attempt, a retry delay or a live connection is ignored
        // without an event.
        if (connecting_ || connected_.load()) return;
        // A socket that carried a connection already cannot connect again.
        if (socket_ && socketUsed_) InitSocket(std::nullopt, std::nullopt);
        if (!socket_ && !InitSocket(std::nullopt, std::nullopt)) {
            Raise(onSocketConnectErrorHandler, KeyID(),
                  "can not init by tcp://" + host + ":" + std::to_string(port));
            return;
        }
        // Kept apart from remoteHost_ and remotePort_, so retries go on to the target given here
        // even if the setters are called meanwhile.
        host_ = std::move(host);
        port_ = port;
        retry_ = retry;
        socketObject_ = true;
        connecting_ = true;
        Attempt();
    }

    void Send(std::shared_ptr<const std::vector<uint8_t>> data) {
        // Data is not held back for a later connection: it is dropped and reported.
        if (!socket_ || !connected_.load()) {
            Raise(onSocketSendError, KeyID(),
                  AsyncTcpError{asio::error::not_connected,
                                "send on a socket that is not connected"});
            return;
        }
        writeQueue_.push_back(std::move(data));
        // Only one async_write may be under way on a stream, as a second could mix its bytes into
        // the first. If A is being written, B and C just wait in the queue, and A's completion
        // starts B.
        if (!writing_) WriteNext();
    }

    // The caller's half of a disconnect, on any thread: when it returns the client counts as
    // disconnected, every completion of the connection is ignored and the event is raised.
    // The socket itself is closed on the I/O thread, without waiting for it.
    void Disconnect() {
        {
            // Pairs with the check in OnConnectCompleted under the same mutex. Either that code
            // sees the new generation and gives up, or it set connected_ first and the flag is
            // cleared here.
            MutexLock lock(mutex_);
            ++generation_;
            connected_.store(false);
            hasSocket_.store(false);
        }
        // Raised on the calling thread and outside the lock, since KeyID and Target take mutex_
        // themselves. It is raised even if there was no connection.
        Raise(onSocketDisconnect, KeyID(), "disconnect tcp://" + Target());
        Run([self = shared_from_this()] { self->CloseDisconnected(); });
    }

    // --- state read anywhere ---------------------------------------------------------------

    std::string KeyID() const {
        MutexLock lock(mutex_);
        return keyId_;
    }
    void SetKey(std::string key) {
        MutexLock lock(mutex_);
        keyId_ = std::move(key);
    }
    std::string RemoteHost() const {
        MutexLock lock(mutex_);
        return remoteHost_;
    }
    void RemoteHost(std::string host) {
        MutexLock lock(mutex_);
        remoteHost_ = std::move(host);
    }
    int32_t RemotePort() const {
        MutexLock lock(mutex_);
        return remotePort_;
    }
    void RemotePort(int32_t port) {
        MutexLock lock(mutex_);
        remotePort_ = port;
    }
    std::string LocalHost() const {
        MutexLock lock(mutex_);
        return localHost_;
    }
    int32_t LocalPort() const {
        MutexLock lock(mutex_);
        return localPort_;
    }
    AsyncTcpClientSettings Settings() const {
        MutexLock lock(mutex_);
        return settings_;
    }
    // Takes effect later: buffer sizes and socket time-outs when the next socket is prepared,
    // connect time-out and retry delay when their timer is next armed.
    void SetSettings(AsyncTcpClientSettings s) {
        MutexLock lock(mutex_);
        settings_ = s;
    }

    // Becomes true only in OnConnectCompleted, under mutex_; cleared by a disconnect, a close, or
    // a failed connect or read.
    std::atomic<bool> connected_{false};
    std::atomic<bool> hasSocket_{false};

    TcpEvent<std::string, AsyncTcpError> onSocketError;
    TcpEvent<std::string, std::string> onSocketConnecting;
    TcpEvent<std::string, std::string> onSocketConnect;
    TcpEvent<std::string, std::string> onSocketConnectErrorHandler;
    TcpEvent<> onSocketReceive;
    TcpEvent<std::string, AsyncTcpError> onSocketReceiveError;
    TcpEvent<std::string, AsyncTcpError> onSocketSendError;
    TcpEvent<std::string, std::string> onSocketDisconnect;
    TcpEvent<std::vector<uint8_t>> onBinaryDataAvailable;

private:
    // A handler that throws is reported on the console; the client goes on.
    template <class Event, class... A>
    void Raise(Event& event, const A&... args) {
        // An exception that left an asio handler would come out of run() and end the process, as
        // nothing in the thread function catches it.
        try {
            event.Raise(args...);
        } catch (...) {
            engine::Debug::LogException(std::current_exception());
        }
    }

    // Where the texts say the client connects: the host as set, not the resolved address.
    std::string Target() const { return RemoteHost() + ":" + std::to_string(RemotePort()); }

    void ApplyOptions(tcp::socket& socket, std::error_code& ec) {
        const auto s = Settings();
        socket.set_option(asio::socket_base::linger(false, 10), ec);
        if (!ec) socket.set_option(tcp::no_delay(true), ec);
        if (!ec)
            socket.set_option(asio::socket_base::receive_buffer_size(s.receiveBufferBytes), ec);
        if (!ec) socket.set_option(asio::socket_base::send_buffer_size(s.sendBufferBytes), ec);
        // Time-outs of blocking calls; the client's own calls never block.
        if (!ec) SetTimeout(socket, SO_RCVTIMEO, s.receiveTimeout, ec);
        if (!ec) SetTimeout(socket, SO_SNDTIMEO, s.sendTimeout, ec);
    }

    static void SetTimeout(tcp::socket& socket, int option, std::chrono::milliseconds t,
                           std::error_code& ec) {
        // timeval wants whole seconds and the rest in microseconds: 1500 ms becomes tv_sec 1 and
        // tv_usec 500000.
        timeval tv{};
        tv.tv_sec = static_cast<time_t>(t.count() / 1000);
        tv.tv_usec = static_cast<suseconds_t>((t.count() % 1000) * 1000);
        if (::setsockopt(socket.native_handle(), SOL_SOCKET, option, &tv, sizeof tv) != 0)
            ec = std::error_code(errno, std::system_category());
    }

    void Bind(tcp::socket& socket, const std::string& host, std::optional<int32_t> port,
              std::error_code& ec) {
        if (port) {
            // A diagnostic option the system may refuse to unprivileged users; not needed.
            std::error_code ignored;
            socket.set_option(asio::socket_base::debug(true), ignored);
        }
        tcp::resolver resolver(io_);
        auto found = resolver.resolve(tcp::v4(), host, "", ec);
        if (ec) return;
        if (found.empty()) {
            ec = asio::error::host_not_found;
            return;
        }
        const auto address = found.begin()->endpoint().address();
        if (port) {
            socket.bind(tcp::endpoint(address, static_cast<uint16_t>(*port)), ec);
        } else {
            // A random free port from 10000 to 65534; a port in use is drawn again.
            std::mt19937 random(
                static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
            std::uniform_int_distribution<int32_t> ports(10000, 65534);
            for (int tries = 0; tries < 100; ++tries) {
                port = ports(random);
                socket.bind(tcp::endpoint(address, static_cast<uint16_t>(*port)), ec);
                // Success and any other error both leave the loop; after 100 draws of ports in use
                // the last error stands and is returned.
                if (ec != asio::error::address_in_use) break;
            }
        }
        if (ec) return;
        MutexLock lock(mutex_);
        localHost_ = address.to_string();
        localPort_ = *port;
    }

    // Cancelled operations still complete, later and with an error. The caller has to advance
    // generation_ first so that their handlers recognise themselves as outdated.
    void StopPending() {
        resolver_.cancel();
        retryTimer_.cancel();
        connectTimer_.cancel();
        // Unsent data is lost here; a buffer being written survives, as its handler holds a
        // reference.
        writeQueue_.clear();
        writing_ = false;
        connecting_ = false;
    }

    // The I/O thread's half of a disconnect.
    void CloseDisconnected() {
        std::error_code ec;
        // Only a socket that has connected is shut down. The result is cleared because a peer that
        // has already gone can make it fail, and only the close error is reported.
        if (socket_ && socketUsed_) socket_->shutdown(tcp::socket::shutdown_both, ec);
        ec.clear();
        // Closed here rather than left to CloseQuietly, which discards the error code that the
        // event below needs.
        if (socket_) socket_->close(ec);
        CloseQuietly();
        socketObject_ = false;
        if (ec) Raise(onSocketError, KeyID(), AsyncTcpError{ec, "can not close socket"});
    }

    // Closes without raising anything (a new socket replaces it, or the client ends).
    void CloseQuietly() {
        // Advanced before the close, so the operations aborted by it carry an outdated number.
        ++generation_;
        if (socket_) {
            std::error_code ec;
            socket_->close(ec);
            socket_.reset();
            hasSocket_.store(false);
        }
        StopPending();
        connected_.store(false);
    }

    // One connect attempt: resolve (each attempt again), then connect with a bounded wait.
    void Attempt() {
        const uint64_t gen = generation_;
        std::error_code ec;
        // A dotted IPv4 literal skips the resolver and connects directly; a name such as localhost
        // fails to parse and is looked up.
        const auto literal = asio::ip::make_address_v4(host_, ec);
        if (!ec) {
            ConnectTo(tcp::endpoint(literal, static_cast<uint16_t>(port_)), gen);
            return;
        }
        resolver_.async_resolve(
            tcp::v4(), host_, std::to_string(port_),
            [self = shared_from_this(), gen](std::error_code rec,
                                             tcp::resolver::results_type found) {
                if (gen != self->generation_ || !self->socketObject_) return;
                if (rec || found.empty()) {
                    // Nothing to retry: the name has no IPv4 address.
                    self->connecting_ = false;
                    self->Raise(self->onSocketConnectErrorHandler, self->KeyID(),
                                "can not connect tcp://" + self->Target() + " by " +
                                    "Domain name could not be resolved to any IP address.");
                    return;
                }
                self->ConnectTo(found.begin()->endpoint(), gen);
            });
    }

    void ConnectTo(const tcp::endpoint& endpoint, uint64_t gen) {
        Raise(onSocketConnecting, KeyID(), "connecting tcp://" + Target());
        if (gen != generation_ || !socket_) return;  // a handler disconnected
        timedOut_ = false;
        connectTimer_.expires_after(Settings().connectTimeout);
        // On expiry, cancel makes async_connect finish with operation_aborted, and timedOut_ lets
        // OnConnectCompleted tell that from another cancellation. A cancelled timer arrives with
        // ec set and does nothing.
        connectTimer_.async_wait([self = shared_from_this(), gen](std::error_code ec) {
            if (ec || gen != self->generation_ || !self->socket_) return;
            self->timedOut_ = true;
            std::error_code ignored;
            self->socket_->cancel(ignored);
        });
        socket_->async_connect(endpoint, [self = shared_from_this(), gen](std::error_code ec) {
            self->OnConnectCompleted(gen, ec);
        });
    }

    void OnConnectCompleted(uint64_t gen, std::error_code ec) {
        if (gen != generation_ || !socketObject_) return;
        connectTimer_.cancel();
        // If the timer fired but the connect had already succeeded, ec is clear and the success
        // stands.
        if (timedOut_ && ec == asio::error::operation_aborted) ec = asio::error::timed_out;
        if (ec) {
            connected_.store(false);
            Raise(onSocketError, KeyID(),
                  AsyncTcpError{ec, "Unable to connect to remote machine, Connect Failed!"});
            if (gen != generation_) return;  // a handler disconnected
            if (!retry_) {
                connecting_ = false;
                return;
            }
            // A failed socket cannot connect again: a fresh one with the same key.
            std::error_code closed;
            socket_->close(closed);
            // InitSocket would advance generation_ and make gen outdated, so the replacement is
            // built here step by step.
            tcp::socket socket(io_);
            socket.open(tcp::v4(), closed);
            if (!closed) ApplyOptions(socket, closed);
            if (closed) {
                connecting_ = false;
                Raise(onSocketConnectErrorHandler, KeyID(),
                      "can not connect tcp://" + Target() + " by " + closed.message());
                return;
            }
            *socket_ = std::move(socket);
            // connecting_ stays true through the delay, which keeps a second connect from starting
            // alongside. There is no limit on attempts: they go on until one succeeds, a
            // disconnect comes, or a name or socket failure ends them.
            retryTimer_.expires_after(Settings().retryDelay);
            retryTimer_.async_wait([self = shared_from_this(), gen](std::error_code tec) {
                if (tec || gen != self->generation_ || !self->socketObject_) return;
                self->Attempt();
            });
            return;
        }
        connecting_ = false;
        // Set before the generation check: if a disconnect wins that race, CloseDisconnected finds
        // the socket marked as used and shuts it down.
        socketUsed_ = true;
        {
            MutexLock lock(mutex_);
            if (gen != generation_) return;  // disconnected from another thread meanwhile
            connected_.store(true);
        }
        // Armed before the event, because a handler may disconnect and leave socket_ empty. No
        // data is delivered before the handlers return, as both run on this thread.
        ArmReceive(gen);
        // Raised directly rather than through Raise, so that a handler's std::exception becomes
        // error events. The connection stays up.
        try {
            onSocketConnect.Raise(KeyID(), "connect tcp://" + Target());
        } catch (const std::exception& e) {
            Raise(onSocketError, KeyID(), AsyncTcpError{{}, e.what()});
            Raise(onSocketConnectErrorHandler, KeyID(), "can not connect tcp://" + Target());
        }
    }

    void ArmReceive(uint64_t gen) {
        // Completes with whatever has arrived, from one byte up to the buffer's size, so one
        // message may come in pieces or several together. Only one read may be pending, as all
        // share buffer_.
        socket_->async_read_some(asio::buffer(buffer_),
                                 [self = shared_from_this(), gen](std::error_code ec, size_t n) {
                                     self->OnReceived(gen, ec, n);
                                 });
    }

    void OnReceived(uint64_t gen, std::error_code ec, size_t n) {
        if (gen != generation_ || !socketObject_) return;  // an earlier connection's
        const std::string key = KeyID();
        if (ec == asio::error::eof) {
            // The peer closed its end: the loop ends and the layers above hear it once.
            connected_.store(false);
            Raise(onSocketReceive);
            Raise(onSocketReceiveError, key, AsyncTcpError{ec, "closed by peer"});
            return;
        }
        if (ec) {
            connected_.store(false);
            Raise(onSocketReceiveError, key, AsyncTcpError{ec, ec.message()});
            return;
        }
        try {
            // Handlers get their own copy, so the next read may overwrite buffer_.
            onBinaryDataAvailable.Raise(std::vector<uint8_t>(buffer_.data(), buffer_.data() + n));
        } catch (const std::exception& e) {
            Raise(onSocketReceiveError, key, AsyncTcpError{{}, e.what()});
            return;
        }
        // Armed before the receive-done event, as a handler may take its time.
        if (gen == generation_ && socket_ && connected_.load()) ArmReceive(gen);
        try {
            onSocketReceive.Raise();
        } catch (const std::exception& e) {
            Raise(onSocketReceiveError, key, AsyncTcpError{{}, e.what()});
        }
    }

    void WriteNext() {
        writing_ = true;
        const uint64_t gen = generation_;
        // The handler's copy of the pointer keeps the bytes alive until asio is done, even if the
        // queue is cleared meanwhile.
        auto front = writeQueue_.front();
        asio::async_write(*socket_, asio::buffer(*front),
                          [self = shared_from_this(), gen, front](std::error_code ec, size_t) {
                              // An outdated completion must not pop or clear, as the queue may by
                              // now hold the next connection's data.
                              if (gen != self->generation_) return;
                              if (ec) {
                                  self->writeQueue_.clear();
                                  self->writing_ = false;
                                  self->Raise(self->onSocketSendError, self->KeyID(),
                                              AsyncTcpError{ec, ec.message()});
                                  return;
                              }
                              self->writeQueue_.pop_front();
                              if (self->writeQueue_.empty()) {
                                  self->writing_ = false;
                              } else {
                                  self->WriteNext();
                              }
                          });
    }

    // Declared first because the resolver, timers and socket refer to it: it is built before them
    // and destroyed after.
    asio::io_context io_;
    // Keeps run() from returning while nothing is pending; released by Shutdown.
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    std::thread thread_;
    std::atomic<std::thread::id> ioThread_{};

    mutable Mutex mutex_;
    std::string keyId_ GUARDED_BY(mutex_);
    std::string remoteHost_ GUARDED_BY(mutex_);
    int32_t remotePort_ GUARDED_BY(mutex_) = 0;
    std::string localHost_ GUARDED_BY(mutex_);
    int32_t localPort_ GUARDED_BY(mutex_) = 0;
    AsyncTcpClientSettings settings_ GUARDED_BY(mutex_);

    // I/O thread only.
    tcp::resolver resolver_;
    asio::steady_timer retryTimer_;
    asio::steady_timer connectTimer_;
    std::optional<tcp::socket> socket_;
    // Counts connections; changed on the I/O thread and by Disconnect on the caller's.
    std::atomic<uint64_t> generation_{0};
    bool socketObject_ = false;  // made by a connect, dropped by Disconnect
    bool connecting_ = false;
    bool socketUsed_ = false;
    bool retry_ = true;
    bool timedOut_ = false;
    bool writing_ = false;
    std::string host_;
    int32_t port_ = 0;
    std::deque<std::shared_ptr<const std::vector<uint8_t>>> writeQueue_;
    std::array<uint8_t, BufferSize> buffer_{};
};

AsyncTCPClient::AsyncTCPClient() : AsyncTCPClient(std::string(), 0, false, false) {}

AsyncTCPClient::AsyncTCPClient(bool isInitAndConnect)
    : AsyncTCPClient(std::string(), 0, isInitAndConnect, isInitAndConnect) {}

AsyncTCPClient::AsyncTCPClient(std::string ipAddress, int32_t remotePort, bool isInit,
                               bool isConnect, AsyncTcpClientSettings settings)
    : impl_(std::make_shared<Impl>(settings)),
      OnSocketError(impl_->onSocketError),
      OnSocketConnecting(impl_->onSocketConnecting),
      OnSocketConnect(impl_->onSocketConnect),
      OnSocketConnectErrorHandler(impl_->onSocketConnectErrorHandler),
      OnSocketReceive(impl_->onSocketReceive),
      OnSocketReceiveError(impl_->onSocketReceiveError),
      OnSocketSendError(impl_->onSocketSendError),
      OnSocketDisconnect(impl_->onSocketDisconnect),
      OnBinaryDataAvailable(impl_->onBinaryDataAvailable) {
    // The I/O thread must run before InitSocket, which waits for it, and the host and port must be
    // set before Connect reads them.
    impl_->Start();
    impl_->RemoteHost(std::move(ipAddress));
    impl_->RemotePort(remotePort);
    if (isInit && InitSocket() && isConnect) Connect();
}

AsyncTCPClient::~AsyncTCPClient() {
    impl_->Shutdown();
}

bool AsyncTCPClient::InitSocket() {
    return impl_->RunAndWait<bool>(
        [impl = impl_] { return impl->InitSocket(std::nullopt, std::nullopt); });
}

bool AsyncTCPClient::InitSocket(const std::string& localIPAddress, int32_t localPort) {
    return impl_->RunAndWait<bool>([impl = impl_, localIPAddress, localPort] {
        return impl->InitSocket(localIPAddress, localPort);
    });
}

bool AsyncTCPClient::InitSocket(const std::string& localIPAddress) {
    return impl_->RunAndWait<bool>(
        [impl = impl_, localIPAddress] { return impl->InitSocket(localIPAddress, std::nullopt); });
}

bool AsyncTCPClient::Connect() {
    std::string host = impl_->RemoteHost();
    const int32_t port = impl_->RemotePort();
    if (host.empty() || port == 0) return false;
    impl_->Run([impl = impl_.get(), host, port] { impl->StartConnect(host, port, true); });
    // From another thread this is normally still false, as the connect has only been queued;
    // success is told by OnSocketConnect. It is true if the client was connected already.
    return impl_->connected_.load();
}

bool AsyncTCPClient::ConnectByIPAddress(const std::string& remoteIPAddress, int32_t remotePort) {
    if (remoteIPAddress.empty() || remotePort == 0) return false;
    impl_->RemoteHost(remoteIPAddress);
    impl_->RemotePort(remotePort);
    impl_->Run([impl = impl_.get(), remoteIPAddress, remotePort] {
        impl->StartConnect(remoteIPAddress, remotePort, false);
    });
    return impl_->connected_.load();
}

void AsyncTCPClient::Send(std::vector<uint8_t> data) {
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(data));
    impl_->Run([impl = impl_.get(), shared] { impl->Send(shared); });
}

void AsyncTCPClient::Send(std::string_view msg) {
    std::string text(msg);
    // Text already ending in EndChar's first character is sent as it is; empty text becomes
    // EndChar alone.
    if (text.empty() || text.back() != EndChar[0]) text += EndChar;
    Send(std::vector<uint8_t>(text.begin(), text.end()));
}

void AsyncTCPClient::Send(const uint8_t* msg, int msgLength) {
    // A null pointer or negative length counts as empty text, so EndChar is still sent.
    if (!msg || msgLength < 0) msgLength = 0;
    Send(std::string_view(reinterpret_cast<const char*>(msg), static_cast<size_t>(msgLength)));
}

bool AsyncTCPClient::Disconnect() {
    impl_->Disconnect();
    return true;
}

void AsyncTCPClient::DoSomething() {
    if (!impl_->hasSocket_.load() || !impl_->connected_.load())
        std::this_thread::sleep_for(impl_->Settings().idleWait);
}

bool AsyncTCPClient::ISInitAndConnect() const {
    return impl_->connected_.load();
}
std::string AsyncTCPClient::KeyID() const {
    return impl_->KeyID();
}
std::string AsyncTCPClient::LocalIPAddress() const {
    return impl_->LocalHost();
}
int32_t AsyncTCPClient::LocalPort() const {
    return impl_->LocalPort();
}
std::string AsyncTCPClient::RemoteIPAddress() const {
    return impl_->RemoteHost();
}
// Used by the next Connect; an attempt under way keeps its own host, though event texts show the
// new one.
void AsyncTCPClient::RemoteIPAddress(std::string host) {
    impl_->RemoteHost(std::move(host));
}
int32_t AsyncTCPClient::RemotePort() const {
    return impl_->RemotePort();
}
void AsyncTCPClient::RemotePort(int32_t port) {
    impl_->RemotePort(port);
}
AsyncTcpClientSettings AsyncTCPClient::Settings() const {
    return impl_->Settings();
}
void AsyncTCPClient::SetSettings(AsyncTcpClientSettings settings) {
    impl_->SetSettings(settings);
}

}  // namespace vorn::chat
