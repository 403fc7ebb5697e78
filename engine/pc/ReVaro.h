#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/ThreadSafety.h"

namespace vorn::engine::pc {

using WindowHandle = std::intptr_t;
// Result callback of the native platform SDK: a code and a text (JSON or a plain message).
using PcsdkCallback = void (*)(int code, const char* args);
using PcsdkWebBrowserFunc = void (*)(const char* url);

// The functions of the Windows build's native platform-SDK library "ReVaro", as the client
// calls them: texts in are C strings, texts out are C strings owned by the library.
class ReVaroLibrary {
public:
    virtual ~ReVaroLibrary() = default;
    virtual void SetEnableLog_PcSdk() = 0;
    virtual void SetPublishPackage_PcSdk() = 0;
    virtual void SetDebugEnv() = 0;
    virtual bool RegisterLifeCycle_PcSdk(WindowHandle window, int channel, const char* sdkInfo,
                                         PcsdkCallback kickOff, const char* savePath,
                                         const char* resPath) = 0;
    virtual void Init_PcSdk(PcsdkCallback protocolAgree, PcsdkCallback init) = 0;
    virtual void Login_PcSdk(PcsdkCallback callback) = 0;
    virtual void Logout_PcSdk(PcsdkCallback callback) = 0;
    virtual void SwitchAccount_PcSdk(PcsdkCallback callback) = 0;
    virtual void ShowUserCenter_PcSdk(PcsdkCallback callback) = 0;
    virtual void Pay_PcSdk(const char* role, const char* pay, PcsdkCallback callback) = 0;
    virtual void EnterGame_PcSdk(const char* role) = 0;
    virtual void CreateRole_PcSdk(const char* role) = 0;
    virtual void RoleLevelUp_PcSdk(const char* role) = 0;
    virtual void SetWebBrowserFunc_PcSdk(PcsdkWebBrowserFunc func) = 0;
    virtual void RegisterUpdate_PcSdk(float interval) = 0;
    virtual void UnregisterLifeCycle_PcSdk() = 0;
    virtual void CustomService_PcSdk() = 0;
    virtual void CancelAccount_PcSdk() = 0;
    virtual void CpKickOffCallBackWithResult_PcSdk(const char* result) = 0;
    virtual int GetChannelId_PcSdk() = 0;
    virtual const char* GetChannelName_PcSdk() = 0;
    virtual const char* GetProductId_PcSdk() = 0;
    virtual const char* GetSdkVersion_PcSdk() = 0;
    virtual const char* GetUserName_PcSdk() = 0;
    virtual const char* GetUserId_PcSdk() = 0;
    virtual const char* GetDeviceNum_PcSdk() = 0;
    virtual const char* GetPackage_PcSdk() = 0;
};

// The library in use: a ReVaroSimulator unless one is set.
ReVaroLibrary& ReVaro();
void SetReVaro(std::shared_ptr<ReVaroLibrary> library);

// Stands in for the native library: records every call and answers the result callbacks
// with scripted codes and texts, inline, from a native thread of its own (one per call, so
// answers of different calls may race), or during the next RegisterUpdate_PcSdk call (as the
// real one delivers on the main thread). Any thread.
class ReVaroSimulator final : public ReVaroLibrary {
public:
    enum class Delivery { Inline, NativeThread, OnUpdate };
    struct Call {
        std::string function;
        std::vector<std::string> args;
    };
    struct Answer {
        int code = 0;
        std::string text;
    };

    ReVaroSimulator();
    ~ReVaroSimulator() override;

    void SetDelivery(Delivery delivery);
    // The answer of a function with a result callback ("Login_PcSdk", "Init_PcSdk" for the init
    // result, "Init_PcSdk.agree" for the protocol-agree result, ...).
    void SetAnswer(const std::string& function, Answer answer);
    void SetText(const std::string& function, const std::string& value);
    void SetChannelId(int id);
    bool registerResult = true;

    // Results the library sends on its own.
    void SendKickOff(int code, const std::string& text);
    void OpenBrowser(const std::string& url);
    // Joins the native threads that are delivering.
    void WaitIdle();

    std::vector<Call> calls() const;
    std::vector<Call> callsOf(const std::string& function) const;

    void SetEnableLog_PcSdk() override;
    void SetPublishPackage_PcSdk() override;
    void SetDebugEnv() override;
    bool RegisterLifeCycle_PcSdk(WindowHandle window, int channel, const char* sdkInfo,
                                 PcsdkCallback kickOff, const char* savePath,
                                 const char* resPath) override;
    void Init_PcSdk(PcsdkCallback protocolAgree, PcsdkCallback init) override;
    void Login_PcSdk(PcsdkCallback callback) override;
    void Logout_PcSdk(PcsdkCallback callback) override;
    void SwitchAccount_PcSdk(PcsdkCallback callback) override;
    void ShowUserCenter_PcSdk(PcsdkCallback callback) override;
    void Pay_PcSdk(const char* role, const char* pay, PcsdkCallback callback) override;
    void EnterGame_PcSdk(const char* role) override;
    void CreateRole_PcSdk(const char* role) override;
    void RoleLevelUp_PcSdk(const char* role) override;
    void SetWebBrowserFunc_PcSdk(PcsdkWebBrowserFunc func) override;
    void RegisterUpdate_PcSdk(float interval) override;
    void UnregisterLifeCycle_PcSdk() override;
    void CustomService_PcSdk() override;
    void CancelAccount_PcSdk() override;
    void CpKickOffCallBackWithResult_PcSdk(const char* result) override;
    int GetChannelId_PcSdk() override;
    const char* GetChannelName_PcSdk() override;
    const char* GetProductId_PcSdk() override;
    const char* GetSdkVersion_PcSdk() override;
    const char* GetUserName_PcSdk() override;
    const char* GetUserId_PcSdk() override;
    const char* GetDeviceNum_PcSdk() override;
    const char* GetPackage_PcSdk() override;

private:
    struct Pending {
        PcsdkCallback callback;
        Answer answer;
    };
    void Record(std::string function, std::vector<std::string> args = {});
    void Answer_(const std::string& function, PcsdkCallback callback);
    void Deliver(std::vector<Pending> batch);
    const char* Text(const std::string& function);

    mutable vorn::Mutex mutex_;
    Delivery delivery_ GUARDED_BY(mutex_) = Delivery::OnUpdate;
    std::vector<Call> calls_ GUARDED_BY(mutex_);
    std::map<std::string, Answer> answers_ GUARDED_BY(mutex_);
    std::map<std::string, std::string> texts_
        GUARDED_BY(mutex_);  // stable storage for returned C strings
    int channelId_ GUARDED_BY(mutex_) = 3;
    PcsdkCallback kickOff_ GUARDED_BY(mutex_) = nullptr;
    PcsdkWebBrowserFunc browser_ GUARDED_BY(mutex_) = nullptr;
    std::vector<Pending> pending_ GUARDED_BY(mutex_);
    std::vector<std::thread> threads_ GUARDED_BY(mutex_);
};

}  // namespace vorn::engine::pc
