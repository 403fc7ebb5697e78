/*
 * Forwards static calls to whichever platform adapter and log adapter are currently published.
 * Each call takes its own shared pointer under the lock and uses it after the lock is released, so
 * an adapter may call back into this class and stays alive until the call ends. The two pointers
 * are separate: Create sets both to one component, and SetLogAdapter later redirects events
 * without touching logins or payments.
 */
#include "platform/adapter/Adapter.h"

#include "engine/core/Debug.h"
#include "engine/core/ThreadSafety.h"
#include "platform/sdk/SdkEnums.h"

namespace vorn::platform {

vorn::Mutex Adapter::mutex_;
std::shared_ptr<IAdapter> Adapter::_adapter;
std::shared_ptr<ILogAdapter> Adapter::_logAdapter;
std::shared_ptr<engine::Component> Adapter::_engineComponent;
bool Adapter::_isInit = false;

std::shared_ptr<IAdapter> Adapter::adapter() {
    vorn::MutexLock lock(mutex_);
    return _adapter;
}

std::shared_ptr<ILogAdapter> Adapter::LogAdapter() {
    vorn::MutexLock lock(mutex_);
    return _logAdapter;
}

void Adapter::SetLogAdapter(std::shared_ptr<ILogAdapter> adapter) {
    vorn::MutexLock lock(mutex_);
    _logAdapter = std::move(adapter);
}

// Also clears the init flag, without which a later Create would return at once. Only the
// references are dropped here; the scene object is not destroyed.
void Adapter::ResetForTests() {
    vorn::MutexLock lock(mutex_);
    _adapter.reset();
    _logAdapter.reset();
    _engineComponent.reset();
    _isInit = false;
}

void Adapter::PostSplash() {
    if (auto a = adapter()) a->PostSplash();
}
void Adapter::Login(LoginStateCallBack callBack) {
    if (auto a = adapter()) a->Login(std::move(callBack));
}
void Adapter::SetServerId(const std::string& serverId) {
    if (auto a = adapter()) a->SetServerId(serverId);
}
void Adapter::CreateRole(const std::string& serverId, const std::string& serverName,
                         const std::string& roleId, int nid, const std::string& roleName) {
    if (auto a = adapter()) a->CreateRole(serverId, serverName, roleId, nid, roleName);
}
void Adapter::EnterGame(const std::string& serverId, const std::string& serverName,
                        const std::string& roleId, int nid, const std::string& roleName) {
    if (auto a = adapter()) a->EnterGame(serverId, serverName, roleId, nid, roleName);
}
// Unlike the other operations, a payment without an adapter is not silently dropped: the caller
// gets the failure code twice, first through the callback and then as the return value.
int Adapter::Pay(const std::string& goodsId, const std::string& orderId,
                 PayStateCallBack callback) {
    if (auto a = adapter()) return a->Pay(goodsId, orderId, std::move(callback));
    constexpr int kFailed = static_cast<int>(EPcsdkErrorCode::Failed);
    engine::Debug::LogError("Adapter Pay " + orderId +
                            " refused: no platform adapter (SDKInit first)");
    if (callback) callback(kFailed, "", "no platform adapter before the payment");
    return kFailed;
}
void Adapter::Logout(SdkCallBack callback) {
    if (auto a = adapter()) a->Logout(std::move(callback));
}
void Adapter::ExitGame(SdkCallBack callback) {
    if (auto a = adapter()) a->ExitGame(std::move(callback));
}
void Adapter::ShowUserCenter() {
    if (auto a = adapter()) a->ShowUserCenter();
}
void Adapter::CloseAccount() {
    if (auto a = adapter()) a->CloseAccount();
}
// Without an adapter the answer is false, as for a channel with no exit dialog of its own.
bool Adapter::IsChannelHasExitDialog() {
    if (auto a = adapter()) return a->IsChannelHasExitDialog();
    return false;
}
void Adapter::OpenServiceView() {}

// A missing input is sent as an empty object, so the log adapter gets an object in either case.
void Adapter::Log(const std::string& eventName, std::optional<QDZObject> input) {
    auto log = LogAdapter();
    if (!log) {
        engine::Debug::LogError("LogAdapter is null " + eventName);
        return;
    }
    log->RecordTrackByDict(eventName, input ? std::move(*input) : QDZObject{});
}

// Events with a numeric id are not sent; the call leaves only an error in the log.
void Adapter::Log(int, const std::string&, std::optional<QDZObject>) {
    engine::Debug::LogError("Adapter Log eventId is deprecated");
}

}  // namespace vorn::platform
