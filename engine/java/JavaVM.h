#pragma once

#include <memory>
#include <string>

#include "engine/java/JavaClass.h"
#include "engine/java/JavaObject.h"
#include "engine/java/JavaThreads.h"
#include "engine/java/JavaValue.h"

namespace vorn::engine::java {

// The simulated Java virtual machine: the classes registered by Java name and the Java
// threads. Built in: the engine's Android player class (static "currentActivity", null until
// a simulated activity is installed) and java.lang.Throwable/Exception with a message.
// Any thread (the class table has its own lock).
class JavaVM {
public:
    static constexpr const char* kPlayerClass = "com.vorn.engine.VornPlayer";
    static constexpr const char* kCurrentActivity = "currentActivity";

    // Replaces a class of the same name. A replaced or unregistered class loses its fields and
    // methods (what they hold is released; handles to it then find nothing).
    static void RegisterClass(std::shared_ptr<JavaClass> cls);
    static void UnregisterClass(const std::string& name);
    static bool HasClass(const std::string& name);
    // java.lang.ClassNotFoundException for a name nobody registered.
    static std::shared_ptr<JavaClass> FindClass(const std::string& name);

    static JavaThreads& Threads();

    // A java.lang.Exception carrying the text (what the bridge hands to Java for a C++ failure).
    static JavaObjectPtr NewThrowable(const std::string& message);

    // Back to the built-ins only: waits for and stops the Java threads, forgets every other
    // class (breaking what their methods hold), then starts fresh threads.
    static void Reset();
};

}  // namespace vorn::engine::java
