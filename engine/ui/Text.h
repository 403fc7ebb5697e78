#pragma once

#include <string>

#include "engine/core/Component.h"

namespace vorn::engine::ui {

// A text label. Main thread only, as all UI is.
class Text : public Component {
public:
    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

private:
    std::string text_;
};

}  // namespace vorn::engine::ui
