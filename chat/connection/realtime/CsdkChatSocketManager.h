#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chat/connection/frame/VImDataBuffer.h"
#include "chat/connection/realtime/CsdkRealtimeContext.h"
#include "chat/connection/socket/CsdkSocketModelHost.h"
#include "chat/connection/socket/VImOrdinaryMsg.h"
#include "chat/connection/tcp/AsyncTCPClient.h"
#include "chat/connection/tcp/AsyncTcpClientStatus.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

class CsdkSocketDataHandler;

// Timings and hand-offs of a socket manager; the defaults are the realtime connection's.
struct CsdkChatSocketManagerOptions {
    AsyncTcpClientSettings tcp;
    // Where request models register and send (null: the SDK worker thread).
    std::function<void(std::function<void()>)> worker;
};

// The client end of the realtime connection: owns the TCP client, turns its events into the
// SDK's status and error events ("VCE.SocketClientHandler", "VCE.RealtimeConnHandler"),
// sends the socket login when a connection comes up, writes frames, cuts received bytes into
// frames, queues the accepted ones and runs the handler registered under each one's key
// "{reply op}:{seq}". It is the host of the socket request models while it has a client.
//
// Threads: the client's events arrive on its I/O thread; sends come from any thread. The
// receive buffer has its own lock, the queue its own (taken inside the buffer's when a frame
// is queued); a message is taken from the queue under its lock and its handler runs with no
// lock held, so handlers may send, register and remove handlers. The handler table and the
// client each sit behind a lock of their own; the context is read through a shared pointer.
// Events of a client that was dropped are ignored (each client has its own serial), so no
// byte of an earlier connection reaches the buffer of a later one.
//
// At every disconnect and every new connect the buffer and the queue are emptied and the
// handler table is cleared: each pending request of a socket request model is told -195 once
// through its model; the socket login, heartbeat and push entries are dropped uncalled.
class CsdkChatSocketManager final : public CsdkSocketModelHost,
                                    public std::enable_shared_from_this<CsdkChatSocketManager> {
public:
    // The process-wide manager.
    static std::shared_ptr<CsdkChatSocketManager> Instance();

    explicit CsdkChatSocketManager(CsdkChatSocketManagerOptions options = {});
    ~CsdkChatSocketManager() override;
    CsdkChatSocketManager(const CsdkChatSocketManager&) = delete;
    CsdkChatSocketManager& operator=(const CsdkChatSocketManager&) = delete;

    void SetContext(std::shared_ptr<CsdkRealtimeContext> context);
    std::shared_ptr<CsdkRealtimeContext> Context() const;

    // Only when no client exists: makes one for host and port (not connected yet) and becomes
    // the request models' host.
    void Init(const std::string& host, int32_t port);
    // Registers the push handlers anew and starts connecting; nothing while a connect of this
    // client is still in flight or the client is connected.
    void SendConnect();
    void Disconnect();
    void OnApplicationQuit();
    // A client exists and is initialised and connected.
    bool IsConnect() const;
    bool HasClient() const;

    void AddHandler(const std::string& key, const VImMsgHandler& handler) override;
    void AddRequestHandler(
        const std::string& key, const VImMsgHandler& handler,
        std::function<void(CsdkChatCode, const std::string&)> onAbandoned) override;
    void RemoveHandler(const std::string& key, const VImMsgHandler& handler) override;
    bool HasHandler(const std::string& key) const;
    size_t HandlerKeyCount() const;

    // Frames the message on the caller's thread and writes it: its protobuf body, else the
    // UTF-8 of its text.
    void SendImOrdinaryMessage(const VImOrdinaryMsg* message);
    Result<void> SendMsgPb(const IVImMsg& model, const google::protobuf::Message& body) override;
    Result<void> SendImMessage(const OpModel& model) override;
    void RunAsync(std::function<void()> job) override;

    bool IsPassAuth() const override;
    void SetPassAuth(bool passed) override;
    void ClearToken() override;
    bool IsSendDebug() const override;
    bool IsSocketDebug() const override { return isDebug_.load(); }
    bool UseGZip() const override;
    void SetDebug(bool on) { isDebug_.store(on); }

    // The key id of the latest connecting event.
    std::string KeyId() const;
    int32_t AuthSeq() const { return authSeq_.load(); }
    size_t QueuedCount() const;

private:
    // The receive path, as the client's events drive it: append and cut, then drain.
    void OnBinaryDataAvailable(uint64_t serial, const std::vector<uint8_t>& chunk);
    void UpdateProto(uint64_t serial);

    struct Entry {
        VImMsgHandler handler;
        std::function<void(CsdkChatCode, const std::string&)> onAbandoned;
    };
    using Table = std::map<std::string, std::vector<Entry>>;

    void Subscribe(AsyncTCPClient& client, uint64_t serial);
    bool IsCurrent(uint64_t serial) const { return serial != 0 && serial == serial_.load(); }
    // Empties the buffer, the queue and the table; tells the abandoned requests.
    void ResetConnectionState();
    void DispatchProto(const std::shared_ptr<const IVImMsg>& message) REQUIRES(bufferMutex_);
    void RunHandlers(const VImMsgPtr& message);
    Result<void> Write(int32_t op, int32_t seq, std::optional<std::vector<uint8_t>> body);
    void DoAuth(const std::string& keyId);

    void OnSocketConnecting(uint64_t serial, const std::string& keyId, const std::string& text);
    void OnSocketConnect(uint64_t serial, const std::string& keyId, const std::string& text);
    void OnSocketConnectError(uint64_t serial, const std::string& keyId, const std::string& text);
    void OnSocketError(uint64_t serial, const std::string& keyId, const AsyncTcpError& error);
    void OnSocketReceiveError(uint64_t serial, const std::string& keyId,
                              const AsyncTcpError& error);
    void OnSocketSendError(uint64_t serial, const std::string& keyId, const AsyncTcpError& error);
    void OnSocketDisconnect(const std::string& keyId, const std::string& text);
    void RaiseStatus(AsyncTcpClientStatus status, const std::string& keyId,
                     const std::string& text);
    void RaiseReceiveError(const std::string& text);

    const CsdkChatSocketManagerOptions options_;
    std::atomic<bool> isQuit_{false};
    std::atomic<bool> isDebug_{false};
    std::atomic<int32_t> authSeq_{0};
    // Set by SendConnect, cleared when the attempt ends (connected, given up, disconnected).
    std::atomic<bool> connecting_{false};
    // The current client's serial; 0 while there is none. Written under bufferMutex_.
    std::atomic<uint64_t> serial_{0};

    mutable Mutex clientMutex_;
    std::shared_ptr<AsyncTCPClient> client_ GUARDED_BY(clientMutex_);
    std::shared_ptr<CsdkRealtimeContext> context_ GUARDED_BY(clientMutex_);
    std::shared_ptr<CsdkSocketDataHandler> pushHandler_ GUARDED_BY(clientMutex_);
    std::string keyId_ GUARDED_BY(clientMutex_);
    std::string connectingText_ GUARDED_BY(clientMutex_);
    uint64_t nextSerial_ GUARDED_BY(clientMutex_) = 0;

    Mutex bufferMutex_ ACQUIRED_BEFORE(queueMutex_);
    VImDataBuffer buffer_ GUARDED_BY(bufferMutex_);
    bool brokenReported_ GUARDED_BY(bufferMutex_) = false;

    mutable Mutex queueMutex_;
    std::deque<VImMsgPtr> events_ GUARDED_BY(queueMutex_);
    bool draining_ GUARDED_BY(queueMutex_) = false;

    mutable Mutex tableMutex_;
    Table handlers_ GUARDED_BY(tableMutex_);
};

}  // namespace vorn::chat
