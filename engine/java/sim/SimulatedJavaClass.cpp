/*
 * Gives simulated Java classes a call log and scripted outcomes. Define wraps each method so that
 * a call goes through Run, which logs it, throws if the method is refused, runs the body and picks
 * the result. The log and the scripts have separate locks, so tests can read or wait on one thread
 * while calls arrive on another. Scripts are keyed by method name alone, so classes sharing a
 * simulator share them too.
 */
#include "engine/java/sim/SimulatedJavaClass.h"

#include <chrono>

#include "engine/core/ThreadSafety.h"
#include "engine/java/JavaObject.h"
#include "engine/java/JavaThreads.h"

namespace vorn::engine::java {

void CallLog::Add(JavaCall call) {
    {
        vorn::MutexLock lock(mutex_);
        calls_.push_back(std::move(call));
    }
    // Notifying after the lock is released lets a woken waiter take it straight away.
    changed_.NotifyAll();
}

std::vector<JavaCall> CallLog::All() const {
    vorn::MutexLock lock(mutex_);
    return calls_;
}

std::vector<JavaCall> CallLog::Of(const std::string& method) const {
    vorn::MutexLock lock(mutex_);
    std::vector<JavaCall> out;
    for (auto& c : calls_)
        if (c.method == method) out.push_back(c);
    return out;
}

std::optional<JavaCall> CallLog::Last(const std::string& method) const {
    vorn::MutexLock lock(mutex_);
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
        if (it->method == method) return *it;
    return std::nullopt;
}

int CallLog::Count(const std::string& method) const {
    vorn::MutexLock lock(mutex_);
    int n = 0;
    for (auto& c : calls_) n += c.method == method;
    return n;
}

std::vector<std::string> CallLog::Methods() const {
    vorn::MutexLock lock(mutex_);
    std::vector<std::string> out;
    for (auto& c : calls_) out.push_back(c.method);
    return out;
}

// Counts the whole log, so calls made before the wait began also count towards n, and Clear starts
// the count again from zero.
bool CallLog::WaitFor(const std::string& method, int n, double timeoutSeconds) const {
    vorn::MutexLock lock(mutex_);
    return changed_.WaitFor(mutex_, std::chrono::duration<double>(timeoutSeconds), [&] {
        mutex_.AssertHeld();
        int count = 0;
        for (auto& c : calls_) count += c.method == method;
        return count >= n;
    });
}

void CallLog::Clear() {
    vorn::MutexLock lock(mutex_);
    calls_.clear();
}

// Stays in force for each later call until Accept removes it; a second refusal of the same method
// replaces the first.
void SimulatedJavaClass::Refuse(const std::string& method, const std::string& exceptionClass,
                                const std::string& message) {
    vorn::MutexLock lock(mutex_);
    refusals_[method] = {exceptionClass, message};
}

void SimulatedJavaClass::Accept(const std::string& method) {
    vorn::MutexLock lock(mutex_);
    refusals_.erase(method);
}

void SimulatedJavaClass::SetReturn(const std::string& method, JavaValue value) {
    vorn::MutexLock lock(mutex_);
    returns_[method] = std::move(value);
}

JavaValue SimulatedJavaClass::Run(const std::string& className, const std::string& method,
                                  const JavaArgs& args, const Body& body) {
    // Logged before the refusal check, so a call that throws still appears in the log.
    calls_.Add({className, method, args, JavaThreads::OnJavaThread()});
    std::optional<JavaValue> scripted;
    {
        vorn::MutexLock lock(mutex_);
        if (auto it = refusals_.find(method); it != refusals_.end())
            throw JavaException(it->second.first, it->second.second);
        if (auto it = returns_.find(method); it != returns_.end()) scripted = it->second;
    }
    // The body runs without the lock, so it may take its time or change the scripts. It runs even
    // when a return value is scripted, which replaces only the result and not the side effects.
    JavaValue result = body ? body(args) : JavaValue{};
    return scripted ? *scripted : result;
}

void SimulatedJavaClass::Define(JavaClass& cls, const std::string& method, JavaType ret,
                                std::vector<JavaType> params, Body body, bool isStatic) {
    // The class owns its methods and the methods own the simulator, until the VM's reset.
    auto self = shared_from_this();
    // The name is copied into the closure, which therefore holds no reference back to the class
    // that owns it.
    std::string className = cls.name();
    if (isStatic) {
        cls.StaticMethod(method, ret, std::move(params),
                         [self, className, method, body](const JavaArgs& a) {
                             return self->Run(className, method, a, body);
                         });
    } else {
        cls.Method(method, ret, std::move(params),
                   [self, className, method, body](JavaObject&, const JavaArgs& a) {
                       return self->Run(className, method, a, body);
                   });
    }
}

}  // namespace vorn::engine::java
