#pragma once

#include <memory>

#include "chat/sdk/voice/CsdkVoiceAgencyInitArg.h"

namespace vorn::chat {

class CsdkVoicePrototype;

// What the chat SDK asks of a voice agency, in the order of a login: bind its event handlers,
// create its per-frame helper, initialise; and at sign-out un-initialise.
class ICsdkVoiceAgency {
public:
    virtual ~ICsdkVoiceAgency() = default;
    virtual void ProxyStartBind() = 0;
    virtual void ProxyDestroyBind() = 0;
    virtual void ProxyCreateHelper() = 0;
    virtual void ProxyInit(const CsdkVoiceAgencyInitArg& arg) = 0;
    virtual void ProxyUnInit() = 0;
    virtual std::shared_ptr<CsdkVoicePrototype> Agency() = 0;
};

}  // namespace vorn::chat
