/*
 * Registers the telemetry singleton and keeps the state a test can steer or read: the init
 * outcome, the two callbacks and the public attributes, all under one mutex. An init call copies
 * the configured outcome and posts the callback to a Java thread. Attribute calls rewrite a JSON
 * text in place, and RequestDynamicProperties goes the other way, asking the client's callback on
 * a Java thread while the test waits.
 */
#include "engine/java/sim/SimulatedTelemetry.h"

#include <future>
#include <nlohmann/json.hpp>

#include "engine/core/ThreadSafety.h"
#include "engine/java/JavaVM.h"

namespace vorn::engine::java {
namespace {
using T = JavaType;
// Ends each name in the delete list, leading comma included.
constexpr const char* kSeparator = ",vornqdzsdk";
}  // namespace

std::shared_ptr<SimulatedTelemetry> SimulatedTelemetry::Install() {
    auto sim = std::shared_ptr<SimulatedTelemetry>(new SimulatedTelemetry());
    sim->Register();
    return sim;
}

void SimulatedTelemetry::Register() {
    auto cls = JavaClass::Create(kClass);
    // Created once, so every getInstance call returns the same object.
    instance_ = std::make_shared<JavaObject>(cls);
    Define(
        *cls, "getInstance", T::Object, {},
        [this](const JavaArgs&) { return JavaValue(instance_); }, true);
    const auto S = T::String;
    auto plain = [&](const char* name, std::vector<JavaType> params) {
        // No body is given: these calls matter for what the shared call log records of them.
        Define(*cls, name, T::Void, std::move(params), nullptr, false);
    };
    plain("setSdkType", {S});
    plain("setInitValue", {S, S, S, S, S, S});
    plain("setChannelInfo", {S, S, S});
    plain("setDebug", {});
    plain("closeQDZ", {});
    plain("uploadTrackLogValue", {S, S});
    plain("uploadUserLogValue", {S, S, S});
    plain("setOaid", {S});
    plain("setGaid", {S});
    plain("setAdsJson", {S});
    plain("onLogin", {S, S});
    plain("onLogout", {});
    Define(
        *cls, "getDeviceId", S, {}, [](const JavaArgs&) { return JavaValue("sim-qdz-device-01"); },
        false);

    Define(
        *cls, "init", T::Void, {T::Object, T::Object},
        [this](const JavaArgs& a) {
            auto callback = a[1].type() == JavaType::Proxy ? a[1].AsProxy() : nullptr;
            InitOutcome outcome;
            std::string message;
            int delay;
            {
                // Outcome, message and delay are copied now, so a later SetInitOutcome does not
                // change the answer to an init already made.
                vorn::MutexLock lock(mutex_);
                initCallback_ = callback;
                outcome = outcome_;
                message = failMessage_;
                delay = delayMs_;
            }
            // Without a proxy there is nobody to answer, and Silent imitates a library that does
            // not reply.
            if (!callback || outcome == InitOutcome::Silent) return JavaValue{};
            JavaVM::Threads().Post(
                [callback, outcome, message] {
                    if (outcome == InitOutcome::Success)
                        callback->Invoke("qdzSuccess", {});
                    else
                        callback->Invoke("qdzFail", {JavaValue(message)});
                },
                delay);
            return JavaValue{};
        },
        false);

    Define(
        *cls, "dynamicPublicAttributeValue", T::Void, {T::Object},
        [this](const JavaArgs& a) {
            vorn::MutexLock lock(mutex_);
            // Anything but a proxy unregisters the callback.
            dynamic_ = a[0].type() == JavaType::Proxy ? a[0].AsProxy() : nullptr;
            return JavaValue{};
        },
        false);

    Define(
        *cls, "setPublicAttributeValue", T::Void, {S},
        [this](const JavaArgs& a) {
            auto add = nlohmann::ordered_json::parse(a[0].AsString(), nullptr, false);
            // Checked before the lock and before any change, so rejected input leaves the
            // attributes as they were.
            if (!add.is_object())
                throw JavaException("org.json.JSONException",
                                    "Value " + a[0].AsString() + " cannot be an object");
            vorn::MutexLock lock(mutex_);
            // Parsed without the no-throw flag, which relies on attributes_ holding a valid
            // object; it starts as "{}" and is otherwise written from dump() or reset to "{}".
            auto all = nlohmann::ordered_json::parse(attributes_);
            // Merges rather than replaces: {"a":1} followed by {"a":2,"b":3} leaves {"a":2,"b":3}.
            for (auto& [k, v] : add.items()) all[k] = v;
            attributes_ = all.dump();
            return JavaValue{};
        },
        false);

    Define(
        *cls, "deletePublicAttributeValue", T::Void, {S},
        [this](const JavaArgs& a) {
            // "{a,vornqdzsdk,b,vornqdzsdk}": names each followed by the separator.
            std::string form = a[0].AsString();
            // Text without the surrounding braces is ignored and no exception is raised.
            if (form.size() < 2 || form.front() != '{' || form.back() != '}') return JavaValue{};
            std::string body = form.substr(1, form.size() - 2);
            vorn::MutexLock lock(mutex_);
            auto all = nlohmann::ordered_json::parse(attributes_);
            // For body "a,vornqdzsdk,c,vornqdzsdk" the separator is found at 1, so "a" is erased.
            // Start moves to 12, skips the comma to 13, "c" is erased, and start reaches 25, the
            // body's length, which ends the loop.
            size_t start = 0;
            while (start < body.size()) {
                size_t end = body.find(kSeparator, start);
                std::string name =
                    body.substr(start, end == std::string::npos ? std::string::npos : end - start);
                // Erasing by key does nothing when the name is absent.
                all.erase(name);
                // A last name without a separator is still erased, so "{a}" removes "a".
                if (end == std::string::npos) break;
                start = end + std::char_traits<char>::length(kSeparator);
                if (start < body.size() && body[start] == ',') ++start;
            }
            attributes_ = all.dump();
            return JavaValue{};
        },
        false);

    Define(
        *cls, "clearPublicAttribute", T::Void, {},
        [this](const JavaArgs&) {
            vorn::MutexLock lock(mutex_);
            attributes_ = "{}";
            return JavaValue{};
        },
        false);

    Define(
        *cls, "getPublicAttributeValue", S, {},
        [this](const JavaArgs&) {
            vorn::MutexLock lock(mutex_);
            return JavaValue(attributes_);
        },
        false);

    JavaVM::RegisterClass(cls);
}

// Affects init calls made from now on; failMessage is delivered only with Fail.
void SimulatedTelemetry::SetInitOutcome(InitOutcome outcome, std::string failMessage, int delayMs) {
    vorn::MutexLock lock(mutex_);
    outcome_ = outcome;
    failMessage_ = std::move(failMessage);
    delayMs_ = delayMs;
}

std::optional<std::string> SimulatedTelemetry::RequestDynamicProperties(double timeoutSeconds) {
    JavaProxyPtr proxy;
    {
        vorn::MutexLock lock(mutex_);
        // Copied so that the callback runs without mutex_ held and may call the telemetry methods
        // itself.
        proxy = dynamic_;
    }
    if (!proxy) return std::nullopt;
    // Shared with the task because the wait may time out and return first; a late callback then
    // still has a valid promise to fill.
    auto promise = std::make_shared<std::promise<std::optional<std::string>>>();
    auto future = promise->get_future();
    bool posted = JavaVM::Threads().Post([proxy, promise] {
        try {
            auto v = proxy->Invoke("getDynamicProperties", {});
            promise->set_value(v.isNull() ? std::nullopt
                                          : std::optional<std::string>(v.AsString()));
        } catch (...) {
            // Frees the waiting test at once with an empty result, then rethrows so the failure
            // also reaches the Java thread's own handling.
            promise->set_value(std::nullopt);
            throw;
        }
    });
    // A refused task would leave the promise unfilled, so there is no point in waiting.
    if (!posted) return std::nullopt;
    if (future.wait_for(std::chrono::duration<double>(timeoutSeconds)) != std::future_status::ready)
        return std::nullopt;
    return future.get();
}

std::string SimulatedTelemetry::publicAttributes() const {
    vorn::MutexLock lock(mutex_);
    return attributes_;
}

}  // namespace vorn::engine::java
