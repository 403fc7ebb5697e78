/*
 * Makes a graphic show its content together with its reflection inside the same rectangle, by
 * rewriting the triangle stream. TweakMesh picks a path by image type. The simple path squeezes
 * the mesh into the lower half of each mirrored axis and appends flipped copies; the sliced path
 * does its own squeezing, drops collapsed triangles and then joins the simple path for the copies.
 * The tiled path leaves positions alone and flips texture coordinates in alternate cells. Filled
 * images are left as they are.
 */
#include "ui/effects/Mirror.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/MeshMath.h"
#include "ui/pools/ListPool.h"

namespace vorn::ui {

using engine::Vector2;
using engine::ui::Image;
using engine::ui::MeshMath;
using engine::ui::UiVertex;

void Mirror::SetMirrorType(MirrorType type) {
    // An unchanged value returns early, so setting it repeatedly does not mark the graphic again.
    if (type == mirrorType_) return;
    mirrorType_ = type;
    MarkGraphic();
}

void Mirror::SetIsReversed(bool on) {
    if (on == isReversed_) return;
    isReversed_ = on;
    MarkGraphic();
}

// The middle of the extent, not the average. A cell from 0 to 10 splits into triangles with x
// values 0, 0, 10 and 0, 10, 10; both give 5, so TiledPath puts both in the same cell, where
// averages would differ.
float Mirror::GetCenter(float a, float b, float c) {
    return (std::max({a, b, c}) + std::min({a, b, c})) / 2;
}

// Reflects one coordinate within start to end, so the two ends change places: 0.3 between 0.2 and
// 0.6 becomes 0.5.
Vector2 Mirror::GetOverturnUV(Vector2 uv, float start, float end, bool horizontal) {
    if (horizontal)
        uv.x = end - uv.x + start;
    else
        uv.y = end - uv.y + start;
    return uv;
}

// Looks the rectangle up once and remembers even a failed search. Without a scene object nothing
// is marked as looked up, so a later call tries again. The result is a plain pointer that owns
// nothing and may be null.
engine::ui::UiRect* Mirror::ownRect() {
    if (!ownRectLooked_ && sceneObject()) {
        ownRect_ = sceneObject()->Get<engine::ui::UiRect>();
        ownRectLooked_ = true;
    }
    return ownRect_.lock().get();
}

void Mirror::SetNativeSize() {
    auto* image = dynamic_cast<Image*>(graphic());
    auto* rt = ownRect();
    if (!image || !image->activeSprite() || !rt) return;
    const float ppu = image->pixelsPerUnit();
    const float w = MeshMath::SafeRatio(image->activeSprite()->rect().width, ppu);
    const float h = MeshMath::SafeRatio(image->activeSprite()->rect().height, ppu);
    rt->SetAnchorMax(rt->anchorMin());
    const bool horizontal = mirrorType_ != MirrorType::Vertical;
    const bool vertical = mirrorType_ != MirrorType::Horizontal;
    // Doubles the mirrored axes to leave room for the reflection. A sprite of 100 by 50 pixels at
    // 2 pixels per unit is 50 by 25: Horizontal makes it 100 by 25, Quarter 100 by 50.
    rt->SetSizeDelta({horizontal ? 2 * w : w, vertical ? 2 * h : h});
    image->SetVerticesDirty();
}

void Mirror::TweakMesh(engine::ui::MeshBuilder& vh) {
    if (!IsActive()) return;
    auto* g = graphic();
    if (!g) return;
    auto* image = dynamic_cast<Image*>(g);
    if (image && image->type() == Image::Type::Filled) return;
    ListPool<UiVertex>::Lease list;
    vh.GetUIVertexStream(*list);
    const engine::Rect r = g->GetPixelAdjustedRect();
    // A graphic that is no Image has no image type to go by and is treated like a simple one.
    if (!image || image->type() == Image::Type::Simple)
        SimplePath(*list, r, true);
    else if (image->type() == Image::Type::Sliced)
        SlicedPath(*list, r, *image);
    else
        TiledPath(*list, r, *image);
    vh.AddUIVertexTriangleStream(*list);
}

void Mirror::SimplePath(Stream& list, const engine::Rect& r, bool compress) const {
    const bool horizontal = mirrorType_ != MirrorType::Vertical;
    const bool vertical = mirrorType_ != MirrorType::Horizontal;
    // Halves the distance to the rectangle's low edge: with r.x = -50 and a width of 100, x = 50
    // moves to 0, the centre, and -50 stays. The other half is then free for the copy.
    if (compress) {
        for (auto& v : list) {
            if (horizontal) v.position.x = (v.position.x + r.x) / 2;
            if (vertical) v.position.y = (v.position.y + r.y) / 2;
        }
    }
    const size_t n = list.size();
    // Reserves the final size at once: twice the vertices for one axis, four times for Quarter.
    list.reserve(n + (mirrorType_ == MirrorType::Quarter ? 3 * n : n));
    switch (mirrorType_) {
        case MirrorType::Horizontal:
            MirrorVerts(list, r, n, true, true);
            break;
        case MirrorType::Vertical:
            MirrorVerts(list, r, n, false, true);
            break;
        case MirrorType::Quarter:
            MirrorVerts(list, r, n, true, false);
            // The second pass covers 2 * n vertices, the originals and their horizontal copies, so
            // one vertical flip fills the remaining two quarters.
            MirrorVerts(list, r, 2 * n, false, false);
            break;
    }
}

void Mirror::MirrorVerts(Stream& list, const engine::Rect& r, size_t k, bool horizontal,
                         bool allowReverse) const {
    // A single flip turns a triangle's winding round, so the vertices are then read backwards to
    // restore it. When reversed, both flips below apply, which amounts to a half turn and keeps
    // the winding, so the vertices are read forwards. Quarter passes false and ignores the
    // setting.
    const bool reversed = allowReverse && isReversed_;
    const Vector2 centre = r.center();
    for (size_t t = 0; t < k; ++t) {
        // A copy by value: appending may move the list's storage.
        UiVertex v = list[reversed ? t : k - 1 - t];
        if (horizontal || reversed) v.position.x = 2 * centre.x - v.position.x;
        if (!horizontal || reversed) v.position.y = 2 * centre.y - v.position.y;
        list.push_back(v);
    }
}

void Mirror::SlicedPath(Stream& list, const engine::Rect& r, const engine::ui::Graphic& g) const {
    const auto& image = static_cast<const Image&>(g);
    if (!image.hasBorder()) {
        SimplePath(list, r, true);
        return;
    }
    const float ppu = image.pixelsPerUnit();
    const engine::Vector4 px = image.activeSprite()->border();
    engine::Vector4 border{MeshMath::SafeRatio(px.x, ppu), MeshMath::SafeRatio(px.y, ppu),
                           MeshMath::SafeRatio(px.z, ppu), MeshMath::SafeRatio(px.w, ppu)};
    // Shrinks two opposite borders in proportion when they do not fit: 30 and 30 in a size of 40
    // are scaled by 40 / 60 to 20 each. The test for zero keeps the division valid.
    auto fit = [](float& low, float& high, float size) {
        const float both = low + high;
        if (size < both && both != 0) {
            low *= size / both;
            high *= size / both;
        }
    };
    fit(border.x, border.z, r.width);
    fit(border.y, border.w, r.height);
    const bool horizontal = mirrorType_ != MirrorType::Vertical;
    const bool vertical = mirrorType_ != MirrorType::Horizontal;
    const Vector2 centre = r.center();
    const float hw = r.width / 2, hh = r.height / 2;
    for (auto& v : list) {
        if (horizontal) {
            if (hw < border.x && v.position.x >= centre.x)
                v.position.x = centre.x;
            else if (v.position.x >= border.x)
                v.position.x = (v.position.x + r.x) / 2;
        }
        if (vertical) {
            if (hh < border.y && v.position.y >= centre.y)
                v.position.y = centre.y;
            else if (v.position.y >= border.y)
                v.position.y = (v.position.y + r.y) / 2;
        }
    }
    // Triangles squeezed to nothing: each is overwritten by the last one, examined again.
    auto close = [](const UiVertex& a, const UiVertex& b) {
        const float dx = a.position.x - b.position.x, dy = a.position.y - b.position.y,
                    dz = a.position.z - b.position.z;
        // Compares the squared distance, which saves a root: 1e-10 corresponds to a distance of
        // 0.00001.
        return dx * dx + dy * dy + dz * dz < 1e-10f;
    };
    size_t count = list.size() / 3;
    // The index stays put after a removal, because the triangle moved in is still untested. With
    // three triangles and the first collapsed, the third moves to place 0 and count becomes 2, so
    // the drawing order may change.
    for (size_t i = 0; i < count;) {
        const UiVertex* t = &list[3 * i];
        if (close(t[0], t[1]) || close(t[1], t[2]) || close(t[0], t[2])) {
            --count;
            std::copy_n(list.begin() + static_cast<ptrdiff_t>(3 * count), 3,
                        list.begin() + static_cast<ptrdiff_t>(3 * i));
        } else {
            ++i;
        }
    }
    list.resize(3 * count);
    // Passes false because the vertices are already squeezed; doing it again would halve them
    // twice.
    SimplePath(list, r, false);
}

void Mirror::TiledPath(Stream& list, const engine::Rect& r, const engine::ui::Graphic& g) const {
    const auto& image = static_cast<const Image&>(g);
    const auto& sprite = image.activeSprite();
    if (!sprite) return;
    const float ppu = image.pixelsPerUnit();
    const float tw = MeshMath::SafeRatio(sprite->rect().width, ppu);
    const float th = MeshMath::SafeRatio(sprite->rect().height, ppu);
    const engine::Vector4 n = sprite->innerUV();
    // An axis whose tile has no size is left out, since odd divides by that size.
    const bool horizontal = mirrorType_ != MirrorType::Vertical && tw > 0;
    const bool vertical = mirrorType_ != MirrorType::Horizontal && th > 0;
    // Odd cells only: a remainder of 1, so negative cells never qualify.
    auto odd = [](float middle, float start, float size) {
        // With start 0 and size 10, a middle of 15 lies in cell 1 and is flipped, while 25 lies in
        // cell 2 and is not.
        const float cell = std::floor((middle - start) / size);
        return std::isfinite(cell) && std::fmod(cell, 2.0f) == 1;
    };
    // Written as i + 2 < size because size - 2 would wrap round on an empty list; an incomplete
    // last triangle is skipped too.
    for (size_t i = 0; i + 2 < list.size(); i += 3) {
        UiVertex* t = &list[i];
        if (horizontal &&
            odd(GetCenter(t[0].position.x, t[1].position.x, t[2].position.x), r.xMin(), tw)) {
            // Reflects within the sprite's inner range: from 0.25 to 0.75, 0.4 becomes 0.6.
            for (int k = 0; k < 3; ++k) t[k].uv0 = {n.x + n.z - t[k].uv0.x, t[k].uv0.y, 0, 0};
        }
        if (vertical &&
            odd(GetCenter(t[0].position.y, t[1].position.y, t[2].position.y), r.yMin(), th)) {
            // Keeps the x that the step above may have flipped, so a cell that is odd both ways is
            // mirrored on both axes.
            for (int k = 0; k < 3; ++k) t[k].uv0 = {t[k].uv0.x, n.y + n.w - t[k].uv0.y, 0, 0};
        }
    }
}

}  // namespace vorn::ui
