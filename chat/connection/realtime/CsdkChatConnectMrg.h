#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "chat/connection/realtime/CsdkChatSocketManager.h"
#include "chat/connection/realtime/CsdkRealtimeContext.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

// The service client's handle on the realtime connection: it sets up and drives the socket
// manager (connect, disconnect), sends the heartbeat, turns each heartbeat answer into
// "VCE.RealtimePong" and keeps the server clock offset current. Connection, login and socket
// failures reach the rest of the system as the socket manager's events.
//
// Made with std::make_shared (the pong handlers it registers hold it weakly).
//
// Threads: any thread (the session holder's worker jobs, the main thread after a login). The
// held socket manager sits behind the manager's lock and is used outside it; the last ping's
// sequence number is atomic. Pong answers run on the socket thread.
class CsdkChatConnectMrg : public std::enable_shared_from_this<CsdkChatConnectMrg> {
public:
    using SocketManagerSource = std::function<std::shared_ptr<CsdkChatSocketManager>()>;

    // The socket manager comes from source (null: the process-wide one).
    explicit CsdkChatConnectMrg(std::shared_ptr<CsdkRealtimeContext> context,
                                SocketManagerSource source = nullptr);

    // Takes and initialises the socket manager with the configuration's realtime node when
    // none is held, then starts connecting unless it is connected; the socket login and its
    // answer ("VCE.RealtimeConnHandler") follow.
    void Connect();
    // Disconnects and forgets the socket manager: the next Connect reads the node again.
    void DisConnectRealtime();
    // One heartbeat (op 2) with this sequence number, its answer awaited under 3:seq; nothing
    // while not connected.
    void SendPing(int32_t pingSeq);
    void OnImPongHandler(const VImMsgPtr& reply, const VImMsgPostBack& postBack);

    // Milliseconds since 1970-01-01 UTC by the local clock.
    static int64_t TimeStamp();

    std::shared_ptr<CsdkChatSocketManager> SocketManager() const;
    std::string ProductId() const;
    void ProductId(std::string productId);
    int32_t PingSeqTemp() const { return pingSeq_Temp.load(); }

private:
    const std::shared_ptr<CsdkRealtimeContext> context_;
    const SocketManagerSource source_;
    std::atomic<int32_t> pingSeq_Temp{0};

    mutable Mutex mutex_;
    std::shared_ptr<CsdkChatSocketManager> _csdkChatSocketManager GUARDED_BY(mutex_);
    std::string productId_ GUARDED_BY(mutex_);
};

}  // namespace vorn::chat
