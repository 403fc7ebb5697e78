/*
 * Owns the TCP client of the realtime connection and moves messages both ways. Incoming bytes are
 * buffered, cut into frames, queued, and handed to the handlers registered under reply type and
 * sequence number; outgoing models are encoded and written to the client. Init makes the client
 * and SendConnect opens it, followed by a login unless one has already passed. Each client has a
 * serial number, by which late events of a dropped one are ignored. Separate mutexes guard client,
 * buffer, queue and handler table, and handlers and events run with none of them held.
 */
#include "chat/connection/realtime/CsdkChatSocketManager.h"

#include "chat/connection/frame/VLockImMsgEncoding.h"
#include "chat/connection/realtime/CsdkSocketDataHandler.h"
#include "chat/connection/socket/AuthModel.h"
#include "chat/connection/socket/OpModel.h"
#include "chat/connection/socket/ProtoOpDic.h"
#include "chat/connection/socket/SocketBodyText.h"
#include "chat/connection/socket/VImMsgBase.h"
#include "chat/connection/socket/VImMsgProtoUtil.h"
#include "chat/foundation/events/VCEventCenter.h"
#include "chat/foundation/logging/LogHelper.h"
#include "engine/core/Debug.h"
#include "runtime/threading/VSLoom.h"

namespace vorn::chat {
namespace {

constexpr auto kReceiveError = CsdkChatCode::CODE_REALTIME_RECEIVE_ERROR;

std::string KeyText(const std::string& keyId, const std::string& msg) {
    return "Key " + keyId + ", msg: " + msg;
}

// A message without a body gives an empty span. The span borrows the message's bytes, so it must
// not be kept longer than the message.
std::span<const uint8_t> BodyOf(const IVImMsg& m) {
    const auto& data = m.Data();
    return data ? std::span<const uint8_t>(*data) : std::span<const uint8_t>();
}

void RaiseConn(CsdkChatCode code, int32_t seq, const std::string& text) {
    VCEventCenter::Instance()->Send(VCEventKeys::RealtimeConnHandler, code, seq, text);
}

}  // namespace

std::shared_ptr<CsdkChatSocketManager> CsdkChatSocketManager::Instance() {
    // The pointer is never deleted, so the shared manager is not torn down during static
    // destruction while other threads may still use it.
    static auto* instance =
        new std::shared_ptr<CsdkChatSocketManager>(std::make_shared<CsdkChatSocketManager>());
    return *instance;
}

CsdkChatSocketManager::CsdkChatSocketManager(CsdkChatSocketManagerOptions options)
    : options_(std::move(options)) {}

// The weak pointers held by the client's listeners have expired by now, so this last disconnect
// raises no event through the manager.
CsdkChatSocketManager::~CsdkChatSocketManager() {
    std::shared_ptr<AsyncTCPClient> client;
    {
        MutexLock lock(clientMutex_);
        client = std::move(client_);
    }
    if (client) client->Disconnect();
}

void CsdkChatSocketManager::SetContext(std::shared_ptr<CsdkRealtimeContext> context) {
    MutexLock lock(clientMutex_);
    context_ = std::move(context);
}

std::shared_ptr<CsdkRealtimeContext> CsdkChatSocketManager::Context() const {
    MutexLock lock(clientMutex_);
    return context_;
}

// --- connection ---------------------------------------------------------------------------

void CsdkChatSocketManager::Init(const std::string& host, int32_t port) {
    std::shared_ptr<AsyncTCPClient> client;
    uint64_t serial = 0;
    {
        MutexLock lock(clientMutex_);
        // While a client is held, a further Init changes nothing, even with another host or port;
        // Disconnect has to drop the client first.
        if (client_) return;
        client_ = std::make_shared<AsyncTCPClient>(host, port, true, false, options_.tcp);
        client = client_;
        serial = ++nextSerial_;
    }
    {
        // The serial changes under the buffer lock because the receive path checks it and appends
        // its bytes under the same lock; a switch cannot fall between the two.
        MutexLock lock(bufferMutex_);
        serial_.store(serial);
    }
    Subscribe(*client, serial);
    // shared_from_this needs the manager to be owned by a shared_ptr already, otherwise it throws.
    CsdkSocketModelHost::SetCurrent(shared_from_this());
}

void CsdkChatSocketManager::Subscribe(AsyncTCPClient& client, uint64_t serial) {
    // The client stores these listeners and the manager owns the client, so a strong pointer here
    // would form a cycle and keep both alive for good.
    std::weak_ptr<CsdkChatSocketManager> weak = weak_from_this();
    auto bind = [weak](auto method) {
        return [weak, method](const auto&... args) {
            // The locked pointer keeps the manager alive until the method returns, even if its
            // last other owner lets go meanwhile.
            if (auto self = weak.lock()) ((*self).*method)(args...);
        };
    };
    client.OnSocketConnecting.Add([bind, serial](const std::string& k, const std::string& t) {
        bind (&CsdkChatSocketManager::OnSocketConnecting)(serial, k, t);
    });
    client.OnSocketConnect.Add([bind, serial](const std::string& k, const std::string& t) {
        bind (&CsdkChatSocketManager::OnSocketConnect)(serial, k, t);
    });
    client.OnSocketConnectErrorHandler.Add(
        [bind, serial](const std::string& k, const std::string& t) {
            bind (&CsdkChatSocketManager::OnSocketConnectError)(serial, k, t);
        });
    client.OnSocketError.Add([bind, serial](const std::string& k, const AsyncTcpError& e) {
        bind (&CsdkChatSocketManager::OnSocketError)(serial, k, e);
    });
    client.OnSocketReceiveError.Add([bind, serial](const std::string& k, const AsyncTcpError& e) {
        bind (&CsdkChatSocketManager::OnSocketReceiveError)(serial, k, e);
    });
    client.OnSocketSendError.Add([bind, serial](const std::string& k, const AsyncTcpError& e) {
        bind (&CsdkChatSocketManager::OnSocketSendError)(serial, k, e);
    });
    client.OnBinaryDataAvailable.Add([bind, serial](const std::vector<uint8_t>& chunk) {
        bind (&CsdkChatSocketManager::OnBinaryDataAvailable)(serial, chunk);
    });
    client.OnSocketReceive.Add(
        [bind, serial] { bind (&CsdkChatSocketManager::UpdateProto)(serial); });
    // This event carries no serial: Disconnect sets the current serial to 0 before it closes the
    // client, so a check would discard the very event that reports the closing.
    client.OnSocketDisconnect.Add([bind](const std::string& k, const std::string& t) {
        bind (&CsdkChatSocketManager::OnSocketDisconnect)(k, t);
    });
}

void CsdkChatSocketManager::SendConnect() {
    std::shared_ptr<AsyncTCPClient> client;
    std::shared_ptr<CsdkRealtimeContext> context;
    {
        MutexLock lock(clientMutex_);
        client = client_;
        context = context_;
    }
    if (!client || client->ISInitAndConnect()) return;
    // One attempt at a time: a connect still in flight keeps its push handlers and retries.
    bool idle = false;
    // The flag is lowered when the connection opens, when the attempt fails, or on Disconnect;
    // until then further calls return here.
    if (!connecting_.compare_exchange_strong(idle, true)) return;

    // Whatever the previous connection left is dropped before the new one can deliver.
    ResetConnectionState();
    auto pushHandler = std::make_shared<CsdkSocketDataHandler>(weak_from_this(), context);
    {
        MutexLock lock(clientMutex_);
        pushHandler_ = pushHandler;
    }
    // This comes after the reset, which empties the handler table and would take these entries
    // with it, and before Connect, so that pushes find their handlers from the first frame on.
    pushHandler->AddHandlers();
    // Login numbering restarts with each connection attempt: the first login sends 0, and another
    // one before the next restart sends 1.
    authSeq_.store(0);
    LogHelper::Log([] { return "BeforeSocketConnect"; });
    client->Connect();
}

void CsdkChatSocketManager::Disconnect() {
    LogHelper::Log([] { return "CsdkChatSocketManager.Disconnect"; });
    std::shared_ptr<AsyncTCPClient> client;
    std::shared_ptr<CsdkRealtimeContext> context;
    {
        MutexLock lock(clientMutex_);
        // Whoever moves the client out does the teardown. A second caller finds null and returns
        // below, so pending requests are not abandoned twice and the login is not revoked again.
        client = std::move(client_);
        client_.reset();
        pushHandler_.reset();
        context = context_;
    }
    if (!client) return;
    {
        // Waits for a chunk that is being cut right now. Chunks arriving later fail the serial
        // check, so the reset below leaves nothing of this client in the buffer or queue.
        MutexLock lock(bufferMutex_);
        serial_.store(0);
    }
    connecting_.store(false);
    ResetConnectionState();
    // Raises its disconnect event (a status event, which a dropped client may still send).
    client->Disconnect();
    client.reset();
    // Withdraws the passed login, so the next connection logs in again instead of going straight
    // to Connected.
    if (context) context->RefusedAuth();
    LogHelper::Log([] { return "Disconnect"; });
}

void CsdkChatSocketManager::OnApplicationQuit() {
    Disconnect();
    // Stops UpdateProto from handing out messages, including a drain that is already running.
    // Neither Init nor SendConnect lowers the flag again.
    isQuit_.store(true);
    LogHelper::Log([] { return "OnApplicationQuit"; });
}

bool CsdkChatSocketManager::IsConnect() const {
    MutexLock lock(clientMutex_);
    return client_ && client_->ISInitAndConnect();
}

bool CsdkChatSocketManager::HasClient() const {
    MutexLock lock(clientMutex_);
    return client_ != nullptr;
}

std::string CsdkChatSocketManager::KeyId() const {
    MutexLock lock(clientMutex_);
    return keyId_;
}

void CsdkChatSocketManager::ResetConnectionState() {
    {
        MutexLock lock(bufferMutex_);
        buffer_.Clean();
        brokenReported_ = false;
        // The buffer lock is taken before the queue lock, in the same order as on the receive
        // path, where DispatchProto queues with the buffer lock held. The reverse order could
        // deadlock the two.
        MutexLock queueLock(queueMutex_);
        events_.clear();
    }
    Table abandoned;
    {
        MutexLock lock(tableMutex_);
        // Swapped out so the callbacks below run without the table lock. They may register new
        // handlers, which go into the fresh table and are not swept away here.
        abandoned.swap(handlers_);
    }
    // Each pending request hears once that its reply will not come; the other entries
    // (socket login, heartbeats, pushes) are dropped without being called.
    for (auto& [key, entries] : abandoned) {
        for (auto& entry : entries) {
            if (!entry.onAbandoned) continue;
            // Caught for each entry, so one throwing callback does not keep the remaining requests
            // from hearing about the loss.
            try {
                entry.onAbandoned(kReceiveError, "realtime connection closed before the reply");
            } catch (...) {
                LogHelper::LogError([&] {
                    return "abandon " + key +
                           " err: " + engine::Debug::Describe(std::current_exception());
                });
            }
        }
    }
}

// --- client events ------------------------------------------------------------------------

void CsdkChatSocketManager::RaiseStatus(AsyncTcpClientStatus status, const std::string& keyId,
                                        const std::string& text) {
    VCEventCenter::Instance()->Send(VCEventKeys::SocketClientHandler, status, keyId,
                                    KeyText(keyId, text));
}

void CsdkChatSocketManager::OnSocketConnecting(uint64_t serial, const std::string& keyId,
                                               const std::string& text) {
    if (!IsCurrent(serial)) return;
    {
        // The lock covers the two fields only and is released before the event, whose listeners
        // may call KeyId or IsConnect and need the same lock.
        MutexLock lock(clientMutex_);
        keyId_ = keyId;
        connectingText_ = text;
    }
    LogHelper::LogTrack([&] {
        return "[CsdkChatSocketManager.OnSocketConnecting]   Socket keyid:" + keyId + " msg -> " +
               text;
    });
    RaiseStatus(AsyncTcpClientStatus::Connecting, keyId, text);
}

void CsdkChatSocketManager::OnSocketConnect(uint64_t serial, const std::string& keyId,
                                            const std::string& text) {
    if (!IsCurrent(serial)) return;
    connecting_.store(false);
    // Without a passed login the open socket is not yet announced as Connected; the login goes out
    // instead. If the login still counts as passed, the status is raised at once.
    if (!IsPassAuth()) {
        DoAuth(keyId);
        return;
    }
    RaiseStatus(AsyncTcpClientStatus::Connected, keyId, text);
}

void CsdkChatSocketManager::DoAuth(const std::string& keyId) {
    LogHelper::LogTrack(
        [&] { return "[CsdkChatSocketManager.DoAuth]  Auth start  keyid:" + keyId; });
    auto context = Context();
    // The socket is open but there are no credentials to send, so listeners get an error event
    // instead of waiting for a login answer that would not come.
    if (!context) {
        RaiseConn(CsdkChatCode::CODE_ERROR, 0, "realtime connection has no configuration");
        return;
    }
    auto login = std::make_shared<AuthModel>(context->AuthProductId(), context->AuthServerId(),
                                             context->Token(), context->FriendshipVersion());
    // fetch_add returns the value before the increment, so the first login after SendConnect
    // carries sequence number 0.
    login->Send(authSeq_.fetch_add(1));
    LogHelper::LogTrack([] { return "[CsdkChatSocketManager.Connect]  AAuth Send!"; });
}

void CsdkChatSocketManager::OnSocketConnectError(uint64_t serial, const std::string& keyId,
                                                 const std::string& text) {
    if (!IsCurrent(serial)) return;
    // Lowered before the events are raised: a listener that reconnects from inside one of them
    // would otherwise be turned away by SendConnect.
    connecting_.store(false);
    if (auto context = Context()) context->RefusedAuth();
    RaiseConn(CsdkChatCode::CODE_REALTIME_CONNECT_ERROR, 0, text);
    RaiseStatus(AsyncTcpClientStatus::ConnectError, keyId, text);
}

void CsdkChatSocketManager::OnSocketError(uint64_t serial, const std::string& keyId,
                                          const AsyncTcpError& error) {
    if (!IsCurrent(serial)) return;
    const std::string ex = error.ToText();
    // The error kind decides who hears of it. Ignored errors are only logged, refused and reset
    // connections become connection events with their own codes, and the rest become a plain Error
    // status.
    switch (AsyncTcpErrors::Classify(error.code)) {
        case AsyncTcpErrorKind::Ignored:
            LogHelper::LogError([&] {
                return "[CsdkChatSocketManager.OnSocketError] Socket keyid:" + keyId +
                       " ConnSocketDisconnect ignore ex -> " + ex;
            });
            return;
        case AsyncTcpErrorKind::Refused: {
            const std::string text =
                "Socket keyid:" + keyId + " Connect Refused ignore ex -> " + ex;
            LogHelper::LogError([&] { return text; });
            RaiseConn(CsdkChatCode::CODE_REALTIME_CONNECT_REFUSED, 0, text);
            return;
        }
        case AsyncTcpErrorKind::Reset: {
            const std::string text =
                "Socket keyid:" + keyId + " Connection reset by peer ignore ex -> " + ex;
            LogHelper::LogError([&] { return text; });
            RaiseConn(CsdkChatCode::CODE_REALTIME_CONNECT_RESET_BY_PEER, 0,
                      "Socket keyid:" + keyId + " " + ex);
            return;
        }
        case AsyncTcpErrorKind::Other:
            LogHelper::LogTrack([&] { return "Socket keyid:" + keyId + " -> " + ex; });
            RaiseStatus(AsyncTcpClientStatus::Error, keyId, ex);
            return;
    }
}

void CsdkChatSocketManager::RaiseReceiveError(const std::string& text) {
    // Told only to a listener: the session holder reconnects on it.
    if (VCEventCenter::Instance()->CheckHandle(VCEventKeys::RealtimeConnHandler))
        RaiseConn(kReceiveError, 0, text);
}

void CsdkChatSocketManager::OnSocketReceiveError(uint64_t serial, const std::string& keyId,
                                                 const AsyncTcpError& error) {
    if (!IsCurrent(serial)) return;
    RaiseReceiveError("Socket keyid:" + keyId + " " + error.ToText());
}

void CsdkChatSocketManager::OnSocketSendError(uint64_t serial, const std::string& keyId,
                                              const AsyncTcpError& error) {
    if (!IsCurrent(serial)) return;
    RaiseConn(CsdkChatCode::CODE_REALTIME_SEND_ERROR, 0,
              "Socket keyid:" + keyId + " " + error.ToText());
}

void CsdkChatSocketManager::OnSocketDisconnect(const std::string& keyId, const std::string& text) {
    LogHelper::LogTrack([&] {
        return "[CsdkChatSocketManager.OnSocketDisconnect]  Socket keyid:" + keyId + " msg -> " +
               text;
    });
    RaiseStatus(AsyncTcpClientStatus::Disconnect, keyId, text);
}

// --- receive path -------------------------------------------------------------------------

void CsdkChatSocketManager::OnBinaryDataAvailable(uint64_t serial,
                                                  const std::vector<uint8_t>& chunk) {
    if (chunk.empty()) return;
    if (IsSocketDebug()) {
        LogHelper::LogTrack([&] {
            return "=> CsdkChatSocketManager OnBinaryDataAvailable " +
                   SocketBodyText::Hex(0, chunk);
        });
    }
    // Holds the error text until the buffer lock is released. A listener may reconnect from the
    // event, and that path takes the same lock.
    std::optional<std::string> broken;
    {
        MutexLock lock(bufferMutex_);
        // Bytes of a dropped client never reach the buffer of the one after it.
        if (!IsCurrent(serial)) return;
        buffer_.AddBuffer(chunk);
        VImSocketData frame;
        // One chunk may hold several frames or only part of one. With two and a half frames, two
        // messages are queued here and the half stays in the buffer until the next chunk completes
        // it.
        while (true) {
            auto cut = buffer_.GetData(frame);
            if (!cut.ok()) {
                if (!buffer_.Broken()) {
                    // One frame whose body does not inflate: dropped, the stream goes on.
                    LogHelper::LogError(
                        [&] { return "DispatchProto drop frame: " + cut.message(); });
                    continue;
                }
                // Later chunks on a broken stream fail the same way; the flag limits the report to
                // one until ResetConnectionState clears it.
                if (!brokenReported_) {
                    brokenReported_ = true;
                    broken = cut.message();
                }
                break;
            }
            if (!*cut) break;
            // A frame carries only its reply type, and the op is taken as one less: reply type 19
            // gives op 18, the room join.
            auto message = std::make_shared<VImMsgBase>(frame.Rep - 1, frame.Rep, frame.Seq);
            message->Data(std::move(frame.Data));
            // Called with the buffer lock held, which is fine because it only queues. Handlers
            // wait for UpdateProto, and the lock keeps messages queued in stream order.
            DispatchProto(message);
        }
    }
    // The stream cannot be cut any more: nothing more is received on this connection until
    // it is opened again, which the session holder does on this error.
    if (broken) RaiseReceiveError("receive buffer: " + *broken);
}

void CsdkChatSocketManager::DispatchProto(const std::shared_ptr<const IVImMsg>& message) {
    // Requests and pings must register their op before sending; a frame whose op is unknown is
    // logged and never reaches the queue.
    if (!ProtoOpDic::Instance().ContainByOpId(message->OpType())) {
        LogHelper::LogError([&] {
            return "DispatchProto unknown ProtoOpDic.OpType " + std::to_string(message->OpType()) +
                   " content: " + SocketBodyText::Text(message->RepType(), BodyOf(*message));
        });
        return;
    }
    {
        MutexLock lock(queueMutex_);
        events_.push_back(message);
    }
    if (auto context = Context()) context->PressureAdd();
}

void CsdkChatSocketManager::UpdateProto(uint64_t serial) {
    if (isQuit_.load() || !IsCurrent(serial)) return;
    {
        // Only one thread drains at a time. Two of them could each take a message and run its
        // handlers out of order.
        MutexLock lock(queueMutex_);
        // Another thread drains already; it takes what was queued here, in order.
        if (draining_) return;
        draining_ = true;
    }
    while (true) {
        VImMsgPtr message;
        {
            MutexLock lock(queueMutex_);
            if (events_.empty() || isQuit_.load()) {
                // Lowered under the same lock as the empty check. A message queued just before is
                // seen here, and one queued just after finds the flag down, so its own UpdateProto
                // call drains it.
                draining_ = false;
                return;
            }
            message = std::move(events_.front());
            events_.pop_front();
        }
        // Runs with no lock held, so a handler may send, add or remove handlers, or disconnect.
        RunHandlers(message);
    }
}

void CsdkChatSocketManager::RunHandlers(const VImMsgPtr& message) {
    if (!ProtoOpDic::Instance().ContainByOpId(message->OpType())) {
        LogHelper::LogError(
            [&] { return "unknown ProtoOpDic.OpType " + std::to_string(message->OpType()); });
        return;
    }
    // Reply type and sequence number together pick the waiting request: a reply of type 19 with
    // sequence number 7 looks up 19:7.
    const std::string key = VImMsgKey(message->RepType(), message->Seq());
    std::vector<VImMsgHandler> handlers;
    {
        MutexLock lock(tableMutex_);
        // The handlers are copied because a post-back may erase this very entry while the loop
        // below is still going through them.
        if (auto it = handlers_.find(key); it != handlers_.end())
            for (const auto& entry : it->second) handlers.push_back(entry.handler);
    }
    if (handlers.empty()) {
        // A reply nobody waits for (its request was abandoned or answered already).
        LogHelper::LogWarning([&] {
            return "=> CsdkChatSocketManager Socket -> handler key " + key +
                   " action is empty, reply dropped";
        });
        return;
    }
    // A handler may keep the post-back and call it later from another thread, so it holds the
    // manager weakly and does nothing once the manager is gone.
    std::weak_ptr<CsdkChatSocketManager> weak = weak_from_this();
    const VImMsgPostBack postBack = [weak](int32_t op, int32_t rep, int32_t seq,
                                           VImMsgPostType kind) {
        auto self = weak.lock();
        // Defend and Default leave the entry in place, so the same handler also gets the next
        // message with this key. Other kinds remove it.
        if (!self || kind == VImMsgPostType::Defend || kind == VImMsgPostType::Default) {
            if (self && self->IsSocketDebug()) {
                LogHelper::Log([&] {
                    return "=> CsdkChatSocketManager Socket -> handler [ " + VImMsgKey(rep, seq) +
                           " ] Defend [ t:" + std::to_string(VImThreadId()) + " ] op " +
                           std::to_string(op) + " not remove";
                });
            }
            return;
        }
        bool removed = false;
        {
            MutexLock lock(self->tableMutex_);
            // Erases every handler under the key, not just the caller's. The key is built from the
            // arguments, so they must name the message being answered; a second call finds nothing
            // and is harmless.
            removed = self->handlers_.erase(VImMsgKey(rep, seq)) > 0;
        }
        if (self->IsSocketDebug()) {
            LogHelper::Log([&] {
                return "=> CsdkChatSocketManager Socket -> handler remove [ " +
                       VImMsgKey(rep, seq) + " ] [ t:" + std::to_string(VImThreadId()) +
                       " ] remove res " + (removed ? "True" : "False");
            });
        }
    };
    // An exception skips the remaining handlers of this message and is reported as a receive
    // error. If it escaped, UpdateProto would leave its draining flag set and later messages would
    // stay queued.
    try {
        for (const auto& handler : handlers) handler(message, postBack);
    } catch (...) {
        const std::string error = engine::Debug::Describe(std::current_exception());
        LogHelper::LogError([&] { return "handler " + key + " err: " + error; });
        RaiseReceiveError("handler " + key + " err: " + error);
    }
}

// --- handler table ------------------------------------------------------------------------

void CsdkChatSocketManager::AddHandler(const std::string& key, const VImMsgHandler& handler) {
    // With no abandon callback, the entry disappears silently when the connection is reset, which
    // suits pushes and heartbeats.
    AddRequestHandler(key, handler, nullptr);
}

void CsdkChatSocketManager::AddRequestHandler(
    const std::string& key, const VImMsgHandler& handler,
    std::function<void(CsdkChatCode, const std::string&)> onAbandoned) {
    if (!handler) return;
    MutexLock lock(tableMutex_);
    // Handlers under one key run in the order they were added, and adding the same one twice makes
    // it run twice.
    handlers_[key].push_back(Entry{handler, std::move(onAbandoned)});
}

void CsdkChatSocketManager::RemoveHandler(const std::string& key, const VImMsgHandler& handler) {
    MutexLock lock(tableMutex_);
    auto it = handlers_.find(key);
    if (it == handlers_.end()) return;
    std::erase_if(it->second, [&](const Entry& e) { return e.handler == handler; });
    // An empty list is not left behind, since HasHandler and HandlerKeyCount look only at the keys
    // and would count it as a waiting handler.
    if (it->second.empty()) handlers_.erase(it);
}

bool CsdkChatSocketManager::HasHandler(const std::string& key) const {
    MutexLock lock(tableMutex_);
    return handlers_.count(key) != 0;
}

size_t CsdkChatSocketManager::HandlerKeyCount() const {
    MutexLock lock(tableMutex_);
    return handlers_.size();
}

size_t CsdkChatSocketManager::QueuedCount() const {
    MutexLock lock(queueMutex_);
    return events_.size();
}

// --- send path ----------------------------------------------------------------------------

Result<void> CsdkChatSocketManager::Write(int32_t op, int32_t seq,
                                          std::optional<std::vector<uint8_t>> body) {
    // Client and context are copied under one lock, so they belong together, and the copy keeps
    // the client alive if Disconnect drops it during the write.
    std::shared_ptr<AsyncTCPClient> client;
    std::shared_ptr<CsdkRealtimeContext> context;
    {
        MutexLock lock(clientMutex_);
        client = client_;
        context = context_;
    }
    if (!client) {
        return Result<void>::Fail(static_cast<int>(CsdkChatCode::CODE_REALTIME_SEND_ERROR),
                                  "the realtime connection is not open");
    }
    // Without a context the frame still goes out, with an empty product id.
    const auto frame = VLockImMsgEncoding::Encode(
        VImMsgProto(VImMsgProtoUtil::ProtoVersion, op, seq, context ? context->ProductId() : "",
                    std::move(body)));
    if (IsSocketDebug()) {
        engine::Debug::LogWarning(
            "=> CsdkChatSocketManager OnSendMessage tid: " + std::to_string(VImThreadId()) + " " +
            std::to_string(op) + "." + std::to_string(seq) + " send -> " +
            SocketBodyText::Hex(op, frame));
    }
    client->Send(frame);
    // Success means the frame was handed to the client, not that it arrived. Socket failures while
    // sending are reported through OnSocketSendError.
    return Ok();
}

void CsdkChatSocketManager::SendImOrdinaryMessage(const VImOrdinaryMsg* message) {
    if (!message) {
        LogHelper::LogError([] { return "send ordinary message is null"; });
        return;
    }
    std::optional<std::vector<uint8_t>> body;
    // A protobuf body wins over StrData, which is used only when the message builds none.
    if (auto pb = message->OnPbUp()) {
        const std::string bytes = pb->SerializeAsString();
        body.emplace(bytes.begin(), bytes.end());
    } else {
        body.emplace(message->StrData.begin(), message->StrData.end());
    }
    // A protobuf message with no fields set serialises to zero bytes; such a body is passed on as
    // absent, as SendMsgPb does too.
    if (body->empty()) body.reset();
    (void)Write(message->OpType(), message->Seq(), std::move(body));
}

Result<void> CsdkChatSocketManager::SendMsgPb(const IVImMsg& model,
                                              const google::protobuf::Message& body) {
    const std::string bytes = body.SerializeAsString();
    std::optional<std::vector<uint8_t>> data;
    if (!bytes.empty()) data.emplace(bytes.begin(), bytes.end());
    return Write(model.OpType(), model.Seq(), std::move(data));
}

Result<void> CsdkChatSocketManager::SendImMessage(const OpModel& model) {
    auto context = Context();
    if (!context) {
        return Result<void>::Fail(static_cast<int>(CsdkChatCode::CODE_ERROR),
                                  "realtime connection has no configuration");
    }
    // The JSON text and the context's encryption go into building the body; the lambda shares
    // ownership of the context, so replacing it meanwhile does no harm.
    auto proto = VImMsgProtoUtil::Data(
        model.OpType(), model.Seq(), context->ProductId(), model.ToJsonText(),
        [context](std::string_view json) { return context->EncryptBody(json); },
        context->IsSendDebug());
    // If the body cannot be built, the caller gets that code and message and nothing is written.
    if (!proto.ok()) return Result<void>::Fail(proto.code(), proto.message());
    return Write(proto->Op, proto->Seq, std::move(proto->Body));
}

void CsdkChatSocketManager::RunAsync(std::function<void()> job) {
    // A worker given in the options takes the job in place of the shared thread pool, which lets
    // the owner decide where jobs run.
    if (options_.worker) {
        options_.worker(std::move(job));
        return;
    }
    runtime::VSLoom::RunAsync(std::move(job));
}

// --- configuration ------------------------------------------------------------------------

bool CsdkChatSocketManager::IsPassAuth() const {
    auto context = Context();
    // No context counts as not logged in, which leads OnSocketConnect to DoAuth, where the missing
    // configuration is reported.
    return context && context->IsPassAuth();
}

void CsdkChatSocketManager::SetPassAuth(bool passed) {
    auto context = Context();
    if (!context) return;
    if (passed) {
        context->PassAuth();
    } else {
        context->RefusedAuth();
    }
}

void CsdkChatSocketManager::ClearToken() {
    if (auto context = Context()) context->ClearToken();
}

bool CsdkChatSocketManager::IsSendDebug() const {
    auto context = Context();
    return context && context->IsSendDebug();
}

bool CsdkChatSocketManager::UseGZip() const {
    auto context = Context();
    return context && context->UseGZip();
}

}  // namespace vorn::chat
