#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ThreadSafety.h"
#include "platform/adapter/IAdapter.h"
#include "platform/adapter/ILogAdapter.h"

namespace vorn::platform {

// The static facade through which the launcher and the game reach the platform and
// telemetry. Without an adapter (before Create) the platform operations do nothing and Log
// drops the event. Platform operations: main thread; Log: any thread (the adapters are
// published under a lock).
class Adapter {
public:
    using LoginStateCallBack = AdapterCallBacks::LoginStateCallBack;
    using PayStateCallBack = AdapterCallBacks::PayStateCallBack;
    using SdkCallBack = AdapterCallBacks::SdkCallBack;

    // Makes the object "__SDK_ADAPTER__" (kept across scene loads) with a T component that
    // serves as both adapters. Once only.
    template <class T>
    static void Create() {
        if (_isInit) return;
        _isInit = true;
        auto go = engine::SceneObject::Create("__SDK_ADAPTER__");
        if (auto* e = engine::Engine::Current()) e->SurviveSceneLoads(go.get());
        auto component = go->Attach<T>();
        vorn::MutexLock lock(mutex_);
        _adapter = component;
        _logAdapter = component;
        _engineComponent = component;
    }

    static void PostSplash();
    static void Login(LoginStateCallBack callBack);
    static void SetServerId(const std::string& serverId);
    static void CreateRole(const std::string& serverId, const std::string& serverName,
                           const std::string& roleId, int nid, const std::string& roleName);
    static void EnterGame(const std::string& serverId, const std::string& serverName,
                          const std::string& roleId, int nid, const std::string& roleName);
    // -1 (Failed) without an adapter or when the adapter refused the payment.
    static int Pay(const std::string& goodsId, const std::string& orderId,
                   PayStateCallBack callback);
    static void Logout(SdkCallBack callback);
    static void ExitGame(SdkCallBack callback);
    static void ShowUserCenter();
    static void CloseAccount();
    static bool IsChannelHasExitDialog();
    static void OpenServiceView();

    static void Log(const std::string& eventName, std::optional<QDZObject> input = std::nullopt);
    static void Log(int eventId, const std::string& eventName, std::optional<QDZObject> input);

    static std::shared_ptr<ILogAdapter> LogAdapter();
    static void SetLogAdapter(std::shared_ptr<ILogAdapter> adapter);

    static void ResetForTests();

private:
    static std::shared_ptr<IAdapter> adapter();

    static vorn::Mutex mutex_;
    static std::shared_ptr<IAdapter> _adapter GUARDED_BY(mutex_);
    static std::shared_ptr<ILogAdapter> _logAdapter GUARDED_BY(mutex_);
    static std::shared_ptr<engine::Component> _engineComponent GUARDED_BY(mutex_);
    static bool _isInit;  // main thread
};

}  // namespace vorn::platform
