/*
 * Links the facade to the event bus through three delegates bound to this object. Awake makes the
 * shared VCEventProxy and subscribes the kick-off and the socket status, while the message handler
 * comes and goes with OnAddHandler and OnRemoveHandler. Two atomic flags record whether the
 * kick-off and message handlers are subscribed, and exchanging them decides which caller does the
 * work, so a repeated call changes nothing. A kick-off event is logged and passed to the callback
 * given at construction.
 */
#include "chat/sdk/events/CsdkChatUIEventProxy.h"

#include <sstream>
#include <thread>

#include "chat/foundation/logging/LogHelper.h"
#include "chat/foundation/utils/ChatTime.h"
#include "engine/core/Debug.h"

namespace vorn::chat {
namespace {

std::string ThreadIdText() {
    std::ostringstream out;
    out << std::this_thread::get_id();
    return out.str();
}

}  // namespace

// The delegates are made once and kept, so that removing uses the same ones as adding. They point
// at this object, and nothing is subscribed until Awake.
CsdkChatUIEventProxy::CsdkChatUIEventProxy(KickOff kickOff)
    : kickOff_(std::move(kickOff)),
      onKickOff_(this, &CsdkChatUIEventProxy::SystemOnKickOff),
      onSocketClient_(this, &CsdkChatUIEventProxy::SocketClientHandler),
      onMsg_(this, &CsdkChatUIEventProxy::MsgHandler) {}

CsdkChatUIEventProxy::~CsdkChatUIEventProxy() {
    // Nothing on the bus may call into a proxy that is gone.
    if (auto proxy = Proxy()) {
        if (kickOffSubscribed_.exchange(false)) proxy->VCESystemOnKicOffRemove(onKickOff_);
        if (_isBizHandlerAdd.exchange(false)) proxy->VCEMsgHandlerRemove(onMsg_);
        // This subscription has no flag, so the removal also runs when Dispose has already made
        // it.
        proxy->VCESocketClientHandlerRemove(onSocketClient_);
    }
}

// Hands out a shared copy, so callers use the bus without holding the lock and the proxy lives
// until they are done. Null before Awake.
std::shared_ptr<VCEventProxy> CsdkChatUIEventProxy::Proxy() const {
    MutexLock lock(mutex_);
    return _vcEventProxy;
}

void CsdkChatUIEventProxy::Awake() {
    std::shared_ptr<VCEventProxy> proxy;
    {
        MutexLock lock(mutex_);
        // A second Awake ends here and so subscribes nothing twice.
        if (_vcEventProxy) return;
        _vcEventProxy = proxy = std::make_shared<VCEventProxy>();
    }
    proxy->Awake();
    kickOffSubscribed_.store(true);
    proxy->VCESystemOnKicOff(onKickOff_);
    proxy->VCESocketClientHandlerAdd(onSocketClient_);
}

void CsdkChatUIEventProxy::RestoreKickOff() {
    auto proxy = Proxy();
    // exchange returns the old value: false means the subscription was gone and this caller makes
    // it, true means it still stands.
    if (proxy && !kickOffSubscribed_.exchange(true)) proxy->VCESystemOnKicOff(onKickOff_);
}

// Leaves the kick-off subscribed; ApplicationQuit or the destructor drops that one.
void CsdkChatUIEventProxy::Dispose() {
    OnRemoveHandler();
    if (auto proxy = Proxy()) proxy->VCESocketClientHandlerRemove(onSocketClient_);
}

void CsdkChatUIEventProxy::OnAddHandler() {
    auto proxy = Proxy();
    // The proxy is tested first, so a call before Awake leaves the flag false and a later one can
    // still subscribe.
    if (proxy && !_isBizHandlerAdd.exchange(true)) proxy->VCEMsgHandlerAdd(onMsg_);
}

void CsdkChatUIEventProxy::OnRemoveHandler() {
    auto proxy = Proxy();
    if (proxy && _isBizHandlerAdd.exchange(false)) proxy->VCEMsgHandlerRemove(onMsg_);
}

void CsdkChatUIEventProxy::ApplicationQuit() {
    auto proxy = Proxy();
    if (proxy && kickOffSubscribed_.exchange(false)) proxy->VCESystemOnKicOffRemove(onKickOff_);
}

void CsdkChatUIEventProxy::ClearAllHandler() {
    LogHelper::Log([] {
        return "T:" + ThreadIdText() + "  ClearAllHandler " + ChatTime::LocalNow().ToText();
    });
    // Every subscription goes with the bus's contents.
    kickOffSubscribed_.store(false);
    // With both flags down, OnAddHandler and RestoreKickOff subscribe again after the bus has been
    // emptied.
    _isBizHandlerAdd.store(false);
    if (auto proxy = Proxy()) proxy->ClearAll();
}

void CsdkChatUIEventProxy::SystemOnKickOff(const CsdkChatCode& code, const std::string& text) {
    LogHelper::LogTrack([&] {
        return "KickOff->  code:" + std::to_string(static_cast<int>(code)) + "    arg0:" + text;
    });
    if (kickOff_) kickOff_(code, text);
}

void CsdkChatUIEventProxy::SocketClientHandler(const AsyncTcpClientStatus&, const std::string&,
                                               const std::string&) {}

void CsdkChatUIEventProxy::MsgHandler(const CsdkChatCode& code, const std::string& text) {
    engine::Debug::LogWarning("=> CsdkChatUIEventProxy MsgHandler pre T:" + ThreadIdText() +
                              "  code " + std::to_string(static_cast<int>(code)) + ", msg " + text +
                              " " + ChatTime::LocalNow().ToText());
}

}  // namespace vorn::chat
