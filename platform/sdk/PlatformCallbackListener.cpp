/*
 * Carries results from Java threads to the main thread in two hops. Invoke checks the method name
 * and argument types, onCallBack logs the result and resolves its kind, and Hop appends an action
 * to the shared deque and asks the pool for a job. MoveToDispatcher, run by that job or inline,
 * hands the waiting actions to MainThreadDispatcher.
 */
#include "platform/sdk/PlatformCallbackListener.h"

#include <deque>

#include "engine/core/Debug.h"
#include "engine/core/ThreadPool.h"
#include "engine/core/ThreadSafety.h"
#include "platform/sdk/FunctionType.h"
#include "platform/sdk/MainThreadDispatcher.h"
#include "platform/sdk/PlatformCallbackDispatch.h"
#include "platform/sdk/UDebug.h"
#include "runtime/encoding/SecretMask.h"

namespace vorn::platform {
namespace {
using engine::java::JavaArgs;
using engine::java::JavaType;
using engine::java::JavaValue;

// Results between the listener and the dispatcher queue, as their dispatch actions. Whichever
// pool job runs moves every waiting action, in arrival order, under this lock, so the hop
// cannot reorder them.
vorn::Mutex g_hopMutex;
std::deque<std::function<void()>> g_hop GUARDED_BY(g_hopMutex);

// One job may move several actions: if A and B are queued before the first job runs, it moves both
// and the second job finds the deque empty.
void MoveToDispatcher() {
    vorn::MutexLock lock(g_hopMutex);
    while (!g_hop.empty()) {
        MainThreadDispatcher::RunOnMainThread(std::move(g_hop.front()));
        g_hop.pop_front();
    }
}
}  // namespace

JavaValue PlatformCallbackListener::Invoke(const std::string& method, const JavaArgs& args) {
    if (method != kMethod) NoSuchMethod(method, args);
    Expect(method, args, {JavaType::String, JavaType::Int, JavaType::String});
    onCallBack(args[0].AsString(), args[1].AsInt(), args[2].AsString());
    return {};
}

void PlatformCallbackListener::onCallBack(const std::string& funtype, int code,
                                          const std::string& msg) {
    std::string line =
        "funtype:" + funtype + "=======code:" + std::to_string(code) + "==============msg:" + msg;
    UDebug::Log(line);
    engine::Debug::Log(runtime::SecretMask::Scrub(line));
    auto kind = ParseFunctionType(funtype);
    if (!kind)
        throw engine::java::JavaException(
            "java.lang.IllegalArgumentException",
            "Requested value '" + funtype + "' was not found in FunctionType");
    // Kind, code and message are captured by value because the action may run after this Java call
    // has returned.
    Hop([kind = *kind, code, msg] { PlatformCallbackDispatch::Dispatch(kind, code, msg); });
}

void PlatformCallbackListener::Hop(std::function<void()> action) {
    {
        // The inner scope releases the lock before the enqueue, since the inline fallback below
        // takes the same mutex.
        vorn::MutexLock lock(g_hopMutex);
        g_hop.push_back(std::move(action));
    }
    if (!engine::ThreadPool::Shared().Enqueue(&MoveToDispatcher)) MoveToDispatcher();
}

size_t PlatformCallbackListener::pendingCount() {
    vorn::MutexLock lock(g_hopMutex);
    return g_hop.size();
}

// Actions already handed to MainThreadDispatcher are out of reach here and still run.
void PlatformCallbackListener::ClearPending() {
    vorn::MutexLock lock(g_hopMutex);
    g_hop.clear();
}

}  // namespace vorn::platform
