#pragma once

#include <memory>
#include <vector>

#include "engine/ui/MeshTweak.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiVertex.h"

namespace vorn::ui {

// Draws its graphic's content mirrored: the content is squeezed into the left half (or the
// bottom half, or the lower-left quarter) of the graphic's rectangle and a reflected copy fills
// the rest: Horizontal across the vertical middle, Vertical across the horizontal middle,
// Quarter both ways. With isReversed a Horizontal or Vertical copy is reflected through the
// centre instead (a point reflection). A sliced image keeps its border cells at their size and
// drops the triangles that shrink to nothing; a tiled image flips the texture of every other
// column (row) of tiles in place; a filled image is left as it is. Does nothing while not
// active.
class Mirror : public engine::ui::MeshTweak {
public:
    enum class MirrorType { Horizontal = 0, Vertical = 1, Quarter = 2 };

    MirrorType mirrorType() const { return mirrorType_; }
    // A different value marks the graphic.
    void SetMirrorType(MirrorType type);
    bool isReversed() const { return isReversed_; }
    void SetIsReversed(bool on);

    // For an image with a sprite: the anchors meet at their minimum and the rectangle becomes
    // twice the sprite's size along the mirrored axes; then the graphic is marked.
    void SetNativeSize();
    void TweakMesh(engine::ui::MeshBuilder& vh) override;

    static float GetCenter(float a, float b, float c);
    static engine::Vector2 GetOverturnUV(engine::Vector2 uv, float start, float end,
                                         bool horizontal);

private:
    using Stream = std::vector<engine::ui::UiVertex>;
    void SimplePath(Stream& list, const engine::Rect& r, bool compress) const;
    void SlicedPath(Stream& list, const engine::Rect& r, const engine::ui::Graphic& image) const;
    void TiledPath(Stream& list, const engine::Rect& r, const engine::ui::Graphic& image) const;
    // Appends reflected copies of the first k vertices.
    void MirrorVerts(Stream& list, const engine::Rect& r, size_t k, bool horizontal,
                     bool allowReverse) const;
    engine::ui::UiRect* ownRect();

    MirrorType mirrorType_ = MirrorType::Horizontal;
    bool isReversed_ = false;
    std::weak_ptr<engine::ui::UiRect> ownRect_;  // looked up once
    bool ownRectLooked_ = false;
};

}  // namespace vorn::ui
