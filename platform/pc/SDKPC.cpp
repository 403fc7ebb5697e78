/*
 * Connects the SDK operations to the native PC library behind ReVaro. Create reads the project
 * settings and registers the life cycle before an object is handed out. Most operations run the
 * SDKBase part first and then call the library, passing a static handler where an answer is
 * expected. The handler copies the answer's text and moves to the main thread through OnMain,
 * where it calls the matching callback slot. Login and account switching also refresh the shared
 * user record, and payments are answered through PendingPayments.
 */
#include "platform/pc/SDKPC.h"

#include <unistd.h>

#include <charconv>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/pc/User32.h"
#include "platform/sdk/PendingPayments.h"
#include "platform/sdk/UDebug.h"
#include "platform/sdk/VornUProject.h"

namespace vorn::platform {

using engine::Debug;
using engine::pc::ReVaro;
using CB = VornUSDKCallback;

namespace {

// Copies the native text and turns null into an empty string, so no caller keeps a pointer that
// belongs to the library.
std::string Str(const char* s) {
    return s ? std::string(s) : std::string();
}
std::string Name(int code) {
    return EPcsdkErrorCodeName(static_cast<EPcsdkErrorCode>(code));
}

// Native callbacks may come on the library's own thread; slots and the engine are
// main-thread only.
void OnMain(std::function<void()> work) {
    // With no current engine there is no queue to post to, so the work runs at once on the calling
    // thread.
    if (auto* e = engine::Engine::Current())
        e->Post(std::move(work));
    else
        work();
}

void LogLine(const char* prefix, int code, const std::string& text) {
    UDebug::Log(std::string(prefix) + Name(code) + "=================msg:" + text);
}

// Reads a login or switch success into the kept record, all fields or none.
bool ReadUser(const std::string& text) {
    auto j = ParseResultObject(text);
    if (!j) return false;
    // The member names must match the library's JSON exactly, including the spelling of
    // isFristLogin.
    auto token = MemberText(*j, "accessToken"), name = MemberText(*j, "userName"),
         id = MemberText(*j, "userId"), first = MemberText(*j, "isFristLogin");
    // All four are checked before the record is touched, so a bad answer leaves the previous user
    // in place. The record is then overwritten through the shared pointer, which must not be null,
    // and everyone holding it sees the new values. Only the exact text "true" marks a first login.
    if (!token || !name || !id || !first) return false;
    *SDKBase::userInfo = UserInfo{*token, *name, *id, *first == "true"};
    return true;
}

// Has three outcomes: a non-zero code is passed on without a user, a zero code with readable text
// delivers the updated record, and a zero code with unreadable text becomes a failure.
void LoginResult(int code, const std::string& text, bool isSwitch) {
    auto c = static_cast<EPcsdkErrorCode>(code);
    if (code != 0) {
        CB::Invoke(CB::OnLoginStateCallBack, c, nullptr, text, isSwitch);
        return;
    }
    if (!ReadUser(text)) {
        Debug::LogError(std::string("SDKPC ") + (isSwitch ? "switch" : "login") +
                        " result is not a JSON object of texts");
        // The native code was 0 here, so Failed replaces it; otherwise the callback would see a
        // success with a null user. The raw text is still passed on.
        CB::Invoke(CB::OnLoginStateCallBack, EPcsdkErrorCode::Failed, nullptr, text, isSwitch);
        return;
    }
    CB::Invoke(CB::OnLoginStateCallBack, c, SDKBase::userInfo, text, isSwitch);
}

}  // namespace

// The log flag has to be read before RegisterLifeCycle, which picks the log folder by it. The
// result is null when registration fails because the channel setting is unreadable.
std::unique_ptr<SDKPC> SDKPC::Create() {
    std::unique_ptr<SDKPC> sdk(new SDKPC());
    sdk->SetEnableLog = VornUProject::Flag("isDebug");
    if (sdk->SetEnableLog) ReVaro().SetEnableLog_PcSdk();
    if (!sdk->RegisterLifeCycle()) return nullptr;
    sdk->isPublishPackage = VornUProject::Flag("isPublishPackage");
    if (sdk->isPublishPackage) ReVaro().SetPublishPackage_PcSdk();
    return sdk;
}

bool SDKPC::ReadChannelType() {
    auto text = VornUProject::Member("platform").value_or("");
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be consumed: "12" gives 12, while "12a" stops at the letter and is
    // refused. A missing setting arrives as an empty text and is refused too. ChannelType changes
    // only on success.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        Debug::LogError("SDKPC: the project setting \"platform\" is not an integer: " + text);
        return false;
    }
    ChannelType = value;
    return true;
}

bool SDKPC::RegisterLifeCycle() {
    std::string streaming = engine::Application::streamingAssetsPath();
    std::string savePath;
    if (SetEnableLog) {
        auto cut = streaming.rfind('/');
        // Finds the second-last slash to go up two levels. For "/a/b/c" the cuts are 4 and 2,
        // which keeps "/a" and gives "/a/GameLog". The search starts at cut - 1 so that it does
        // not find the same slash again.
        auto cut2 = cut == std::string::npos ? cut : streaming.rfind('/', cut == 0 ? 0 : cut - 1);
        if (cut == std::string::npos || cut2 == std::string::npos || cut == 0) {
            Debug::LogError("无法获取上两层路径");
            UDebug::InitLogTxt();
            return true;
        }
        savePath = streaming.substr(0, cut2) + "/GameLog";
        if (!ReadChannelType()) return false;
    } else {
        savePath = engine::Application::persistentDataPath() + "/GameLog";
        if (!ReadChannelType()) return false;
        Debug::Log(savePath);
    }
    std::string sdkInfo = VornUProject::Member("ProjectJson").value_or("");
    std::string resPath = streaming + "/respath";
    // KickOffHandler is handed over here, so kick-off events can arrive from this call on, before
    // Init or Login. The text pointers refer to local strings and end with this method.
    ReVaro().RegisterLifeCycle_PcSdk(GetEngineWindowHandle(), ChannelType, sdkInfo.c_str(),
                                     &KickOffHandler, savePath.c_str(), resPath.c_str());
    if (SetEnableLog) Debug::Log("上两层路径为：" + savePath);
    UDebug::InitLogTxt();
    return true;
}

// Outside the Windows editor the window is found by its title, which must equal the product name.
engine::pc::WindowHandle SDKPC::GetEngineWindowHandle() {
    using engine::pc::User32;
    if (engine::Application::platform() != engine::PlatformKind::EditorOnWindows) {
        std::string product = engine::Application::productName();
        return User32::FindWindow(nullptr, product.c_str());
    }
    auto window = User32::GetForegroundWindow();
    unsigned long pid = 0;
    User32::GetWindowThreadProcessId(window, &pid);
    // The foreground window may belong to another program, so it counts only when its process id
    // is our own; otherwise the handle is 0.
    return pid == static_cast<unsigned long>(::getpid()) ? window : 0;
}

void SDKPC::SetDebug() {
    ReVaro().SetEnableLog_PcSdk();
}

void SDKPC::Init(SdkCallBack callBack) {
    SDKBase::Init(std::move(callBack));
    // Called after the base part because the answers may come on another thread as soon as the
    // library has the handlers.
    ReVaro().Init_PcSdk(&ProtocolAgreeHandler, &InitHandler);
}

void SDKPC::Login() {
    SDKBase::Login();
    ReVaro().Login_PcSdk(&LoginHandler);
}

void SDKPC::pay(const OrderInfo& orderInfo, const GameRoleInfo& roleInfo,
                PayStateCallBack callBack) {
    SDKBase::pay(orderInfo, roleInfo, std::move(callBack));
    // The native side names the member customMsg; only the member is renamed, never a value.
    std::string payText = ToJson(orderInfo, "customMsg");
    std::string roleText = ToJson(roleInfo);
    // The library takes the role first and the order second, the reverse of this method's
    // parameters. Both are plain text pointers, so swapping them would still compile.
    ReVaro().Pay_PcSdk(roleText.c_str(), payText.c_str(), &PayHandler);
}

void SDKPC::logout() {
    SDKBase::logout();
    ReVaro().Logout_PcSdk(&LogoutHandler);
}

void SDKPC::switchAccount() {
    SDKBase::switchAccount();
    ReVaro().SwitchAccount_PcSdk(&SwitchAccountHandler);
}

void SDKPC::ShowUserCenter() {
    SDKBase::ShowUserCenter();
    ReVaro().ShowUserCenter_PcSdk(&ShowUserCenterHandler);
}

void SDKPC::EnterGame(const GameRoleInfo& roleInfo) {
    SDKBase::EnterGame(roleInfo);
    // The temporary JSON string lives until the end of the full expression, so its pointer stays
    // valid throughout the native call.
    ReVaro().EnterGame_PcSdk(ToJson(roleInfo).c_str());
}

void SDKPC::CreateRole(const GameRoleInfo& roleInfo) {
    SDKBase::CreateRole(roleInfo);
    ReVaro().CreateRole_PcSdk(ToJson(roleInfo).c_str());
}

void SDKPC::RoleLevelUp(const GameRoleInfo& roleInfo) {
    SDKBase::RoleLevelUp(roleInfo);
    ReVaro().RoleLevelUp_PcSdk(ToJson(roleInfo).c_str());
}

std::string SDKPC::GetDeviceNum() {
    return Str(ReVaro().GetDeviceNum_PcSdk());
}
std::string SDKPC::GetChannelName() {
    return Str(ReVaro().GetChannelName_PcSdk());
}
std::string SDKPC::GetUserName() {
    return Str(ReVaro().GetUserName_PcSdk());
}
std::string SDKPC::GetUserId() {
    return Str(ReVaro().GetUserId_PcSdk());
}
// Asks the library for its own id; this is not the ChannelType read from the project settings.
int SDKPC::GetChannelId() {
    return ReVaro().GetChannelId_PcSdk();
}
std::string SDKPC::GetProjectId() {
    return Str(ReVaro().GetProductId_PcSdk());
}
void SDKPC::CancelAccount_Mobile() {
    ReVaro().CancelAccount_PcSdk();
}

void SDKPC::CpKickOffCallBackWithResult(const std::string& result) {
    SDKBase::CpKickOffCallBackWithResult(result);
    ReVaro().CpKickOffCallBackWithResult_PcSdk(result.c_str());
}

void SDKPC::CustomService() {
    ReVaro().CustomService_PcSdk();
}
// Makes the same native query as GetChannelId.
int SDKPC::getCii() {
    return ReVaro().GetChannelId_PcSdk();
}
void SDKPC::SetWebBrowserFunc() {
    // Lets the library open its web pages through the game: OpenUrlHandler passes each address to
    // Application::OpenURL.
    ReVaro().SetWebBrowserFunc_PcSdk(&OpenUrlHandler);
}
void SDKPC::UnregisterLifeCycle() {
    ReVaro().UnregisterLifeCycle_PcSdk();
}
void SDKPC::RegisterUpdate(float dataTime) {
    ReVaro().RegisterUpdate_PcSdk(dataTime);
}

// --- native handlers ----------------------------------------------------------------------

void SDKPC::InitHandler(int code, const char* args) {
    // The text is copied before posting, since the native pointer may no longer be valid when the
    // work runs. The other handlers do the same.
    OnMain([code, text = Str(args)] {
        if (auto slot = CB::OnInitCallBack) {
            // The slot is cleared before its copy is called, so it fires once, and a new callback
            // installed from inside the call is not wiped.
            CB::OnInitCallBack = nullptr;
            slot(static_cast<EPcsdkErrorCode>(code), text);
        }
        LogLine("initCallBack========code:", code, text);
    });
}

void SDKPC::ProtocolAgreeHandler(int code, const char* args) {
    OnMain([code, text = Str(args)] {
        CB::Invoke(CB::OnProtocolAgreeCallBack, static_cast<EPcsdkErrorCode>(code), text);
        // Any code other than 0 ends the application, after the slot has been told.
        if (code != 0) engine::Application::Quit();
        UDebug::Log("PcsdkAgreeProtoCallbackInitCallBack========code:" + Name(0) +
                    "================");
    });
}

void SDKPC::LoginHandler(int code, const char* args) {
    OnMain([code, text = Str(args)] {
        LogLine("LoginCall========code:", code, text);
        LoginResult(code, text, false);
    });
}

void SDKPC::SwitchAccountHandler(int code, const char* args) {
    OnMain([code, text = Str(args)] {
        // Shares the login path; the flag tells the callback that the account was switched.
        LoginResult(code, text, true);
        LogLine("SwitchAccountCall========code:", code, text);
    });
}

void SDKPC::PayHandler(int code, const char* args) {
    OnMain([code, text = Str(args)] {
        LogLine("PayCall========code:", code, text);
        // The order object is newly made with default values, so the details of the result are
        // found only in the text.
        PendingPayments::Answer(static_cast<EPcsdkErrorCode>(code),
                                std::make_shared<VornUPaymentOrder>(), text);
    });
}

void SDKPC::LogoutHandler(int code, const char* args) {
    OnMain([code, text = Str(args)] {
        CB::Invoke(CB::OnLogoutCallBack, static_cast<EPcsdkErrorCode>(code), text);
        LogLine("LogoutCall========code:", code, text);
    });
}

void SDKPC::ShowUserCenterHandler(int code, const char* args) {
    OnMain([code, text = Str(args)] {
        CB::Invoke(CB::OnShowUserCenterCallBack, static_cast<EPcsdkErrorCode>(code), text);
        LogLine("ShowUserCenterCall========code:", code, text);
    });
}

void SDKPC::KickOffHandler(int code, const char* args) {
    OnMain([code, text = Str(args)] {
        // One native handler serves two events, told apart by the code. Each goes to its own slot
        // as Success, because the slot already says what happened; other codes are ignored.
        if (code == static_cast<int>(EPcsdkErrorCode::CancelAcccount)) {
            CB::Invoke(CB::OnAccountCancelCallBack, EPcsdkErrorCode::Success, text);
        } else if (code == static_cast<int>(EPcsdkErrorCode::AntiAddiction)) {
            CB::Invoke(CB::OnCpKickOffCallBack, EPcsdkErrorCode::Success, text);
        }
    });
}

void SDKPC::OpenUrlHandler(const char* url) {
    // A null address reaches OpenURL as an empty string.
    OnMain([u = Str(url)] { engine::Application::OpenURL(u); });
}

}  // namespace vorn::platform
