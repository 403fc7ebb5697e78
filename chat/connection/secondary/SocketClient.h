#pragma once

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "chat/connection/secondary/SocketState.h"
#include "chat/connection/tcp/TcpEvent.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

struct SocketClientSettings {
    std::chrono::milliseconds connectWait{10000};
    std::chrono::milliseconds pollPeriod{100};
    // A refused connect tries again after this wait, never in a busy loop.
    std::chrono::milliseconds reconnectDelay{1000};
};

// A TCP client for game code that brings its own protocol: it connects to an IP literal with
// a bounded wait, then polls every 100 ms, handing the connected socket to OnReceiveBiz; the
// derived class reads what its protocol needs (without blocking: check available() first).
//
// Threads: the client's own thread does every connect, reconnect, close and poll, so a poll
// never touches a socket that a reconnect is closing. SendConnect and Disconnect wait on the
// caller's thread for the client's thread (SendConnect up to the connect wait); Reconnect
// returns at once. Called from a hook, they run inline. Hooks and callbacks run on the
// client's thread. A derived class calls Dispose() first in its destructor, so no hook runs
// on a half-destroyed object.
class SocketClient {
public:
    static constexpr int32_t DefaultTimoutMilliseconds = 10000;
    static constexpr int32_t SendTimeoutMilliseconds = 5000;
    static constexpr int32_t ReceiveTimeoutMilliseconds = 5000;
    static constexpr int32_t ReceiveBufferSize = 1024;

    SocketClient(std::string ip, int32_t port, SocketClientSettings settings = {});
    virtual ~SocketClient();
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    void SendConnect();
    void Reconnect();
    void Disconnect();
    // Raises OnSocketConnectHandler with "connect: " and the connect info.
    void CanSendData();
    // A socket exists and is connected; also brings SocketState up to date.
    bool IsConnected();
    int32_t SendBufferSize();
    void SendBufferSize(int32_t bytes);
    SocketState GetSocketState() const { return state_.load(); }
    // "Tcp://ip:port".
    const std::string& ConnectInfo() const { return connectInfo_; }
    // Ends the client's thread (closing the socket); later calls do nothing.
    void Dispose();

    // Set before SendConnect; called on the client's thread.
    void SetConnectedAction(std::function<void(bool, std::string)> action);
    void SetConnectTimeOutAction(std::function<void(std::string)> action);
    // Stored only: nothing calls it.
    void SetConnectFailAction(std::function<void(std::string)> action);
    void SetReconnectToServer(std::function<void(std::string)> action);

    TcpEvent<std::string> OnSocketConnectHandler;
    // (text, thread number) when the connect wait runs out.
    TcpEvent<std::string, int32_t> OnSocketError;

    // The connection service's debug switch: the INFO lines of Log are written only while set.
    static void SetDebug(bool on) { s_debug.store(on); }

protected:
    virtual void OnConnectSuccessBiz() = 0;
    virtual void OnReceiveBiz(asio::ip::tcp::socket& clientSocket) = 0;

    void Log(const std::string& msg, const std::string& key = {});
    void LogError(const std::string& errMsg, const std::string& key = {},
                  const std::optional<std::string>& ex = std::nullopt);

private:
    enum class Command { Connect, Reconnect, Disconnect, GetBufferSize, SetBufferSize, Stop };
    struct Job;

    // Runs the command on the client's thread (inline when already there); waits for its
    // result unless told not to.
    int32_t Run(Command command, int32_t argument = 0, bool wait = true);
    void Loop();
    void Execute(Command command, int32_t argument, int32_t& result);
    void DoConnect();
    void DoReconnect();
    void DoDisconnect();
    void Tick();
    void CloseSocket(bool shutdownBoth);
    void ClearReconnect();
    void SetState(SocketState s) { state_.store(s); }
    // Connected when true; otherwise DisConnected unless Connecting.
    void UpdateState(bool connected);
    void Call(const std::function<void(bool, std::string)>& f, bool connected);
    void Call(const std::function<void(std::string)>& f);
    std::function<void(bool, std::string)> ConnectedAction() const;

    const std::string ip_;
    const int32_t port_;
    const std::string connectInfo_;
    const SocketClientSettings settings_;
    std::atomic<SocketState> state_{SocketState::Idle};
    std::atomic<bool> isReconnect_{false};
    std::atomic<bool> connected_{false};
    std::atomic<bool> disposed_{false};

    mutable Mutex mutex_;
    CondVar wake_;
    std::deque<std::shared_ptr<Job>> jobs_ GUARDED_BY(mutex_);
    bool stopping_ GUARDED_BY(mutex_) = false;
    std::function<void(bool, std::string)> connectedAction_ GUARDED_BY(mutex_);
    std::function<void(std::string)> connectTimeOutAction_ GUARDED_BY(mutex_);
    std::function<void(std::string)> connectFailAction_ GUARDED_BY(mutex_);
    std::function<void(std::string)> reconnectToServer_ GUARDED_BY(mutex_);

    // The client's thread only.
    asio::io_context io_;
    std::optional<asio::ip::tcp::socket> socket_;
    bool polling_ = false;
    std::optional<std::chrono::steady_clock::time_point> reconnectDue_;

    Mutex joinMutex_;
    std::thread thread_;  // joined under joinMutex_
    std::atomic<std::thread::id> threadId_{};

    static std::atomic<bool> s_debug;
    // One poll tick of any client at a time.
    static std::atomic<bool> s_inReceive;
};

}  // namespace vorn::chat
