#pragma once

#include <string>

#include "chat/foundation/codes/CsdkChatCode.h"
#include "chat/foundation/entities/CsdkChatNotifyType.h"
#include "chat/foundation/entities/CsdkMsgResp.h"
#include "chat/foundation/events/Delegate.h"
#include "chat/foundation/events/VCEventKeys.h"
#include "chat/foundation/events/VCUIEventCenter.h"
#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"
#include "runtime/threading/VSLoom.h"

namespace vorn::chat {

// The UI bus's one event, "VCUI.MsgSystemHandle.CsdkMsgResp": a system message for the game's
// UI. T, the payload type of CsdkMsgResp, is part of the signature: a handler added for one
// payload type receives only sends of that type. Once the application is quitting (no UI bus
// any more) the operations are reported no-ops.
class VCUIEventCenterHelper {
public:
    template <class T>
    using Handler = Delegate<CsdkChatCode, std::string, CsdkChatNotifyType, CsdkMsgResp<T>>;

    // Main thread.
    template <class T>
    static void MsgSystemHandleAdd(const Handler<T>& handler) {
        VORN_MAIN_THREAD_ONLY("VCUIEventCenterHelper::MsgSystemHandleAdd");
        if (auto ui = Bus("MsgSystemHandleAdd"))
            ui->AddHandle(VCEventKeys::VCUI_MsgSystemHandle_CsdkMsgResp, handler);
    }
    template <class T>
    static void MsgSystemHandleRemove(const Handler<T>& handler) {
        VORN_MAIN_THREAD_ONLY("VCUIEventCenterHelper::MsgSystemHandleRemove");
        if (auto ui = Bus("MsgSystemHandleRemove")) {
            ui->RemoveHandle(VCEventKeys::VCUI_MsgSystemHandle_CsdkMsgResp, handler);
        }
    }
    // Any thread: the send runs on the main thread at the next drain, after this returns.
    // A misuse found then (no handler, another payload type) is reported by the drain.
    template <class T>
    static void SendMsgSystem(CsdkChatCode code, std::string msg, CsdkChatNotifyType notify,
                              CsdkMsgResp<T> obj) {
        runtime::VSLoom::QueueOnMainThread(
            [code, msg = std::move(msg), notify, obj = std::move(obj)] {
                if (auto ui = Bus("SendMsgSystem")) {
                    ui->Send(VCEventKeys::VCUI_MsgSystemHandle_CsdkMsgResp, code, msg, notify, obj);
                }
            });
    }
    // Main thread.
    static void Init() {
        VORN_MAIN_THREAD_ONLY("VCUIEventCenterHelper::Init");
        if (auto ui = Bus("Init")) ui->OnSingletonInit();
    }
    static void ClearAndDispose() {
        if (VCUIEventCenter::IsApplicationQuit()) return;
        if (auto ui = VCUIEventCenter::Instance()) {
            ui->ClearAll();
            ui->Dispose();
        }
    }

private:
    static std::shared_ptr<VCUIEventCenter> Bus(const char* operation) {
        auto ui = VCUIEventCenter::Instance();
        if (!ui) {
            engine::Debug::LogWarning(std::string("VCUIEventCenterHelper.") + operation +
                                      ": the UI event bus is gone (application quitting)");
        }
        return ui;
    }
};

}  // namespace vorn::chat
