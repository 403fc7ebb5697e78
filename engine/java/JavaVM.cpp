/*
 * Keeps the process-wide table of simulated Java classes by name, along with the shared Java
 * threads. Each entry point first makes sure the built-in classes exist, then works on the table
 * under the registry lock. Classes taken out are cleared after that lock is released, since
 * destroying what their methods captured may lead back into the registry. Reset brings the whole
 * simulation back to its starting state for the next user.
 */
#include "engine/java/JavaVM.h"

#include <map>
#include <mutex>
#include <vector>

#include "engine/core/ThreadSafety.h"

namespace vorn::engine::java {
namespace {

struct Registry {
    vorn::Mutex mutex;
    std::map<std::string, std::shared_ptr<JavaClass>> classes GUARDED_BY(mutex);
};

Registry& TheRegistry() {
    // Allocated once and not deleted, so threads or static destructors that run late in the
    // process can still use it.
    static Registry* r = new Registry();
    return *r;
}

void AddThrowable(std::map<std::string, std::shared_ptr<JavaClass>>& classes,
                  const std::string& name) {
    auto cls = JavaClass::Create(name);
    cls->Constructor({JavaType::String},
                     [](JavaObject& self, const JavaArgs& a) { self.SetField("message", a[0]); });
    cls->Constructor({}, [](JavaObject&, const JavaArgs&) {});
    // After the constructor without arguments, "message" is unset and getMessage returns a default
    // JavaValue.
    cls->Method("getMessage", JavaType::String, {},
                [](JavaObject& self, const JavaArgs&) { return self.GetField("message"); });
    classes[name] = cls;
}

// Takes no lock itself: the callers pass the registry's map with its mutex already held.
void AddBuiltIns(std::map<std::string, std::shared_ptr<JavaClass>>& classes) {
    auto player = JavaClass::Create(JavaVM::kPlayerClass);
    player->StaticField(JavaVM::kCurrentActivity, JavaType::Object);
    classes[player->name()] = player;
    AddThrowable(classes, "java.lang.Throwable");
    AddThrowable(classes, "java.lang.Exception");
}

std::once_flag g_builtIns;

void EnsureBuiltIns() {
    std::call_once(g_builtIns, [] {
        auto& r = TheRegistry();
        vorn::MutexLock lock(r.mutex);
        AddBuiltIns(r.classes);
    });
}

}  // namespace

void JavaVM::RegisterClass(std::shared_ptr<JavaClass> cls) {
    EnsureBuiltIns();
    std::shared_ptr<JavaClass> old;
    {
        auto& r = TheRegistry();
        vorn::MutexLock lock(r.mutex);
        auto& slot = r.classes[cls->name()];
        // For a new name the slot is still null, and then there is nothing to clear below.
        old = std::move(slot);
        slot = std::move(cls);
    }
    if (old) old->Clear();  // what its methods hold goes with it
}

void JavaVM::UnregisterClass(const std::string& name) {
    EnsureBuiltIns();
    std::shared_ptr<JavaClass> old;
    {
        auto& r = TheRegistry();
        vorn::MutexLock lock(r.mutex);
        auto it = r.classes.find(name);
        if (it == r.classes.end()) return;
        old = std::move(it->second);
        r.classes.erase(it);
    }
    // Handles may still share this class, so dropping our pointer alone would not release what its
    // methods hold.
    old->Clear();
}

bool JavaVM::HasClass(const std::string& name) {
    EnsureBuiltIns();
    auto& r = TheRegistry();
    vorn::MutexLock lock(r.mutex);
    return r.classes.count(name) > 0;
}

std::shared_ptr<JavaClass> JavaVM::FindClass(const std::string& name) {
    EnsureBuiltIns();
    auto& r = TheRegistry();
    vorn::MutexLock lock(r.mutex);
    auto it = r.classes.find(name);
    if (it == r.classes.end()) throw JavaException("java.lang.ClassNotFoundException", name);
    // The caller gets shared ownership, so the class object stays alive if it is unregistered
    // right afterwards.
    return it->second;
}

JavaThreads& JavaVM::Threads() {
    static JavaThreads* threads = new JavaThreads(4);  // lives for the process
    return *threads;
}

JavaObjectPtr JavaVM::NewThrowable(const std::string& message) {
    return FindClass("java.lang.Exception")->New({JavaValue(message)});
}

void JavaVM::Reset() {
    // Uses up the one-time set-up now; otherwise a later first use would add the built-ins again
    // over the classes registered since.
    EnsureBuiltIns();
    auto& threads = Threads();
    threads.WaitIdle(10.0);
    // The threads stop before the table changes, so no pooled task runs against half-reset
    // classes. Tasks still queued after the 10 seconds are dropped, and running ones are joined.
    threads.Shutdown();
    threads.ClearUncaught();
    std::map<std::string, std::shared_ptr<JavaClass>> old;
    {
        auto& r = TheRegistry();
        vorn::MutexLock lock(r.mutex);
        old.swap(r.classes);
        // Done under the same lock as the swap, so a lookup from another thread does not find the
        // built-ins missing. They are new classes, which also returns the current activity field
        // to its default.
        AddBuiltIns(r.classes);
    }
    for (auto& [name, cls] : old) cls->Clear();
    old.clear();
    threads.Start();
}

}  // namespace vorn::engine::java
