/*
 * Builds the mesh of a sprite in one of four ways and holds the settings that choose between them.
 * A setter stores a changed value and marks the graphic dirty; the geometry is made later, when
 * OnBuildMesh picks a generator by type. The generators read the active sprite, convert its pixels
 * to layout units and append quads or a triangle fan to the mesh builder. Four-part values run
 * left, bottom, right, top throughout, for borders, padding, positions and texture coordinates
 * alike.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/MeshMath.h"
#include "engine/ui/UiRect.h"

namespace vorn::engine::ui {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Sprite pixels in layout units; 0 for a divisor that gives no finite size.
Vector4 InUnits(const Vector4& pixels, float ppu) {
    return {MeshMath::SafeRatio(pixels.x, ppu), MeshMath::SafeRatio(pixels.y, ppu),
            MeshMath::SafeRatio(pixels.z, ppu), MeshMath::SafeRatio(pixels.w, ppu)};
}

// Borders shrunk pairwise so that the two of an axis fit into the rectangle.
Vector4 AdjustedBorders(Vector4 border, const Rect& r) {
    // Borders of 30 and 10 in a width of 20 get the ratio 0.5 and become 15 and 5, so they meet
    // without overlapping. The test for zero matters when the size is negative and both borders
    // are 0, where the ratio would divide by zero.
    auto fit = [](float& low, float& high, float size) {
        const float both = low + high;
        if (size < both && both != 0) {
            const float ratio = size / both;
            low *= ratio;
            high *= ratio;
        }
    };
    fit(border.x, border.z, r.width);
    fit(border.y, border.w, r.height);
    return border;
}

// Cells along one axis: the distance and tile size give the count, at least one.
double TileCount(float distance, float tile) {
    // A distance of zero, below zero or NaN needs no cells. A distance of 100 with tiles of 30
    // gives 4, the last covering only 10. The count stays a double so that a tiny tile yields a
    // huge number the callers can compare with their limit.
    if (!(distance > 0)) return 0;
    return std::max(1.0, std::ceil(static_cast<double>(distance) / tile));
}

// Covers [x0, x1] x [y0, y1] with tiles of the given size (the whole span on an axis that
// does not repeat) over the coordinates uv; the last tile of a row or column is cut short,
// with its coordinates.
void TileRegion(MeshBuilder& vh, float x0, float x1, float y0, float y1, float tw, float th,
                const Vector4& uv, ByteColor color, bool repeatX, bool repeatY) {
    // Written as negations so that NaN edges are turned away along with empty spans, such as the
    // edge cells of a border of width 0.
    if (!(x1 > x0) || !(y1 > y0)) return;
    // An axis that does not repeat gets a step equal to its span, which makes one cell with its
    // full coordinates.
    const float stepX = repeatX ? tw : x1 - x0;
    const float stepY = repeatY ? th : y1 - y0;
    const double countX = TileCount(x1 - x0, stepX), countY = TileCount(y1 - y0, stepY);
    // The limit is checked before the casts, since converting a double beyond the range of long is
    // undefined. Each cell takes four vertices.
    if (!(countX * countY <= MeshBuilder::kMaxVertices / 4.0)) return;  // also non-finite
    const auto nx = static_cast<long>(countX), ny = static_cast<long>(countY);
    for (long j = 0; j < ny; ++j) {
        // Positions come from the index, not from a running sum, so rounding errors do not build
        // up along a row or column.
        const float ya = y0 + stepY * static_cast<float>(j);
        const float yb = std::min(ya + stepY, y1);
        const float fy = (yb - ya) / stepY;
        for (long i = 0; i < nx; ++i) {
            const float xa = x0 + stepX * static_cast<float>(i);
            const float xb = std::min(xa + stepX, x1);
            // The share of the tile that is left after the cut. In the case of 100 with tiles of
            // 30, the last tile runs from 90 to 100, so fx is 1/3 and it shows the left third of
            // the coordinates.
            const float fx = (xb - xa) / stepX;
            vh.AddQuad({xa, ya}, {xb, yb}, color, {uv.x, uv.y},
                       {uv.x + (uv.z - uv.x) * fx, uv.y + (uv.w - uv.y) * fy});
        }
    }
}

// Where a ray from c (inside the rectangle or on its edge) leaves the rectangle.
Vector2 Exit(const Rect& r, Vector2 c, float angle) {
    const Vector2 d{std::cos(angle), std::sin(angle)};
    // A direction this close to parallel with a side is not tested against it. The cosine of a
    // float quarter turn is not exactly 0, and from a point on the left edge such a trace of
    // leftward motion would give t = 0 and end the ray where it began.
    constexpr float kTiny = 1e-6f;
    float t = INFINITY;
    // Only the sides the ray heads towards are tested, at most one per axis, and the nearer one is
    // where it leaves.
    if (d.x > kTiny) t = std::min(t, (r.xMax() - c.x) / d.x);
    if (d.x < -kTiny) t = std::min(t, (r.xMin() - c.x) / d.x);
    if (d.y > kTiny) t = std::min(t, (r.yMax() - c.y) / d.y);
    if (d.y < -kTiny) t = std::min(t, (r.yMin() - c.y) / d.y);
    // Rounding can put c just past an edge and make t negative; the exit is then c itself.
    if (!std::isfinite(t) || t < 0) t = 0;
    return {c.x + d.x * t, c.y + d.y * t};
}

// The part of the rectangle swept about c from angle start by sweep (radians, negative
// clockwise), as a fan around c.
std::vector<Vector2> SectorFan(const Rect& r, Vector2 c, float start, float sweep) {
    // Point 0 is the shared centre. The outline follows in sweep order: where the first ray
    // leaves, the corners passed, where the last ray leaves.
    std::vector<Vector2> fan{c, Exit(r, c, start)};
    struct Corner {
        float along;
        Vector2 p;
    };
    std::vector<Corner> corners;
    const float reach = std::fabs(sweep);
    for (Vector2 p : {r.min(), Vector2{r.xMin(), r.yMax()}, r.max(), Vector2{r.xMax(), r.yMin()}}) {
        // A quarter sweep is centred on a corner, and that corner has no direction from itself.
        if (p == c) continue;
        const float angle = std::atan2(p.y - c.y, p.x - c.x);
        // How far the sweep turns before it meets the corner, brought into [0, 2 pi) because atan2
        // and start may lie a full turn apart. With start at pi and a corner at -3/4 pi, a
        // counterclockwise sweep gets -7/4 pi, which wraps to pi/4.
        float along = sweep >= 0 ? angle - start : start - angle;
        along = std::fmod(along, 2 * kPi);
        if (along < 0) along += 2 * kPi;
        // Both bounds are strict: a corner on the first or last ray is already given by Exit.
        if (along > 0 && along < reach) corners.push_back({along, p});
    }
    // The corners were visited in a fixed order around the rectangle, so they are sorted to keep
    // the outline from crossing itself.
    std::sort(corners.begin(), corners.end(),
              [](const Corner& a, const Corner& b) { return a.along < b.along; });
    for (auto& corner : corners) fan.push_back(corner.p);
    fan.push_back(Exit(r, c, start + sweep));
    return fan;
}

}  // namespace

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
    VORN_MAIN_THREAD_ONLY("Image::SetSprite");
    if (sprite == sprite_) return;
    sprite_ = std::move(sprite);
    SetAllDirty();
}

void Image::SetOverrideSprite(std::shared_ptr<Sprite> sprite) {
    VORN_MAIN_THREAD_ONLY("Image::SetOverrideSprite");
    if (sprite == overrideSprite_) return;
    overrideSprite_ = std::move(sprite);
    SetAllDirty();
}

void Image::SetType(Type type) {
    VORN_MAIN_THREAD_ONLY("Image::SetType");
    if (type == type_) return;
    type_ = type;
    SetVerticesDirty();
}

void Image::SetPreserveAspect(bool on) {
    VORN_MAIN_THREAD_ONLY("Image::SetPreserveAspect");
    if (on == preserveAspect_) return;
    preserveAspect_ = on;
    SetVerticesDirty();
}

void Image::SetFillCenter(bool on) {
    VORN_MAIN_THREAD_ONLY("Image::SetFillCenter");
    if (on == fillCenter_) return;
    fillCenter_ = on;
    SetVerticesDirty();
}

void Image::SetFillMethod(FillMethod method) {
    VORN_MAIN_THREAD_ONLY("Image::SetFillMethod");
    if (method == fillMethod_) return;
    fillMethod_ = method;
    // Origin numbers mean different places per method: 1 is Right for Horizontal but TopLeft for
    // Radial90. Callers must therefore set the method first and the origin after it.
    fillOrigin_ = 0;
    SetVerticesDirty();
}

void Image::SetFillAmount(float amount) {
    VORN_MAIN_THREAD_ONLY("Image::SetFillAmount");
    // NaN is handled first because clamp would let it through, and a stored NaN would never
    // compare equal in the test below.
    amount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
    if (amount == fillAmount_) return;
    fillAmount_ = amount;
    SetVerticesDirty();
}

void Image::SetFillClockwise(bool on) {
    VORN_MAIN_THREAD_ONLY("Image::SetFillClockwise");
    if (on == fillClockwise_) return;
    fillClockwise_ = on;
    SetVerticesDirty();
}

void Image::SetFillOrigin(int origin) {
    VORN_MAIN_THREAD_ONLY("Image::SetFillOrigin");
    if (origin == fillOrigin_) return;
    // Stored as given, even outside the enums; the mesh step brings it into range.
    fillOrigin_ = origin;
    SetVerticesDirty();
}

float Image::pixelsPerUnit() const {
    VORN_MAIN_THREAD_ONLY("Image::pixelsPerUnit");
    // A sprite at 200 under a canvas reference of 100 gives 2, so 64 sprite pixels span 32 layout
    // units.
    const float spritePpu = activeSprite() ? activeSprite()->pixelsPerUnit() : 100.0f;
    const auto* c = canvas();
    const float reference = c ? c->referencePixelsPerUnit() : 100.0f;
    return spritePpu / reference;
}

std::shared_ptr<Texture> Image::mainTexture() const {
    if (activeSprite()) return activeSprite()->texture();
    if (auto m = material(); m && m->mainTexture()) return m->mainTexture();
    return Texture::whiteTexture();
}

void Image::SetNativeSize() {
    VORN_MAIN_THREAD_ONLY("Image::SetNativeSize");
    auto* rt = uiRect();
    if (!activeSprite() || !rt) return;
    const float ppu = pixelsPerUnit();
    // The anchors are joined first, so that the size delta set next stands for the whole size and
    // not for an addition to a stretched span.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta({MeshMath::SafeRatio(activeSprite()->rect().width, ppu),
                      MeshMath::SafeRatio(activeSprite()->rect().height, ppu)});
    SetAllDirty();
}

void Image::OnBuildMesh(MeshBuilder& vh) {
    // A partial fill works without a sprite, using the full 0 to 1 coordinates; the other types
    // fall back to the base graphic.
    if (!activeSprite()) {
        if (type_ == Type::Filled)
            GenerateFilledSprite(vh, preserveAspect_);
        else
            Graphic::OnBuildMesh(vh);
        return;
    }
    switch (type_) {
        case Type::Simple:
            GenerateSimpleSprite(vh, preserveAspect_);
            break;
        case Type::Sliced:
            // A sprite without a border is stretched over the whole rectangle: preserveAspect has
            // an effect on Simple and Filled only.
            if (hasBorder())
                GenerateSlicedSprite(vh);
            else
                GenerateSimpleSprite(vh, false);
            break;
        case Type::Tiled:
            GenerateTiledSprite(vh);
            break;
        case Type::Filled:
            GenerateFilledSprite(vh, preserveAspect_);
            break;
    }
}

Vector4 Image::GetDrawingDimensions(bool shouldPreserveAspect) const {
    Rect r = GetPixelAdjustedRect();
    const auto& sprite = activeSprite();
    if (!sprite) return {r.xMin(), r.yMin(), r.xMax(), r.yMax()};
    const Vector4& pad = sprite->padding();
    const Vector2 size = sprite->rect().size();
    const float w = std::round(size.x), h = std::round(size.y);
    Vector4 v{0, 0, 1, 1};
    // Padding as fractions of the sprite's size: a width of 100 with 10 on the left and 20 on the
    // right gives 0.1 and 0.8. A size that rounds to 0 keeps the full range instead of dividing by
    // zero.
    if (w > 0 && h > 0) v = {pad.x / w, pad.y / h, (w - pad.z) / w, (h - pad.w) / h};
    // The aspect is fitted before the padding fractions are applied, so the padding scales with
    // the fitted rectangle. A 200 x 100 sprite in a 100 x 100 rectangle gets height 50, and a
    // pivot.y of 0.5 moves it up by 25; a pivot.y of 0 would leave it at the bottom.
    if (shouldPreserveAspect && size.x > 0 && size.y > 0 && r.height > 0) {
        const float spriteRatio = size.x / size.y;
        const float rectRatio = r.width / r.height;
        const Vector2 pivot = uiRect() ? uiRect()->pivot() : Vector2{0.5f, 0.5f};
        if (spriteRatio > rectRatio) {
            const float height = r.width / spriteRatio;
            r.y += (r.height - height) * pivot.y;
            r.height = height;
        } else {
            const float width = r.height * spriteRatio;
            r.x += (r.width - width) * pivot.x;
            r.width = width;
        }
    }
    return {r.x + r.width * v.x, r.y + r.height * v.y, r.x + r.width * v.z, r.y + r.height * v.w};
}

void Image::GenerateSimpleSprite(MeshBuilder& vh, bool preserveAspect) const {
    const Vector4 v = GetDrawingDimensions(preserveAspect);
    const Vector4 uv = activeSprite() ? activeSprite()->outerUV() : Vector4{0, 0, 1, 1};
    vh.AddQuad({v.x, v.y}, {v.z, v.w}, ByteColor::FromColor(color()), {uv.x, uv.y}, {uv.z, uv.w});
}

void Image::GenerateSlicedSprite(MeshBuilder& vh) const {
    const auto& sprite = activeSprite();
    const Vector4 outer = sprite->outerUV(), inner = sprite->innerUV();
    const float ppu = pixelsPerUnit();
    const Vector4 padding = InUnits(sprite->padding(), ppu);
    const Rect r = GetPixelAdjustedRect();
    const Vector4 border = AdjustedBorders(InUnits(sprite->border(), ppu), r);

    // Four grid lines per axis, matched by index with the texture lines below. With a width of
    // 100, borders of 20 and no padding they are 0, 20, 80 and 100: the outer columns keep their
    // width and the middle one stretches.
    const float xs[4] = {r.x + padding.x, r.x + border.x, r.xMax() - border.z,
                         r.xMax() - padding.z};
    const float ys[4] = {r.y + padding.y, r.y + border.y, r.yMax() - border.w,
                         r.yMax() - padding.w};
    const float us[4] = {outer.x, inner.x, inner.z, outer.z};
    const float vs[4] = {outer.y, inner.y, inner.w, outer.w};
    const ByteColor c = ByteColor::FromColor(color());
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 3; ++y) {
            if (!fillCenter() && x == 1 && y == 1) continue;
            vh.AddQuad({xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, c, {us[x], vs[y]},
                       {us[x + 1], vs[y + 1]});
        }
    }
}

void Image::GenerateTiledSprite(MeshBuilder& vh) const {
    const auto& sprite = activeSprite();
    const Vector4 outer = sprite->outerUV(), inner = sprite->innerUV();
    const float ppu = pixelsPerUnit();
    const Rect r = GetPixelAdjustedRect();
    const Vector4 border = AdjustedBorders(InUnits(sprite->border(), ppu), r);
    const Vector4 spriteBorder = sprite->border();
    // One tile is the sprite without its borders: 64 pixels with borders of 8 on both sides give
    // 48 at a ppu of 1.
    float tw = MeshMath::SafeRatio(sprite->rect().width - spriteBorder.x - spriteBorder.z, ppu);
    float th = MeshMath::SafeRatio(sprite->rect().height - spriteBorder.y - spriteBorder.w, ppu);

    const float x0 = r.xMin(), x1 = r.xMin() + border.x, x2 = r.xMax() - border.z, x3 = r.xMax();
    const float y0 = r.yMin(), y1 = r.yMin() + border.y, y2 = r.yMax() - border.w, y3 = r.yMax();
    // When no usable tile size is left, one tile spans the area between the borders.
    if (!(tw > 0)) tw = x2 - x1;
    if (!(th > 0)) th = y2 - y1;
    // Tiles grow (doubling) until the centre and edges fit into one mesh.
    constexpr double kMaxQuads = MeshBuilder::kMaxVertices / 4.0;
    for (int i = 0; i < 128; ++i) {
        // The sum counts the centre, two edges along each axis and four corners. It is tested as
        // if all were drawn, whatever fillCenter says. Doubling both sizes together keeps the
        // tile's proportions, and the fixed number of rounds ends the loop for sizes that never
        // fit.
        const double nx = TileCount(x2 - x1, tw), ny = TileCount(y2 - y1, th);
        if (nx * ny + 2 * (nx + ny) + 4 <= kMaxQuads) break;
        tw *= 2;
        th *= 2;
    }

    const ByteColor c = ByteColor::FromColor(color());
    if (fillCenter()) TileRegion(vh, x1, x2, y1, y2, tw, th, inner, c, true, true);
    if (!hasBorder()) return;
    // Edges repeat along their length; corners are single cells.
    TileRegion(vh, x1, x2, y0, y1, tw, th, {inner.x, outer.y, inner.z, inner.y}, c, true, false);
    // Each region takes the matching cell of the sprite's own 3 x 3 grid: the top edge runs from
    // inner.x to inner.z across and from inner.w to outer.w upwards.
    TileRegion(vh, x1, x2, y2, y3, tw, th, {inner.x, inner.w, inner.z, outer.w}, c, true, false);
    TileRegion(vh, x0, x1, y1, y2, tw, th, {outer.x, inner.y, inner.x, inner.w}, c, false, true);
    TileRegion(vh, x2, x3, y1, y2, tw, th, {inner.z, inner.y, outer.z, inner.w}, c, false, true);
    TileRegion(vh, x0, x1, y0, y1, tw, th, {outer.x, outer.y, inner.x, inner.y}, c, false, false);
    TileRegion(vh, x2, x3, y0, y1, tw, th, {inner.z, outer.y, outer.z, inner.y}, c, false, false);
    TileRegion(vh, x0, x1, y2, y3, tw, th, {outer.x, inner.w, inner.x, outer.w}, c, false, false);
    TileRegion(vh, x2, x3, y2, y3, tw, th, {inner.z, inner.w, outer.z, outer.w}, c, false, false);
}

void Image::GenerateFilledSprite(MeshBuilder& vh, bool preserveAspect) const {
    if (fillAmount_ < 0.001f) return;
    const Vector4 v = GetDrawingDimensions(preserveAspect);
    const Vector4 uv = activeSprite() ? activeSprite()->outerUV() : Vector4{0, 0, 1, 1};
    const ByteColor c = ByteColor::FromColor(color());
    const float a = fillAmount_;

    if (fillMethod_ == FillMethod::Horizontal || fillMethod_ == FillMethod::Vertical) {
        Vector2 pMin{v.x, v.y}, pMax{v.z, v.w}, uMin{uv.x, uv.y}, uMax{uv.z, uv.w};
        const bool horizontal = fillMethod_ == FillMethod::Horizontal;
        // The references let one piece of code serve both axes. Position and texture are cut by
        // the same fraction, so the sprite is uncovered and not squeezed. With 0.25 of a span from
        // 0 to 200, origin 0 keeps 0 to 50 and origin 1 keeps 150 to 200.
        float& low = horizontal ? pMin.x : pMin.y;
        float& high = horizontal ? pMax.x : pMax.y;
        float& uLow = horizontal ? uMin.x : uMin.y;
        float& uHigh = horizontal ? uMax.x : uMax.y;
        if (fillOrigin_ == 1) {  // from the right or the top
            low = high - (high - low) * a;
            uLow = uHigh - (uHigh - uLow) * a;
        } else {
            high = low + (high - low) * a;
            uHigh = uLow + (uHigh - uLow) * a;
        }
        vh.AddQuad(pMin, pMax, c, uMin, uMax);
        return;
    }

    const Rect area{v.x, v.y, v.z - v.x, v.w - v.y};
    // Keeps the index inside the four-entry tables. The remainder of a negative number is negative
    // in C++, hence the second step: -1 becomes 3, and 5 becomes 1.
    const int origin = ((fillOrigin_ % 4) + 4) % 4;
    const float turn = fillClockwise_ ? -1.0f : 1.0f;
    Vector2 centre;
    float start = 0, range = 0;
    if (fillMethod_ == FillMethod::Radial90) {
        const Vector2 corners[4] = {
            area.min(), {area.xMin(), area.yMax()}, area.max(), {area.xMax(), area.yMin()}};
        // Angles that halve the quarter turn at each corner. The start lies half the range back
        // from there: clockwise at the lower left it is pi/4 + pi/4 = pi/2, straight up, and a
        // full sweep ends along the bottom edge.
        const float inward[4] = {kPi / 4, -kPi / 4, -3 * kPi / 4, 3 * kPi / 4};
        centre = corners[origin];
        range = kPi / 2;
        start = inward[origin] - turn * kPi / 4;
    } else if (fillMethod_ == FillMethod::Radial180) {
        const Vector2 middles[4] = {{area.center().x, area.yMin()},
                                    {area.xMin(), area.center().y},
                                    {area.center().x, area.yMax()},
                                    {area.xMax(), area.center().y}};
        const float inward[4] = {kPi / 2, 0, -kPi / 2, kPi};
        centre = middles[origin];
        range = kPi;
        // From the bottom middle, clockwise, the start is pi: the sweep begins to the left, passes
        // the top and ends to the right.
        start = inward[origin] - turn * kPi / 2;
    } else {
        // A full circle has no inward side, so these angles point from the centre to the origin's
        // edge and the sweep begins there.
        const float starts[4] = {-kPi / 2, 0, kPi / 2, kPi};
        centre = area.center();
        range = 2 * kPi;
        start = starts[origin];
    }
    // For Radial90 on a square, clockwise from the lower left, 0.5 gives three points and one
    // triangle, half the area. An amount of 1 adds the far corner and gives two triangles.
    const auto fan = SectorFan(area, centre, start, turn * range * a);
    // The builder may already hold vertices, so the fan's indices are counted from here. The
    // triangles share point 0, two fewer than there are points.
    const int first = vh.currentVertCount();
    for (const Vector2& p : fan) vh.AddVert({p.x, p.y, 0}, c, MeshMath::UvAt(uv, area, p));
    for (int i = 1; i + 1 < static_cast<int>(fan.size()); ++i)
        vh.AddTriangle(first, first + i, first + i + 1);
}

// Assigns the fields directly, so the origin is not reset by the fill method and no setter marks
// anything. The sprites are shared with the source, not duplicated.
void Image::CopyImageSettings(const Image& from) {
    ClippedGraphic::CopyGraphicSettings(from);
    sprite_ = from.sprite_;
    overrideSprite_ = from.overrideSprite_;
    type_ = from.type_;
    preserveAspect_ = from.preserveAspect_;
    fillCenter_ = from.fillCenter_;
    fillMethod_ = from.fillMethod_;
    fillAmount_ = from.fillAmount_;
    fillClockwise_ = from.fillClockwise_;
    fillOrigin_ = from.fillOrigin_;
}

std::shared_ptr<Component> Image::CloneOnto(SceneObject& copy) const {
    // Attaches a plain Image, so a subclass must override this to be cloned as its own type.
    auto c = copy.Attach<Image>();
    c->CopyImageSettings(*this);
    return c;
}

}  // namespace vorn::engine::ui
