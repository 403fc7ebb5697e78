#pragma once

namespace vorn::platform {

// The start-up entry the launcher calls first thing: starts crash reporting once.
class BuglyInit {
public:
    static void Init();
    static void ResetForTests();

private:
    static bool _isInit;  // main thread
};

}  // namespace vorn::platform
