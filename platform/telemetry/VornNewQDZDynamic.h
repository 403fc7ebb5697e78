#pragma once

#include <string>

#include "engine/java/JavaProxy.h"

namespace vorn::platform {

// "com.qdzvorn.data.callback.DynamicPublicAttributeValue": getDynamicProperties () returns the
// stored callback's attributes as JSON, "{}" without one. Called on the library's threads.
class VornNewQDZDynamic final : public engine::java::JavaProxy {
public:
    static constexpr const char* kInterface =
        "com.qdzvorn.data.callback.DynamicPublicAttributeValue";
    VornNewQDZDynamic() : JavaProxy(kInterface) {}
    engine::java::JavaValue Invoke(const std::string& method,
                                   const engine::java::JavaArgs& args) override;
    std::string getDynamicProperties();
};

}  // namespace vorn::platform
