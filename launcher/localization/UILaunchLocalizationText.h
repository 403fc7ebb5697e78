#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clone.h"
#include "engine/core/Component.h"
#include "engine/ui/Text.h"
#include "runtime/common/CompositeFormat.h"

namespace vorn::launcher {

// Beside a UI text on a launch screen: shows its key's launch text when it wakes, and any
// key's text when told to. Main thread only.
class UILaunchLocalizationText : public engine::Component, public engine::Cloneable {
public:
    std::string key;

    // Shows the launch text of key with args; nothing without a text component.
    void Set(const std::string& key, const std::vector<runtime::FormatArg>& args = {});
    const std::shared_ptr<engine::ui::Text>& text() const { return text_; }
    // The copy keeps the key and finds its own text when it wakes.
    std::shared_ptr<Component> CloneOnto(engine::SceneObject& copy) const override;

protected:
    void Awake() override;

private:
    std::shared_ptr<engine::ui::Text> text_;
};

}  // namespace vorn::launcher
