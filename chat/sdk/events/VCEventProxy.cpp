/*
 * Passes the facade's three kinds of subscription on to the process's one VCEventCenter, each
 * under its own event key. It keeps no state and doesn't check for repeats: the owner has to
 * prevent double adds and must hand the remove call the delegate it added.
 */
#include "chat/sdk/events/VCEventProxy.h"

#include "chat/foundation/events/VCEventCenter.h"
#include "chat/foundation/events/VCEventKeys.h"
#include "chat/foundation/logging/LogHelper.h"

namespace vorn::chat {

// Writes a log line and nothing else; subscriptions are made by the separate calls below.
void VCEventProxy::Awake() {
    LogHelper::Log([] { return "Awake"; });
}

void VCEventProxy::Dispose() {
    LogHelper::Log([] { return "Dispose"; });
}

void VCEventProxy::VCESystemOnKicOff(const KickOffHandler& handler) {
    VCEventCenter::Instance()->AddHandle(VCEventKeys::SYSTEM_OnKicOff, handler);
}

void VCEventProxy::VCESystemOnKicOffRemove(const KickOffHandler& handler) {
    VCEventCenter::Instance()->RemoveHandle(VCEventKeys::SYSTEM_OnKicOff, handler);
}

void VCEventProxy::VCESocketClientHandlerAdd(const SocketClientHandler& handler) {
    LogHelper::Log([] { return "VCESocketClientHandlerAdd"; });
    VCEventCenter::Instance()->AddHandle(VCEventKeys::SocketClientHandler, handler);
}

void VCEventProxy::VCESocketClientHandlerRemove(const SocketClientHandler& handler) {
    VCEventCenter::Instance()->RemoveHandle(VCEventKeys::SocketClientHandler, handler);
}

void VCEventProxy::VCEMsgHandlerAdd(const MsgHandler& handler) {
    LogHelper::Log([] { return "VCEUserLoginHandlerAdd"; });
    VCEventCenter::Instance()->AddHandle(VCEventKeys::MsgHandler, handler);
}

void VCEventProxy::VCEMsgHandlerRemove(const MsgHandler& handler) {
    VCEventCenter::Instance()->RemoveHandle(VCEventKeys::MsgHandler, handler);
}

// Empties the whole bus, including handlers that others in the process added without going through
// this class.
void VCEventProxy::ClearAll() {
    VCEventCenter::Instance()->ClearAll();
    LogHelper::Log([] { return "ClearAll"; });
}

}  // namespace vorn::chat
