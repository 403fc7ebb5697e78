/*
 * Starts crash reporting through the Android implementation once; since that implementation
 * swallows its own start-up failures, the flag is set and the line logged even then.
 */
#include "platform/crash/BuglyInit.h"

#include "engine/core/Debug.h"
#include "platform/crash/AndroidBuglyImpl.h"
#include "platform/crash/BuglyAdapter.h"

namespace vorn::platform {

bool BuglyInit::_isInit = false;

void BuglyInit::Init() {
    if (_isInit) return;
    BuglyAdapter::Create<AndroidBuglyImpl>();
    _isInit = true;
    engine::Debug::Log("Bugly Init");
}

void BuglyInit::ResetForTests() {
    _isInit = false;
    BuglyAdapter::ResetForTests();
}

}  // namespace vorn::platform
