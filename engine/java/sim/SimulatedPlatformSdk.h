#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ThreadSafety.h"
#include "engine/java/JavaObject.h"
#include "engine/java/JavaProxy.h"
#include "engine/java/sim/SimulatedJavaClass.h"

namespace vorn::engine::java {

// The platform SDK's Java side: the current activity with the SDK's methods (account, payment,
// share, advertising, device identifiers, attribution, user centre, in-app browser), answering
// through the one listener registered with "setlistener", on a Java thread. Each method that
// has a result sends its default answer unless a test scripts other answers (kind, code,
// message, delay, several in order, or none); answers may be held and released in any order.
class SimulatedPlatformSdk final : public SimulatedJavaClass {
public:
    static constexpr const char* kActivityClass = "com.vorn.usdk.VornUSDKActivity";
    static constexpr const char* kListenerInterface = "com.vorn.usdk.IVornUSDKListener";
    static constexpr const char* kListenerMethod = "onCallBack";

    struct Answer {
        std::string funtype;  // the result kind's name (or anything, to test rejection)
        int code = 0;
        std::string msg;
        int delayMs = 0;  // real time after the previous answer of the same batch
    };

    struct User {
        std::string token = "sim-access-token-7f3a9c";
        std::string uid = "10001";
        std::string userName = "SimPlayer";
        bool isFristLogin = false;
    };

    // Registers the activity class and makes its one activity the player's current activity.
    static std::shared_ptr<SimulatedPlatformSdk> Install();

    // Replaces the method's answers (an empty list: it answers nothing).
    void SetAnswers(const std::string& method, std::vector<Answer> answers);
    // Back to the built-in answer.
    void ResetAnswers(const std::string& method);
    void SetUser(User user);
    User user() const;

    // Sends results through the listener from one Java thread, in order.
    void Send(std::vector<Answer> answers);
    void Send(Answer answer) { Send(std::vector<Answer>{std::move(answer)}); }

    // While held, answers wait here instead of being sent.
    void SetHold(bool hold);
    size_t heldCount() const;
    // Sends the held answers in the given order of their indices (all, in arrival order, by
    // default) from one Java thread.
    void ReleaseHeld(std::vector<size_t> order = {});

    JavaProxyPtr listener() const;
    JavaObjectPtr activity() const { return activity_; }

private:
    SimulatedPlatformSdk() = default;
    void Register();
    void Answer_(const std::string& method, const JavaArgs& args);
    std::vector<Answer> DefaultAnswers(const std::string& method, const JavaArgs& args)
        REQUIRES(mutex_);
    std::string UserJson() const REQUIRES(mutex_);

    JavaObjectPtr activity_;
    mutable vorn::Mutex mutex_;
    JavaProxyPtr listener_ GUARDED_BY(mutex_);
    std::map<std::string, std::vector<Answer>> scripted_ GUARDED_BY(mutex_);
    User user_ GUARDED_BY(mutex_);
    bool hold_ GUARDED_BY(mutex_) = false;
    std::vector<Answer> held_ GUARDED_BY(mutex_);
    int orderSeq_ GUARDED_BY(mutex_) = 0;
};

}  // namespace vorn::engine::java
