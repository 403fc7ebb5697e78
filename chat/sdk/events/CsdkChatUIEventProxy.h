#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "chat/foundation/events/VCUIEventCenterHelper.h"
#include "chat/sdk/events/VCEventProxy.h"
#include "engine/core/ThreadSafety.h"

namespace vorn::chat {

// Subscribes the facade to the event bus: the kick-off (from creation to application quit),
// the socket client status and, while a user is signed in, the business messages. The game's
// handler of the UI bus's system messages goes through here as well.
//
// Threads: subscriptions come from the main thread and the SDK worker; the proxy object is
// made once under the lock and the business flag is atomic, so a handler is subscribed at
// most once at a time.
class CsdkChatUIEventProxy {
public:
    using KickOff = std::function<void(CsdkChatCode, const std::string&)>;

    // kickOff: what a kick-off event turns into (the facade's DoSystemKickoff).
    explicit CsdkChatUIEventProxy(KickOff kickOff);
    ~CsdkChatUIEventProxy();
    CsdkChatUIEventProxy(const CsdkChatUIEventProxy&) = delete;
    CsdkChatUIEventProxy& operator=(const CsdkChatUIEventProxy&) = delete;

    void Awake();
    void Dispose();
    void OnAddHandler();
    void OnBizStart() { OnAddHandler(); }
    void OnRemoveHandler();
    void OnBizEnd() { OnRemoveHandler(); }
    // Drops the kick-off subscription.
    void ApplicationQuit();
    // Empties the bus.
    void ClearAllHandler();
    // Subscribes the kick-off again when it is gone (an Init after the quit clean-up).
    void RestoreKickOff();
    bool IsBizHandlerAdd() const { return _isBizHandlerAdd.load(); }

    template <class T>
    static void MsgSystemHandleAdd(const VCUIEventCenterHelper::Handler<T>& handler) {
        VCUIEventCenterHelper::MsgSystemHandleAdd(handler);
    }
    template <class T>
    static void MsgSystemHandleRemove(const VCUIEventCenterHelper::Handler<T>& handler) {
        VCUIEventCenterHelper::MsgSystemHandleRemove(handler);
    }

private:
    void SystemOnKickOff(const CsdkChatCode& code, const std::string& text);
    void SocketClientHandler(const AsyncTcpClientStatus& status, const std::string& keyId,
                             const std::string& text);
    void MsgHandler(const CsdkChatCode& code, const std::string& text);
    std::shared_ptr<VCEventProxy> Proxy() const;

    const KickOff kickOff_;
    const VCEventProxy::KickOffHandler onKickOff_;
    const VCEventProxy::SocketClientHandler onSocketClient_;
    const VCEventProxy::MsgHandler onMsg_;

    mutable Mutex mutex_;
    std::shared_ptr<VCEventProxy> _vcEventProxy GUARDED_BY(mutex_);
    std::atomic<bool> _isBizHandlerAdd{false};
    std::atomic<bool> kickOffSubscribed_{false};
};

}  // namespace vorn::chat
