/*
 * Creates the SDK adapter on the first Init and ignores later calls; the flag is set after Create
 * returns, so an exception there leaves Init open to another try.
 */
#include "platform/adapter/SDKInit.h"

#include "engine/core/Debug.h"
#include "platform/adapter/Adapter.h"
#include "platform/adapter/SDK.h"

namespace vorn::platform {

bool SDKInit::_isInit = false;

void SDKInit::Init() {
    if (_isInit) return;
    Adapter::Create<SDK>();
    _isInit = true;
    engine::Debug::Log("SDK Init");
}

void SDKInit::ResetForTests() {
    _isInit = false;
    Adapter::ResetForTests();
    SDK::ResetForTests();
}

}  // namespace vorn::platform
