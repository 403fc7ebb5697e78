#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chat/connection/tcp/AsyncTcpError.h"
#include "chat/connection/tcp/TcpEvent.h"

namespace vorn::chat {

// Timings and socket options of a client; the defaults are the realtime connection's.
struct AsyncTcpClientSettings {
    // Wait between a failed connect attempt and the next one.
    std::chrono::milliseconds retryDelay{1000};
    // Bound of one connect attempt; an attempt that takes longer fails and is retried.
    std::chrono::milliseconds connectTimeout{60 * 1000};
    // How long DoSomething waits while the client is not connected.
    std::chrono::milliseconds idleWait{1000};
    int receiveBufferBytes = 8192;
    int sendBufferBytes = 8192;
    std::chrono::milliseconds receiveTimeout{1000};
    std::chrono::milliseconds sendTimeout{1000};
};

// The realtime connection's transport: one IPv4 TCP connection, opened asynchronously and
// retried until it succeeds, read by an endless chain of receives whose chunks (at most
// 65350 bytes each, in stream order) go to OnBinaryDataAvailable. It knows nothing of frames.
//
// Threads: each client has one I/O thread that owns the socket and does all socket work and
// raises every event but the disconnect. Calls from other threads are posted to it and never
// waited on (only InitSocket, which answers, waits for its turn); on the I/O thread itself
// they run inline, so handlers may send and disconnect. Disconnect clears the connected flag
// (atomic) and raises its event on the calling thread before it returns; the socket is closed
// on the I/O thread after. Completions that belong to an earlier connection are ignored.
// Nothing is thrown to callers: failures are events carrying the transport's error code.
class AsyncTCPClient {
public:
    static constexpr int32_t ConnectTimeoutSecond = 60;
    static constexpr size_t BufferSize = 65350;
    static constexpr std::string_view EndChar{"\0", 1};

    AsyncTCPClient();
    explicit AsyncTCPClient(bool isInitAndConnect);
    AsyncTCPClient(std::string ipAddress, int32_t remotePort, bool isInit, bool isConnect,
                   AsyncTcpClientSettings settings = {});
    // Closes the connection and ends the I/O thread.
    ~AsyncTCPClient();
    AsyncTCPClient(const AsyncTCPClient&) = delete;
    AsyncTCPClient& operator=(const AsyncTCPClient&) = delete;

    // A new socket with the client's options and a new key id; true on success.
    bool InitSocket();
    // Bound to the address (its first IPv4 answer) and port; the debug option is asked for.
    bool InitSocket(const std::string& localIPAddress, int32_t localPort);
    // Bound to the address and a random free port from 10000 to 65534.
    bool InitSocket(const std::string& localIPAddress);
    // Starts the asynchronous connect to RemoteIPAddress:RemotePort; whether the socket is
    // connected now (normally false). No host or port 0: false and no event.
    bool Connect();
    // Connects to this address once, without retry.
    bool ConnectByIPAddress(const std::string& remoteIPAddress, int32_t remotePort);
    // Queues the whole array; frames of different calls never interleave.
    void Send(std::vector<uint8_t> data);
    // Text with EndChar appended unless it ends with it already.
    void Send(std::string_view msg);
    // The first msgLength bytes as UTF-8 text, sent as above.
    void Send(const uint8_t* msg, int msgLength);
    // Closes the connection: not connected and OnSocketDisconnect raised (also when there was
    // no connection) by the time it returns.
    bool Disconnect();
    // Waits the idle time on the calling thread while not connected.
    void DoSomething();

    bool ISInitAndConnect() const;
    std::string KeyID() const;
    std::string LocalIPAddress() const;
    int32_t LocalPort() const;
    std::string RemoteIPAddress() const;
    void RemoteIPAddress(std::string host);
    int32_t RemotePort() const;
    void RemotePort(int32_t port);
    AsyncTcpClientSettings Settings() const;
    void SetSettings(AsyncTcpClientSettings settings);

private:
    class Impl;
    std::shared_ptr<Impl> impl_;

public:
    // Events, raised on the I/O thread (OnSocketDisconnect on the thread that disconnects):
    // (key id, error) or (key id, text); the chunk of received bytes; nothing for the end of
    // each receive.
    TcpEvent<std::string, AsyncTcpError>& OnSocketError;
    TcpEvent<std::string, std::string>& OnSocketConnecting;
    TcpEvent<std::string, std::string>& OnSocketConnect;
    TcpEvent<std::string, std::string>& OnSocketConnectErrorHandler;
    TcpEvent<>& OnSocketReceive;
    TcpEvent<std::string, AsyncTcpError>& OnSocketReceiveError;
    TcpEvent<std::string, AsyncTcpError>& OnSocketSendError;
    TcpEvent<std::string, std::string>& OnSocketDisconnect;
    TcpEvent<std::vector<uint8_t>>& OnBinaryDataAvailable;
};

}  // namespace vorn::chat
