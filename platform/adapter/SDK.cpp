/*
 * Connects the platform bridge and the telemetry library behind both adapter interfaces. Awake
 * fills the callback slots and starts the bridge; the bridge's init result starts telemetry, and
 * telemetry's success leads, on the main thread, to the identifier requests and the opening event.
 * Login supplies the account id and a role report the role id; payments need the stored role, and
 * events carry its number. Results return through the bridge's slots, two of which Login and
 * ExitGame replace with handlers of their own.
 */
#include "platform/adapter/SDK.h"

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/ThreadSafety.h"
#include "platform/adapter/Log.h"
#include "platform/sdk/MainThreadDispatcher.h"
#include "platform/sdk/VornUSDK.h"
#include "platform/telemetry/VornNewQDZSDK.h"
#include "runtime/encoding/Base64.h"
#include "runtime/encoding/SecretMask.h"

namespace vorn::platform {

using CB = VornUSDKCallback;
using engine::Debug;

namespace {
vorn::Mutex g_promptMutex;
// Kept outside the component, so the prompt can be registered before the component exists.
std::function<bool()> g_prompt GUARDED_BY(g_promptMutex);

std::string Name(EPcsdkErrorCode code) {
    return EPcsdkErrorCodeName(code);
}
VornNewQDZSDK& Telemetry() {
    return VornNewQDZSDK::getInstance();
}
VornUSDK& Bridge() {
    return VornUSDK::getInstance();
}
}  // namespace

// Empty until the first CreateRole or EnterGame; Pay refuses to start without it. Being static, it
// outlives the component.
std::optional<GameRoleInfo> SDK::_roleInfo;

void SDK::SetReturnToLoginPrompt(std::function<bool()> show) {
    vorn::MutexLock lock(g_promptMutex);
    g_prompt = std::move(show);
}

void SDK::ResetForTests() {
    _roleInfo.reset();
    SetReturnToLoginPrompt(nullptr);
}

// The slots are filled before Init is called, so a report that arrives during Init already finds
// its handler.
void SDK::Awake() {
    CB::OnProtocolAgreeCallBack = [](EPcsdkErrorCode code, const std::string& msg) {
        Debug::Log("Adapter OnProtocolAgreeCallBack " + Name(code) + " " + msg);
    };
    CB::OnCpKickOffCallBack = [this](EPcsdkErrorCode code, const std::string& msg) {
        OnKickOff(static_cast<int>(code), msg);
    };
    // Stands in until Login installs its own handler. It logs the user id but not the access
    // token, and the message passes through the scrubber first.
    CB::OnLoginStateCallBack = [](EPcsdkErrorCode code, std::shared_ptr<UserInfo> user,
                                  const std::string& msg, bool isSwitch) {
        Debug::Log("Adapter OnLoginStateCallBack " + Name(code) + " " + (user ? user->userId : "") +
                   " " + runtime::SecretMask::Scrub(msg) + " " + (isSwitch ? "True" : "False"));
    };
    CB::OnLogoutCallBack = [this](EPcsdkErrorCode code, const std::string& msg) {
        OnLogoutResult(static_cast<int>(code), msg);
    };
    CB::OnPayStateCallBack = [](EPcsdkErrorCode code, std::shared_ptr<VornUPaymentOrder>,
                                const std::string& msg) {
        Debug::Log("Adapter OnPayStateCallBack " + Name(code) + " " + msg);
    };
    CB::OnExitCallBack = [](EPcsdkErrorCode code, const std::string& msg) {
        Debug::Log("Adapter OnExitCallBack " + Name(code) + " " + msg);
        // Only a successful exit result closes the application; a cancelled or failed one leaves
        // it running.
        if (code == EPcsdkErrorCode::Success) engine::Application::Quit();
    };
    CB::OnAccountCancelCallBack = [](EPcsdkErrorCode code, const std::string& msg) {
        Debug::Log("Adapter OnAccountCancelCallBack " + Name(code) + " " + msg);
    };
    CB::OnAccountUnCanncelCallBack = [](EPcsdkErrorCode code, const std::string& msg) {
        Debug::Log("Adapter OnAccountUnCanncelCallBack " + Name(code) + " " + msg);
    };
    Bridge().Init([this](EPcsdkErrorCode code, const std::string& msg) {
        OnInitResult(static_cast<int>(code), msg);
    });
}

// The code is only logged, so telemetry starts after a failed bridge init too. The channel values
// are set before qdzInit, so they are in place when telemetry starts.
void SDK::OnInitResult(int code, const std::string& msg) {
    Debug::Log("Adapter OnInitCallBack " + Name(static_cast<EPcsdkErrorCode>(code)) + " " + msg);
    auto& bridge = Bridge();
    Telemetry().setChannelInfo(std::to_string(bridge.GetChannelId()), bridge.GetProjectId(),
                               std::to_string(bridge.GetCii()));
    // The listener is a different base class from the component that shared_from_this returns,
    // hence the dynamic cast. The result shares ownership with the component.
    auto self = std::dynamic_pointer_cast<VornNewQDZInitListener>(shared_from_this());
    Telemetry().qdzInit(self);
}

void SDK::onVornNewQDZSDKInitSuccess() {
    Debug::Log("onVornNewQDZSDKInitSuccess");
    // Heard on the library's thread: the bridge's slots and the engine are main-thread only.
    std::weak_ptr<engine::Component> weak = weak_from_this();
    // Only a weak reference travels with the task: if the component is destroyed before the main
    // thread gets to it, the task does nothing.
    MainThreadDispatcher::RunOnMainThread([weak] {
        auto self = weak.lock();
        if (!engine::Alive(self)) return;
        static_cast<SDK*>(self.get())->StartIdentifiers();
    });
}

// Each answer may come late or not at all, so the handlers hold weak references and ignore
// failures. The opening event does not wait for them.
void SDK::StartIdentifiers() {
    std::weak_ptr<engine::Component> weak = weak_from_this();
    Bridge().GetOAID_Android([weak](EPcsdkErrorCode code, const std::string& oaid) {
        auto self = weak.lock();
        if (code != EPcsdkErrorCode::Success || !engine::Alive(self)) return;
        Telemetry().qdzSetOaid(oaid);
        static_cast<SDK*>(self.get())->_oaid = oaid;
    });
    Bridge().GetGAID_Android([weak](EPcsdkErrorCode code, const std::string& gaid) {
        auto self = weak.lock();
        if (code != EPcsdkErrorCode::Success || !engine::Alive(self)) return;
        Telemetry().qdzSetGaid(gaid);
        static_cast<SDK*>(self.get())->_gaid = gaid;
    });
    Log::OpenGame();
}

// After a failure StartIdentifiers does not run from here, so the identifiers stay empty and no
// opening event is sent.
void SDK::onVornNewQDZSDKInitFailed(const std::string& errorMsg) {
    Debug::LogError(errorMsg);
}

void SDK::PostSplash() {}

void SDK::Login(LoginStateCallBack callBack) {
    // The slot is set before the bridge login starts. It stays set afterwards, so later reports,
    // account switches included, reach this same callback until the next Login replaces it.
    CB::OnLoginStateCallBack = [this, callBack](EPcsdkErrorCode c, std::shared_ptr<UserInfo> user,
                                                const std::string& msg, bool isSwitch) {
        int code = static_cast<int>(c);
        if (callBack) {
            // The caller hears the result before telemetry does, so events it logs from here go
            // out ahead of qdzOnLogin. A missing user gives empty strings.
            callBack(code, user ? user->userName : "", user ? user->userId : "",
                     user ? user->accessToken : "", msg, isSwitch);
        }
        // Telemetry records cancel, failure and success; any other code reaches only the caller.
        if (code == -2) {
            Log::SdkLogin(Log::SdkLoginStateCancel);
        } else if (code == -1) {
            Log::SdkLogin(Log::SdkLoginStateFail);
        } else if (code == 0) {
            Telemetry().qdzSetAdsJson(Bridge().GetChannelMsg_Android());
            _accountId = user ? user->userId : "";
            // The role id is 0 until the first role report, which repeats this call with the real
            // number.
            Telemetry().qdzOnLogin(_accountId, std::to_string(_nid));
            Log::SdkLogin(Log::SdkLoginStateSuccess);
        }
    };
    Log::SdkLogin(Log::SdkLoginStart);
    Bridge().Login();
}

void SDK::SetServerId(const std::string& serverId) {
    _serverId = serverId;
    Debug::Log("SDK Launcher SetServerId " + serverId);
}

// Shared path of CreateRole and EnterGame, which differ only in the bridge call and the log text.
// With nid 1007 the bridge gets role id "1007", and later events carry the same value.
void SDK::ReportRole(bool create, const std::string& serverId, const std::string& serverName,
                     int nid, const std::string& roleName) {
    GameRoleInfo role;
    role.serverId = serverId;
    role.serverName = serverName;
    role.roleId = std::to_string(nid);  // the numeric id, not the text argument
    role.roleName = roleName;
    _roleInfo = role;
    if (create)
        Bridge().CreateRole(role);
    else
        Bridge().EnterGame(role);
    _serverId = serverId;
    _nid = nid;
    // Ties the role to the account remembered from the last successful login; the account id is
    // empty if there was none.
    Telemetry().qdzOnLogin(_accountId, std::to_string(_nid));
    Debug::Log(std::string(create ? "SDK CreateRole " : "SDK EnterGame ") + serverId + " " +
               std::to_string(nid));
}

void SDK::CreateRole(const std::string& serverId, const std::string& serverName, const std::string&,
                     int nid, const std::string& roleName) {
    ReportRole(true, serverId, serverName, nid, roleName);
}

void SDK::EnterGame(const std::string& serverId, const std::string& serverName, const std::string&,
                    int nid, const std::string& roleName) {
    ReportRole(false, serverId, serverName, nid, roleName);
}

// A return of 0 means only that the order was handed to the bridge; the outcome comes through the
// callback. Without a callback nobody could hear it, so the order is refused before anything is
// sent.
int SDK::Pay(const std::string& goodsId, const std::string& orderId, PayStateCallBack callback) {
    constexpr int kFailed = static_cast<int>(EPcsdkErrorCode::Failed);
    if (!callback) {
        Debug::LogError("SDK Launcher Pay " + orderId + " refused: no callback to hear the result");
        return kFailed;
    }
    if (!_roleInfo) {
        Debug::LogError("SDK Launcher Pay " + orderId +
                        " refused: no role reported yet (CreateRole or EnterGame first)");
        // The callback runs before Pay returns, so the caller must be ready to hear the refusal
        // during its own call.
        callback(kFailed, "", "no role reported before the payment");
        return kFailed;
    }
    OrderInfo order;
    order.goodsId = goodsId;
    order.cpOrder = orderId;
    // The server id travels inside the order as Base64 over a small JSON object; quoting it keeps
    // special characters from breaking that object.
    order.extraParams =
        runtime::Base64::Encode("{ \"server_id\": " + JsonQuote(_roleInfo->serverId) + " }");
    // The callback and order id are captured by value because the result may arrive after Pay has
    // returned.
    Bridge().pay(order, *_roleInfo,
                 [callback, orderId](EPcsdkErrorCode c, std::shared_ptr<VornUPaymentOrder> paid,
                                     const std::string& msg) {
                     Debug::Log("Adapter Pay Callback");
                     if (c != EPcsdkErrorCode::Success) {
                         Debug::Log("Adapter Pay 2 " + Name(c) + " " + orderId + " " + msg);
                         callback(static_cast<int>(c), "", msg);
                         return;
                     }
                     // A success without an order record still counts as success, with an empty
                     // platform order id.
                     std::string platformOrder = paid ? paid->orderId : "";
                     Debug::Log("Adapter Pay 1 " + Name(c) + " " + orderId + " " + platformOrder +
                                " " + msg);
                     callback(0, platformOrder, msg);
                 });
    return 0;
}

void SDK::Logout(SdkCallBack callback) {
    Debug::Log("SDK Launcher Logout");
    // Stored before the bridge call, so OnLogoutResult finds it even if the answer comes at once.
    // A null callback clears an earlier one.
    _logoutCallback = std::move(callback);
    Telemetry().qdzOnLogout();
    Bridge().logout();
}

// Runs for each logout report of the bridge, whether or not Logout asked for it. Results other
// than 0 are dropped, so the caller hears of successful logouts only.
void SDK::OnLogoutResult(int code, const std::string& msg) {
    if (code != 0) return;
    if (_logoutCallback) _logoutCallback(0, msg);
    auto* engine = engine::Engine::Current();
    // The message is sent only while an object of that name exists, and after the callback has
    // run.
    if (engine && engine->Find("WaitSwitchAccount"))
        engine->SendMessage("WaitSwitchAccount", "SystemLogout", "");
}

void SDK::ExitGame(SdkCallBack callback) {
    Debug::Log("SDK Launcher ExitGame");
    if (callback) {
        // This replaces the handler that quits the application, so a caller that passes a callback
        // must do the quitting itself.
        CB::OnExitCallBack = [callback](EPcsdkErrorCode code, const std::string& msg) {
            callback(static_cast<int>(code), msg);
        };
    }
    // Without a callback the quitting handler set at wake-up stays in place.
    Bridge().Exit();
}

void SDK::ShowUserCenter() {
    Bridge().ShowUserCenter();
}

void SDK::CloseAccount() {
    Debug::Log("SDK Launcher CloseAccount");
    Bridge().CancelAccount_Mobile();
}

bool SDK::IsChannelHasExitDialog() {
    Debug::Log("SDK Launcher IsChannelHasExitDialog");
    return Bridge().IsChannelHasExitDialog_Android();
}

// Reads only the atomic role id of this object, which lets other threads log events while the main
// thread reports a role. Before any role report the value is "0".
void SDK::RecordTrackByDict(const std::string& eventName, QDZObject properties) {
    properties.Set("role_id", std::to_string(_nid));
    Telemetry().qdzUploadTrackLog(eventName, properties);
}

void SDK::RecordUserByDict(int userEventType, QDZObject properties, int userType) {
    properties.Set("role_id", std::to_string(_nid));
    Telemetry().qdzUploadUserLog(userEventType, properties, userType);
}

// Oaid and Gaid are empty until their requests have succeeded, so an early call returns less than
// a later one.
std::string SDK::GetInfo() {
    auto& bridge = Bridge();
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["ChannelId"] = std::to_string(bridge.GetChannelId());
    j["AppChannelId"] = bridge.GetProjectId();
    j["ImgChannelId"] = std::to_string(bridge.GetCii());
    j["DeviceId"] = Telemetry().qdzGetDeviceID();
    j["Oaid"] = _oaid;
    j["Gaid"] = _gaid;
    j["AdsJson"] = bridge.GetChannelMsg_Android();
    // Prints compact JSON in insertion order. Invalid UTF-8 in a value is replaced instead of
    // making dump throw.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void SDK::OnKickOff(int code, const std::string& msg) {
    Debug::Log("Adapter OnCpKickOffCallBack " + Name(static_cast<EPcsdkErrorCode>(code)) + " " +
               msg);
    if (code != 0) return;
    std::function<bool()> prompt;
    {
        // The prompt is copied under the lock and run outside it, so it may take time or register
        // another prompt.
        vorn::MutexLock lock(g_promptMutex);
        prompt = g_prompt;
    }
    if (!prompt || !prompt())
        Debug::LogWarning("SDK: the ReturnToLogin prompt of the package \"default\" was not shown");
    // The bridge is answered even when no prompt was shown.
    Bridge().CpKickOffCallBackWithResult(msg);
}

void SDK::OnApplicationQuit() {
    Debug::Log("SDK Launcher OnApplicationQuit");
    // Quitting closes the telemetry session just as Logout does, but leaves the platform login
    // alone.
    Telemetry().qdzOnLogout();
}

}  // namespace vorn::platform
