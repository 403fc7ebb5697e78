/*
 * Holds the process-wide platform library and the simulator that takes its place when none is set.
 * Each simulated SDK call is first recorded; those with a result callback then look up a scripted
 * answer and hand it to Deliver, which runs the callback at once, on a new thread or at the next
 * RegisterUpdate_PcSdk. mutex_ guards the script, the log and the queues, and is released before a
 * callback runs, so that a callback may call the simulator again.
 */
#include "engine/pc/ReVaro.h"

#include "engine/core/ThreadSafety.h"

namespace vorn::engine::pc {
namespace {
vorn::Mutex g_libraryMutex;
std::shared_ptr<ReVaroLibrary> g_library GUARDED_BY(g_libraryMutex);

// Building a std::string from null is undefined, so null becomes empty; the call log therefore
// shows null and an empty text alike.
std::string Str(const char* s) {
    return s ? std::string(s) : std::string();
}
}  // namespace

// Makes the simulator on first use. The lock covers the lookup only: the reference lasts as long
// as the library does, which SetReVaro may end by dropping its shared pointer.
ReVaroLibrary& ReVaro() {
    vorn::MutexLock lock(g_libraryMutex);
    if (!g_library) g_library = std::make_shared<ReVaroSimulator>();
    return *g_library;
}

void SetReVaro(std::shared_ptr<ReVaroLibrary> library) {
    // Declared before the lock so that it is destroyed after the unlock. The old library's
    // destructor may wait for callbacks, and one that calls ReVaro() needs this mutex. Setting
    // null makes the next ReVaro() create a new simulator.
    std::shared_ptr<ReVaroLibrary> old;
    vorn::MutexLock lock(g_libraryMutex);
    old = std::move(g_library);
    g_library = std::move(library);
}

ReVaroSimulator::ReVaroSimulator() {
    const std::string user =
        "{\"accessToken\":\"pc-access-token-51c2\",\"userId\":\"20001\",\"userName\":\"PcPlayer\","
        "\"isFristLogin\":\"false\"}";
    answers_ = {
        {"Init_PcSdk.agree", {0, "protocol agreed"}},
        {"Init_PcSdk", {0, "init success"}},
        {"Login_PcSdk", {0, user}},
        {"SwitchAccount_PcSdk", {0, user}},
        {"Logout_PcSdk", {0, "logout success"}},
        {"ShowUserCenter_PcSdk", {0, "user centre closed"}},
        {"Pay_PcSdk", {0, "{\"orderId\":\"PC-ORDER-1\"}"}},
    };
    texts_ = {
        {"GetChannelName_PcSdk", "pc-channel"}, {"GetProductId_PcSdk", "pc-product"},
        {"GetSdkVersion_PcSdk", "1.0.0-pc"},    {"GetUserName_PcSdk", "PcPlayer"},
        {"GetUserId_PcSdk", "20001"},           {"GetDeviceNum_PcSdk", "pc-device-0001"},
        {"GetPackage_PcSdk", "com.vorn.pc"},
    };
}

// Destroying a std::thread that was not joined ends the process, so the delivery threads are
// joined first. Answers still queued for an update are dropped.
ReVaroSimulator::~ReVaroSimulator() {
    WaitIdle();
}

// Applies to answers delivered from now on; those already queued still wait for
// RegisterUpdate_PcSdk.
void ReVaroSimulator::SetDelivery(Delivery delivery) {
    vorn::MutexLock lock(mutex_);
    delivery_ = delivery;
}

void ReVaroSimulator::SetAnswer(const std::string& function, Answer answer) {
    vorn::MutexLock lock(mutex_);
    answers_[function] = std::move(answer);
}

// Replacing a text can invalidate the C string that the matching getter returned earlier.
void ReVaroSimulator::SetText(const std::string& function, const std::string& value) {
    vorn::MutexLock lock(mutex_);
    texts_[function] = value;
}

void ReVaroSimulator::SetChannelId(int id) {
    vorn::MutexLock lock(mutex_);
    channelId_ = id;
}

// Takes mutex_ itself, so the SDK functions call it before they lock.
void ReVaroSimulator::Record(std::string function, std::vector<std::string> args) {
    vorn::MutexLock lock(mutex_);
    calls_.push_back({std::move(function), std::move(args)});
}

std::vector<ReVaroSimulator::Call> ReVaroSimulator::calls() const {
    vorn::MutexLock lock(mutex_);
    return calls_;
}

std::vector<ReVaroSimulator::Call> ReVaroSimulator::callsOf(const std::string& function) const {
    vorn::MutexLock lock(mutex_);
    std::vector<Call> out;
    for (auto& c : calls_)
        if (c.function == function) out.push_back(c);
    return out;
}

// Hands a batch of answers to their callbacks in order, in the way delivery_ says. Must be called
// without mutex_, which it takes itself.
void ReVaroSimulator::Deliver(std::vector<Pending> batch) {
    Delivery delivery;
    {
        vorn::MutexLock lock(mutex_);
        delivery = delivery_;
        // Mode and queue are handled under one lock, so a batch is queued under the mode that was
        // just read.
        if (delivery == Delivery::OnUpdate) {
            for (auto& p : batch) pending_.push_back(std::move(p));
            return;
        }
    }
    // The lambda owns the batch, since a native thread may run it after Deliver has returned. The
    // text passed to a callback lives only as long as the batch, so a callback that needs it later
    // must copy it.
    auto run = [batch = std::move(batch)] {
        for (auto& p : batch)
            if (p.callback) p.callback(p.answer.code, p.answer.text.c_str());
    };
    if (delivery == Delivery::Inline) {
        run();
        return;
    }
    vorn::MutexLock lock(mutex_);
    threads_.emplace_back(std::move(run));
}

// Copies the answer under the lock, so a later SetAnswer does not change one under way. A name
// without an entry gets no callback; the constructor fills one for each function that calls this.
void ReVaroSimulator::Answer_(const std::string& function, PcsdkCallback callback) {
    Answer answer;
    {
        vorn::MutexLock lock(mutex_);
        auto it = answers_.find(function);
        if (it == answers_.end()) return;
        answer = it->second;
    }
    Deliver({{callback, answer}});
}

// Follows the delivery mode like any other answer, and does nothing until RegisterLifeCycle_PcSdk
// has stored a callback.
void ReVaroSimulator::SendKickOff(int code, const std::string& text) {
    PcsdkCallback cb;
    {
        vorn::MutexLock lock(mutex_);
        cb = kickOff_;
    }
    if (cb) Deliver({{cb, {code, text}}});
}

void ReVaroSimulator::OpenBrowser(const std::string& url) {
    PcsdkWebBrowserFunc fn;
    {
        vorn::MutexLock lock(mutex_);
        fn = browser_;
    }
    // Runs on the caller's thread, whatever the delivery mode.
    if (fn) fn(url.c_str());
}

void ReVaroSimulator::WaitIdle() {
    std::vector<std::thread> threads;
    {
        vorn::MutexLock lock(mutex_);
        // The threads are taken out so that joining happens without mutex_; a callback that calls
        // the simulator needs it, and joining while holding it would deadlock.
        threads.swap(threads_);
    }
    for (auto& t : threads)
        if (t.joinable()) t.join();
}

void ReVaroSimulator::SetEnableLog_PcSdk() {
    Record("SetEnableLog_PcSdk");
}
void ReVaroSimulator::SetPublishPackage_PcSdk() {
    Record("SetPublishPackage_PcSdk");
}
void ReVaroSimulator::SetDebugEnv() {
    Record("SetDebugEnv");
}

bool ReVaroSimulator::RegisterLifeCycle_PcSdk(WindowHandle window, int channel, const char* sdkInfo,
                                              PcsdkCallback kickOff, const char* savePath,
                                              const char* resPath) {
    Record("RegisterLifeCycle_PcSdk", {std::to_string(window), std::to_string(channel),
                                       Str(sdkInfo), Str(savePath), Str(resPath)});
    vorn::MutexLock lock(mutex_);
    // Stored even when registerResult is false.
    kickOff_ = kickOff;
    return registerResult;
}

void ReVaroSimulator::Init_PcSdk(PcsdkCallback protocolAgree, PcsdkCallback init) {
    Record("Init_PcSdk");
    // Both answers go in one batch, so the agreement callback comes before the init result in each
    // mode, on a native thread too.
    std::vector<Pending> batch;
    {
        vorn::MutexLock lock(mutex_);
        if (auto it = answers_.find("Init_PcSdk.agree"); it != answers_.end())
            batch.push_back({protocolAgree, it->second});
        if (auto it = answers_.find("Init_PcSdk"); it != answers_.end())
            batch.push_back({init, it->second});
    }
    Deliver(std::move(batch));
}

void ReVaroSimulator::Login_PcSdk(PcsdkCallback cb) {
    Record("Login_PcSdk");
    Answer_("Login_PcSdk", cb);
}
void ReVaroSimulator::Logout_PcSdk(PcsdkCallback cb) {
    Record("Logout_PcSdk");
    Answer_("Logout_PcSdk", cb);
}
void ReVaroSimulator::SwitchAccount_PcSdk(PcsdkCallback cb) {
    Record("SwitchAccount_PcSdk");
    Answer_("SwitchAccount_PcSdk", cb);
}
void ReVaroSimulator::ShowUserCenter_PcSdk(PcsdkCallback cb) {
    Record("ShowUserCenter_PcSdk");
    Answer_("ShowUserCenter_PcSdk", cb);
}
void ReVaroSimulator::Pay_PcSdk(const char* role, const char* pay, PcsdkCallback cb) {
    // The role and pay texts are only logged; the answer does not depend on them.
    Record("Pay_PcSdk", {Str(role), Str(pay)});
    Answer_("Pay_PcSdk", cb);
}
void ReVaroSimulator::EnterGame_PcSdk(const char* role) {
    Record("EnterGame_PcSdk", {Str(role)});
}
void ReVaroSimulator::CreateRole_PcSdk(const char* role) {
    Record("CreateRole_PcSdk", {Str(role)});
}
void ReVaroSimulator::RoleLevelUp_PcSdk(const char* role) {
    Record("RoleLevelUp_PcSdk", {Str(role)});
}

void ReVaroSimulator::SetWebBrowserFunc_PcSdk(PcsdkWebBrowserFunc func) {
    Record("SetWebBrowserFunc_PcSdk");
    vorn::MutexLock lock(mutex_);
    browser_ = func;
}

// Drains the queue on the calling thread, even if the mode has changed since. The interval is only
// logged, with six decimals: 0.5 is recorded as "0.500000".
void ReVaroSimulator::RegisterUpdate_PcSdk(float interval) {
    Record("RegisterUpdate_PcSdk", {std::to_string(interval)});
    std::vector<Pending> batch;
    {
        vorn::MutexLock lock(mutex_);
        // Swapping the queue out leaves answers that these callbacks trigger for the next update,
        // and keeps the loop off a vector that is being added to.
        batch.swap(pending_);
    }
    for (auto& p : batch)
        if (p.callback) p.callback(p.answer.code, p.answer.text.c_str());
}

void ReVaroSimulator::UnregisterLifeCycle_PcSdk() {
    Record("UnregisterLifeCycle_PcSdk");
}
void ReVaroSimulator::CustomService_PcSdk() {
    Record("CustomService_PcSdk");
}
void ReVaroSimulator::CancelAccount_PcSdk() {
    Record("CancelAccount_PcSdk");
}
void ReVaroSimulator::CpKickOffCallBackWithResult_PcSdk(const char* result) {
    Record("CpKickOffCallBackWithResult_PcSdk", {Str(result)});
}

int ReVaroSimulator::GetChannelId_PcSdk() {
    Record("GetChannelId_PcSdk");
    vorn::MutexLock lock(mutex_);
    return channelId_;
}

// The pointer stays good while other names are added, because map entries do not move. An unknown
// name gets an empty string, not null.
const char* ReVaroSimulator::Text(const std::string& function) {
    Record(function);
    vorn::MutexLock lock(mutex_);
    return texts_[function].c_str();
}

const char* ReVaroSimulator::GetChannelName_PcSdk() {
    return Text("GetChannelName_PcSdk");
}
const char* ReVaroSimulator::GetProductId_PcSdk() {
    return Text("GetProductId_PcSdk");
}
const char* ReVaroSimulator::GetSdkVersion_PcSdk() {
    return Text("GetSdkVersion_PcSdk");
}
const char* ReVaroSimulator::GetUserName_PcSdk() {
    return Text("GetUserName_PcSdk");
}
const char* ReVaroSimulator::GetUserId_PcSdk() {
    return Text("GetUserId_PcSdk");
}
const char* ReVaroSimulator::GetDeviceNum_PcSdk() {
    return Text("GetDeviceNum_PcSdk");
}
const char* ReVaroSimulator::GetPackage_PcSdk() {
    return Text("GetPackage_PcSdk");
}

}  // namespace vorn::engine::pc
