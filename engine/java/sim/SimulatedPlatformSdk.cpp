/*
 * Builds the simulated activity from a table of method signatures and plays the part of the SDK
 * behind it. A call from the client returns its table value at once, while its results are looked
 * up, scripted ones before defaults, and go to Send, which either parks them or posts them one by
 * one to a Java thread. The listener is looked up at the moment of delivery, so setlistener must
 * have run by then. Script, user, hold state and listener share one mutex, which is released
 * before the listener is invoked.
 */
#include "engine/java/sim/SimulatedPlatformSdk.h"

#include <exception>
#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/ThreadSafety.h"
#include "engine/java/JavaVM.h"

namespace vorn::engine::java {
namespace {

using T = JavaType;

// One row of the activity's table: the signature to register and the value the call returns
// directly. Results that travel through the listener are not here but in DefaultAnswers.
struct MethodSpec {
    const char* name;
    JavaType ret;
    std::vector<JavaType> params;
    JavaValue value;  // what a getter returns
};

// The activity's methods as the bridge calls them.
std::vector<MethodSpec> ActivityMethods() {
    const auto S = T::String;
    return {
        {"setlistener", T::Void, {T::Object}, {}},
        {"Init", T::Void, {}, {}},
        {"SetAgreeProtocol", T::Void, {}, {}},
        {"Login", T::Void, {}, {}},
        {"pay", T::Void, {S, S}, {}},
        {"logout", T::Void, {}, {}},
        {"switchAccount", T::Void, {}, {}},
        {"ShowUserCenter", T::Void, {}, {}},
        {"Exit", T::Void, {}, {}},
        {"EnterGame", T::Void, {S}, {}},
        {"CreateRole", T::Void, {S}, {}},
        {"RoleLevelUp", T::Void, {S}, {}},
        {"GetProtocolResult_Mobile", S, {}, JavaValue("1")},
        {"GetChannelName", S, {}, JavaValue("sim-channel")},
        {"GetChannelSdkVersionName_Mobile", S, {}, JavaValue("1.0.0-sim")},
        {"IsChannelHasExitDialog_Android", T::Bool, {}, JavaValue(false)},
        {"CallExtendApi_Android", T::Bool, {T::Int}, JavaValue(true)},
        {"GetGAID", T::Void, {}, {}},
        {"GetOAID_Android", T::Void, {}, {}},
        {"Share_Mobile", T::Void, {S}, {}},
        {"AddPicToAlbum_Mobile", T::Void, {S, S}, {}},
        {"OpenInnerBrowser_Mobile", T::Void, {S}, {}},
        {"OpenInnerBrowserNew_Mobile", T::Void, {S}, {}},
        {"ShowAdBanner", T::Void, {S}, {}},
        {"ShowAdInterstialBanner", T::Void, {S}, {}},
        {"ShowAdVideo_Mobile", T::Void, {S}, {}},
        {"HideAdBanner_Android", T::Void, {}, {}},
        {"GetGoogleSkuDetailsList", T::Void, {S}, {}},
        {"GetAppsflyerUID", S, {}, JavaValue("sim-appsflyer-uid")},
        {"ReportAccountInfo", T::Void, {S, S, S, S, S}, {}},
        {"GetAppSetId", T::Void, {}, {}},
        {"GetChannelId", T::Int, {}, JavaValue(int32_t{1})},
        {"GetProjectId", S, {}, JavaValue("sim-project")},
        {"CancelAccount_Mobile", T::Void, {}, {}},
        {"ShowScanViewWithExt_Mobile", T::Void, {S}, {}},
        {"GetAppsflyerOneLinkUrl_Android", T::Void, {S}, {}},
        {"GetAppsflyerOneLinkData_Android", S, {}, JavaValue("{}")},
        {"CpKickOffCallBackWithResult", T::Void, {S}, {}},
        {"OpenServiceView_Mobile", T::Void, {}, {}},
        {"GetChannelMsg_Android", S, {}, JavaValue("{\"media_source\":\"sim\"}")},
        {"SetProxyAppsFlyerConversionListener_Android", T::Void, {}, {}},
        {"getCii", T::Int, {}, JavaValue(int32_t{7})},
        {"GetCii", T::Int, {}, JavaValue(int32_t{7})},
        {"LogEvent_Mobile", T::Void, {S, S}, {}},
        {"LogPurchaseWithOrderId_Mobile", T::Void, {S, T::Double, S, S}, {}},
        {"SetDisableMarketEvent", T::Void, {S}, {}},
    };
}

// Parsing is told not to throw, so malformed text, a non-object or an absent name all give an
// empty string. A value that is not a string comes back as JSON text: {"shareType":2} yields "2".
std::string Member(const std::string& json, const char* name) {
    auto j = nlohmann::json::parse(json, nullptr, false);
    if (!j.is_object() || !j.contains(name)) return {};
    auto& v = j[name];
    return v.is_string() ? v.get<std::string>() : v.dump();
}

// Every value is written as a JSON string, and the ordered type keeps the members in the order
// given, so the text is predictable for tests that compare it.
std::string JsonOf(std::initializer_list<std::pair<const char*, std::string>> members) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (auto& [k, v] : members) j[k] = v;
    return j.dump();
}

}  // namespace

std::shared_ptr<SimulatedPlatformSdk> SimulatedPlatformSdk::Install() {
    // The constructor is private, so make_shared cannot be used. The object must be owned by a
    // shared_ptr because Send calls shared_from_this.
    auto sim = std::shared_ptr<SimulatedPlatformSdk>(new SimulatedPlatformSdk());
    sim->Register();
    return sim;
}

void SimulatedPlatformSdk::Register() {
    auto cls = JavaClass::Create(kActivityClass);
    for (auto& m : ActivityMethods()) {
        // Copied out of the row because the lambda below outlives the temporary table.
        std::string name = m.name;
        JavaValue value = m.value;
        Define(
            *cls, name, m.ret, m.params,
            [this, name, value](const JavaArgs& args) {
                if (name == "setlistener") {
                    // An argument that is not a proxy clears the listener; answers due after that
                    // are logged and dropped.
                    auto proxy = args[0].type() == JavaType::Proxy ? args[0].AsProxy() : nullptr;
                    vorn::MutexLock lock(mutex_);
                    listener_ = proxy;
                } else {
                    // Answers are posted or held, not delivered on this stack, so the caller gets
                    // its return value without waiting for the listener.
                    Answer_(name, args);
                }
                return value;
            },
            false);
    }
    activity_ = std::make_shared<JavaObject>(cls);
    JavaVM::RegisterClass(cls);
    // Client code finds the activity through this static field of the player class.
    JavaVM::FindClass(JavaVM::kPlayerClass)->SetStatic(JavaVM::kCurrentActivity, activity_);
}

// The first-login flag is sent as the text "true" or "false", not as a JSON boolean.
std::string SimulatedPlatformSdk::UserJson() const {
    return JsonOf({{"token", user_.token},
                   {"uid", user_.uid},
                   {"userName", user_.userName},
                   {"isFristLogin", user_.isFristLogin ? "true" : "false"}});
}

std::vector<SimulatedPlatformSdk::Answer> SimulatedPlatformSdk::DefaultAnswers(
    const std::string& m, const JavaArgs& args) {
    // The kind sent back often differs from the method's name, as with "switchAccount" and
    // "Switch". Scripts must use the kind the client expects, since Send passes it on unchanged.
    if (m == "Init") return {{"Init", 0, "init success"}};
    if (m == "SetAgreeProtocol") return {{"AgreeProtocol", 0, "agreed"}};
    if (m == "Login") return {{"Login", 0, UserJson()}};
    if (m == "switchAccount") return {{"Switch", 0, UserJson()}};
    if (m == "pay") {
        // Incremented before use, so the first order is SIM-ORDER-1. The counter is guarded by
        // mutex_, which the caller holds.
        std::string id = "SIM-ORDER-" + std::to_string(++orderSeq_);
        // The answer names the game's order, as the platform's own results do.
        return {{"Pay", 0,
                 JsonOf({{"orderId", id}, {"cpOrder", Member(args[0].AsString(), "cpOrder")}})}};
    }
    if (m == "logout") return {{"Logout", 0, "logout success"}};
    if (m == "ShowUserCenter") return {{"ShowUserCenter", 0, "user centre closed"}};
    if (m == "Exit") return {{"Exit", 0, JsonOf({{"msg", "exit confirmed"}})}};
    if (m == "GetGAID") return {{"GetGaid", 0, "sim-gaid-0001"}};
    if (m == "GetOAID_Android") return {{"GetOAID", 0, JsonOf({{"oaid", "sim-oaid-0001"}})}};
    if (m == "Share_Mobile")
        return {{"Share", 0, JsonOf({{"shareType", Member(args[0].AsString(), "shareType")}})}};
    if (m == "OpenInnerBrowser_Mobile")
        return {{"OpenInnerBrowser", 0, JsonOf({{"msg", "browser closed"}})}};
    if (m == "OpenInnerBrowserNew_Mobile") return {{"OpenInnerBrowserNew", 0, "browser closed"}};
    if (m == "ShowAdBanner") return {{"ShowAdBanner", 0, "banner shown"}};
    if (m == "ShowAdInterstialBanner") return {{"ShowAdInterstialBanner", 0, "interstitial shown"}};
    if (m == "ShowAdVideo_Mobile") return {{"ShowAdVideo", 0, "video rewarded"}};
    if (m == "GetGoogleSkuDetailsList") return {{"GetGoogleSkuDetails", 0, "[]"}};
    if (m == "GetAppSetId") return {{"GetAppSetId", 0, "sim-app-set-id"}};
    if (m == "GetAppsflyerOneLinkUrl_Android")
        return {{"GetAppsflyerOneLinkUrl", 0, JsonOf({{"url", "https://link.invalid/sim"}})}};
    if (m == "SetProxyAppsFlyerConversionListener_Android")
        return {{"setProxyAppsFlyerConversionListener", -1, "{\"af_status\":\"Organic\"}"}};
    if (m == "CancelAccount_Mobile") return {{"AccountCancel", 0, "account closing"}};
    // Getters and plain notifications such as EnterGame end here, and Answer_ then sends nothing.
    return {};
}

void SimulatedPlatformSdk::Answer_(const std::string& method, const JavaArgs& args) {
    std::vector<Answer> answers;
    {
        vorn::MutexLock lock(mutex_);
        // An entry with an empty list still counts as scripted and silences the method; it does
        // not fall back to the default.
        auto it = scripted_.find(method);
        answers = it != scripted_.end() ? it->second : DefaultAnswers(method, args);
    }
    // Send locks mutex_ itself, so it must stay outside the block above.
    if (!answers.empty()) Send(std::move(answers));
}

void SimulatedPlatformSdk::SetAnswers(const std::string& method, std::vector<Answer> answers) {
    vorn::MutexLock lock(mutex_);
    scripted_[method] = std::move(answers);
}

// Erasing the entry is what brings the default back; storing an empty list would mute the method
// instead.
void SimulatedPlatformSdk::ResetAnswers(const std::string& method) {
    vorn::MutexLock lock(mutex_);
    scripted_.erase(method);
}

void SimulatedPlatformSdk::SetUser(User user) {
    vorn::MutexLock lock(mutex_);
    user_ = std::move(user);
}

SimulatedPlatformSdk::User SimulatedPlatformSdk::user() const {
    vorn::MutexLock lock(mutex_);
    return user_;
}

// Hands out a copy of the pointer, so SendChain can invoke the listener without holding mutex_ and
// the listener may call back into the simulator.
JavaProxyPtr SimulatedPlatformSdk::listener() const {
    vorn::MutexLock lock(mutex_);
    return listener_;
}

namespace {

// Sends answers[i..] one after the other, each after its delay, on Java threads.
void SendChain(std::shared_ptr<SimulatedPlatformSdk> sim,
               std::shared_ptr<std::vector<SimulatedPlatformSdk::Answer>> answers, size_t i) {
    // Ends the chain, and also makes an empty batch harmless.
    if (i >= answers->size()) return;
    int delay = (*answers)[i].delayMs;
    // The task shares ownership of the simulator and the batch, so both live until the last answer
    // has gone out. The next answer is posted from inside this one, which keeps the order even
    // when a later answer has a shorter delay.
    JavaVM::Threads().Post(
        [sim, answers, i] {
            auto& a = (*answers)[i];
            std::exception_ptr failure;
            try {
                // Read at delivery, so a listener replaced while an answer was waiting receives
                // that answer in place of the old one.
                if (auto listener = sim->listener()) {
                    listener->Invoke(
                        SimulatedPlatformSdk::kListenerMethod,
                        {JavaValue(a.funtype), JavaValue(int32_t{a.code}), JavaValue(a.msg)});
                } else {
                    Debug::LogWarning("simulated platform SDK: no listener for " + a.funtype);
                }
            } catch (...) {
                // Kept until the next answer has been posted, then rethrown so that the Java
                // thread still reports it as uncaught.
                failure = std::current_exception();
            }
            // A listener that throws does not stop the rest of the batch.
            SendChain(sim, answers, i + 1);
            if (failure) std::rethrow_exception(failure);
        },
        delay);
}

}  // namespace

void SimulatedPlatformSdk::Send(std::vector<Answer> answers) {
    {
        vorn::MutexLock lock(mutex_);
        if (hold_) {
            // A batch is held as separate answers, so each gets its own index for ReleaseHeld.
            for (auto& a : answers) held_.push_back(std::move(a));
            return;
        }
    }
    auto self = std::static_pointer_cast<SimulatedPlatformSdk>(shared_from_this());
    SendChain(self, std::make_shared<std::vector<Answer>>(std::move(answers)), 0);
}

// Switching the hold off lets new answers through but leaves those already held in place until
// ReleaseHeld is called.
void SimulatedPlatformSdk::SetHold(bool hold) {
    vorn::MutexLock lock(mutex_);
    hold_ = hold;
}

size_t SimulatedPlatformSdk::heldCount() const {
    vorn::MutexLock lock(mutex_);
    return held_.size();
}

void SimulatedPlatformSdk::ReleaseHeld(std::vector<size_t> order) {
    std::vector<Answer> held;
    {
        vorn::MutexLock lock(mutex_);
        held.swap(held_);
        // Cleared before Send below, which would otherwise put the same answers straight back into
        // held_.
        hold_ = false;
    }
    std::vector<Answer> out;
    if (order.empty()) {
        out = std::move(held);
    } else {
        // With Login, Logout and Pay held, {1, 2, 0} sends Logout, Pay, Login. Indices out of
        // range are skipped, a repeated index sends its answer again, and answers left out of the
        // list are discarded because held_ was already emptied.
        for (size_t i : order)
            if (i < held.size()) out.push_back(held[i]);
    }
    Send(std::move(out));
}

}  // namespace vorn::engine::java
