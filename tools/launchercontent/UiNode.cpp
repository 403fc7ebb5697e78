/*
 * Builds the pieces of a UI tree: nodes with a rectangle, the image or text on them, and two icons
 * drawn pixel by pixel in code. Fill() starts from Make() and then changes the anchors, while
 * AddImage() and AddText() put a component on a node that already exists. Badge() and Speaker()
 * each paint a new square texture and wrap it in a sprite, which can be passed to AddImage().
 */
#include "tools/launchercontent/UiNode.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Texture.h"

namespace vorn::tools {

using engine::Color;
using engine::SceneObject;
using engine::Vector2;

// Both anchors are the same point, so the size delta is the node's real size and does not follow
// the parent's. With anchor (0, 1) and offset (20, -10), the node's top-left corner sits 20 units
// right of and 10 below the parent's.
std::shared_ptr<SceneObject> UiNode::Make(const std::string& name, SceneObject* parent,
                                          Vector2 size, Vector2 anchor, Vector2 offset) {
    auto node = SceneObject::Create(name);
    node->SetParent(parent);
    auto rect = node->Attach<engine::ui::UiRect>();
    rect->SetAnchorMin(anchor);
    rect->SetAnchorMax(anchor);
    rect->SetPivot(anchor);
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(offset);
    return node;
}

// With the anchors at opposite corners, the size delta is added to the parent's size, so the zero
// size passed to Make() means no margin: in a parent of 1920 x 1080 the node is 1920 x 1080 too.
std::shared_ptr<SceneObject> UiNode::Fill(const std::string& name, SceneObject* parent) {
    auto node = Make(name, parent, {0, 0});
    auto rect = node->Get<engine::ui::UiRect>();
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    return node;
}

std::shared_ptr<engine::ui::Image> UiNode::AddImage(SceneObject& node, Color color,
                                                    std::shared_ptr<engine::ui::Sprite> sprite) {
    auto image = node.Attach<engine::ui::Image>();
    image->SetColor(color);
    // Without a sprite the image keeps its default one and shows through its colour alone.
    if (sprite) image->SetSprite(std::move(sprite));
    return image;
}

std::shared_ptr<engine::ui::Text> UiNode::AddText(SceneObject& node, const std::string& value,
                                                  int size, Color color,
                                                  engine::ui::TextAlignment alignment) {
    auto text = node.Attach<engine::ui::Text>();
    text->SetText(value);
    text->SetFontSize(size);
    text->SetColor(color);
    text->SetAlignment(alignment);
    // Keeps the label from catching pointer hits meant for the control it lies on.
    text->SetRaycastTarget(false);
    return text;
}

// Treats the square as an inner rectangle grown by a radius of a fifth of the side. For 48 pixels
// the radius is 9.6 and the inner rectangle reaches 14.4 from the centre.
std::shared_ptr<engine::ui::Sprite> UiNode::Badge(const std::string& name, Color color, int pixels,
                                                  float border) {
    auto texture = std::make_shared<engine::Texture>(pixels, pixels, name);
    const float radius = static_cast<float>(pixels) * 0.2f;
    const float half = static_cast<float>(pixels) / 2;
    // Each channel is raised by 0.35 and capped at 1, so 0.2 becomes 0.55 and 0.8 becomes 1. The
    // rim is opaque even if the colour is not.
    const Color rim{std::min(1.0f, color.r + 0.35f), std::min(1.0f, color.g + 0.35f),
                    std::min(1.0f, color.b + 0.35f), 1};
    for (int y = 0; y < pixels; ++y) {
        for (int x = 0; x < pixels; ++x) {
            // Distance outside the rounded square's inner rectangle.
            const float dx =
                std::max(0.0f, std::fabs(static_cast<float>(x) + 0.5f - half) - (half - radius));
            const float dy =
                std::max(0.0f, std::fabs(static_cast<float>(y) + 0.5f - half) - (half - radius));
            const float d = std::sqrt(dx * dx + dy * dy);
            // Skipped pixels keep the texture's initial value. With 48 pixels, corner (0, 0) is
            // about 12.9 away, beyond 9.6, and is skipped; (0, 24) is 9.1 away and falls in the
            // 3-pixel rim.
            if (d > radius) continue;
            texture->SetPixel(x, y, engine::ByteColor::FromColor(d > radius - 3 ? rim : color));
        }
    }
    // The curve of each corner takes up the radius on both sides, so a sliced image needs a border
    // at least that wide: 10 for a badge of 48 pixels.
    return engine::ui::Sprite::Create(
        texture, {0, 0, static_cast<float>(pixels), static_cast<float>(pixels)}, 100,
        {border, border, border, border}, {}, name);
}

std::shared_ptr<engine::ui::Sprite> UiNode::Speaker(const std::string& name, bool muted,
                                                    int pixels) {
    // Whether a point (in units of the icon's size, 0..1 both ways) is drawn.
    auto drawn = [muted](float x, float y) {
        // The distance from the middle line serves for both halves, which makes the box, cone and
        // waves symmetric.
        const float dy = std::fabs(y - 0.5f);
        if (x >= 0.16f && x <= 0.34f && dy <= 0.12f) return true;                       // the box
        // The half-height grows from 0.12 where the cone meets the box to 0.3 at its mouth.
        if (x >= 0.34f && x <= 0.54f && dy <= 0.12f + (x - 0.34f) * 0.9f) return true;  // the cone
        const float dx = x - 0.5f;
        if (!muted) {  // two waves, arcs about the cone's mouth
            // A point must lie right of the centre, within a slope of 1.2, and in one of two
            // rings. (0.7, 0.5) has r = 0.2 and belongs to the inner wave.
            const float r = std::sqrt(dx * dx + dy * dy);
            const bool inAngle = dx > 0 && dy < dx * 1.2f;
            return inAngle && ((r >= 0.17f && r <= 0.23f) || (r >= 0.29f && r <= 0.35f));
        }
        // A cross right of the cone: two strokes along the diagonals of a square.
        const float cx = x - 0.76f, cy = y - 0.5f;
        const bool inSquare = std::fabs(cx) <= 0.14f && std::fabs(cy) <= 0.14f;
        return inSquare && (std::fabs(cx - cy) <= 0.05f || std::fabs(cx + cy) <= 0.05f);
    };
    auto texture = std::make_shared<engine::Texture>(pixels, pixels, name);
    constexpr int kSamples = 4;  // per pixel and axis: smooth edges
    for (int y = 0; y < pixels; ++y) {
        for (int x = 0; x < pixels; ++x) {
            // Counts how many of the 16 sample points in the pixel are drawn; each hit adds 1.
            int covered = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                    covered += drawn((static_cast<float>(x) + (sx + 0.5f) / kSamples) / pixels,
                                     (static_cast<float>(y) + (sy + 0.5f) / kSamples) / pixels);
            if (covered == 0) continue;
            // Only alpha carries the coverage, so 8 hits of 16 give white at 0.5 and a tint keeps
            // its hue along the edges.
            const float alpha = static_cast<float>(covered) / (kSamples * kSamples);
            texture->SetPixel(x, y, engine::ByteColor::FromColor({1, 1, 1, alpha}));
        }
    }
    return engine::ui::Sprite::Create(
        texture, {0, 0, static_cast<float>(pixels), static_cast<float>(pixels)}, 100, {}, {}, name);
}

}  // namespace vorn::tools
