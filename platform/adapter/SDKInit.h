#pragma once

namespace vorn::platform {

// The launcher's entry: creates the SDK adapter once, which starts the platform SDK.
class SDKInit {
public:
    static void Init();
    static void ResetForTests();

private:
    static bool _isInit;  // main thread
};

}  // namespace vorn::platform
