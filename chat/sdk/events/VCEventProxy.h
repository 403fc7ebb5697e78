/*
 * Declares a stateless wrapper of the event bus whose delegate types fix what a handler receives:
 * a code and a text, or a connection status and two texts.
 */
#pragma once

#include <string>

#include "chat/connection/tcp/AsyncTcpClientStatus.h"
#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/events/Delegate.h"

namespace vorn::chat {

// The facade's subscriptions on the process's event bus, by event name.
class VCEventProxy {
public:
    using KickOffHandler = Delegate<CsdkChatCode, std::string>;
    using SocketClientHandler = Delegate<AsyncTcpClientStatus, std::string, std::string>;
    using MsgHandler = Delegate<CsdkChatCode, std::string>;

    // Neither of these adds or removes a handler, so the owner must take its own off the bus
    // before it goes.
    void Awake();
    void Dispose();

    void VCESystemOnKicOff(const KickOffHandler& handler);
    void VCESystemOnKicOffRemove(const KickOffHandler& handler);
    void VCESocketClientHandlerAdd(const SocketClientHandler& handler);
    void VCESocketClientHandlerRemove(const SocketClientHandler& handler);
    void VCEMsgHandlerAdd(const MsgHandler& handler);
    void VCEMsgHandlerRemove(const MsgHandler& handler);
    // Empties the bus.
    void ClearAll();
};

}  // namespace vorn::chat
