#pragma once

#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

namespace vorn::tools {

// Small helpers that lay out the launch screens' templates: a node is placed by its size and
// by where its pivot sits in its parent (anchor = pivot, so (0.5, 0.5) centres it and (0, 1)
// puts it in the top-left corner), plus an offset in layout units.
struct UiNode {
    static std::shared_ptr<engine::SceneObject> Make(const std::string& name,
                                                     engine::SceneObject* parent,
                                                     engine::Vector2 size,
                                                     engine::Vector2 anchor = {0.5f, 0.5f},
                                                     engine::Vector2 offset = {});
    // A node stretched over its parent.
    static std::shared_ptr<engine::SceneObject> Fill(const std::string& name,
                                                     engine::SceneObject* parent);
    static std::shared_ptr<engine::ui::Image> AddImage(
        engine::SceneObject& node, engine::Color color,
        std::shared_ptr<engine::ui::Sprite> sprite = {});
    static std::shared_ptr<engine::ui::Text> AddText(
        engine::SceneObject& node, const std::string& text, int size, engine::Color color,
        engine::ui::TextAlignment alignment = engine::ui::TextAlignment::MiddleCenter);
    // A picture of a rounded square in one colour with a lighter rim, for icons (an image
    // multiplies it by its own colour: white keeps it as drawn).
    // A border (in pixels) lets a sliced image keep the corners at any size.
    static std::shared_ptr<engine::ui::Sprite> Badge(const std::string& name, engine::Color color,
                                                     int pixels = 48, float border = 0);
    // A white speaker on a clear ground, with two sound waves, or struck out with a cross
    // when muted (an image tints it with its own colour).
    static std::shared_ptr<engine::ui::Sprite> Speaker(const std::string& name, bool muted,
                                                       int pixels = 64);
};

}  // namespace vorn::tools
