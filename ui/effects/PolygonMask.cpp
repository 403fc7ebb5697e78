/*
 * Builds a new triangle list from a shape and hands it to the mesh builder in place of the
 * graphic's own triangles, whose vertices are not read. TweakMesh picks the source by mask type,
 * checks that the result fits one mesh, works out the offset between the two rectangles, then
 * turns each point into a vertex through one shared lambda. Triangulate supplies the collider's
 * points as index triples. The setters mark the graphic only when the value differs.
 */
#include "ui/effects/PolygonMask.h"

#include <algorithm>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/SceneObject.h"
#include "ui/effects/MaskShape.h"
#include "ui/pools/ListPool.h"

namespace vorn::ui {

using engine::Vector2;
using engine::ui::UiRect;
using engine::ui::UiVertex;

void PolygonMask::SetMaskType(MaskType type) {
    if (type == maskType_) return;
    maskType_ = type;
    MarkGraphic();
}

// The parent's rectangle is looked up afresh on each call and not stored, so it follows a change
// of parent.
std::shared_ptr<UiRect> PolygonMask::maskRect() const {
    if (maskRect_) return maskRect_;
    auto* parent = sceneObject() ? sceneObject()->parent() : nullptr;
    return parent ? parent->Get<UiRect>() : nullptr;
}

void PolygonMask::SetMaskRect(std::shared_ptr<UiRect> rect) {
    if (rect == maskRect_) return;
    maskRect_ = std::move(rect);
    MarkGraphic();
}

void PolygonMask::SetRegularPolygon(std::shared_ptr<RegularPolygon> polygon) {
    if (polygon == regularPolygon_) return;
    regularPolygon_ = std::move(polygon);
    MarkGraphic();
}

void PolygonMask::SetColliderPolygon(std::shared_ptr<engine::PolygonHitArea> collider) {
    if (collider == collider_) return;
    collider_ = std::move(collider);
    MarkGraphic();
}

void PolygonMask::SetIsLocal(bool on) {
    if (on == isLocal_) return;
    isLocal_ = on;
    MarkGraphic();
}

float PolygonMask::Area2(const Vector2& p, const Vector2& q, const Vector2& s) {
    // For (0, 0), (1, 0), (0, 1) this gives 1, twice the area of 0.5; swapping two points flips
    // the sign.
    return p.x * q.y - p.y * q.x + q.x * s.y - q.y * s.x + p.y * s.x - p.x * s.y;
}

bool PolygonMask::ToLeftTest(const Vector2& p, const Vector2& q, const Vector2& s) {
    return Area2(p, q, s) > 0;
}

bool PolygonMask::ToLeftTest(const std::vector<Vector2>& points, int pIndex, int qIndex,
                             int sIndex) {
    // An index outside the list gives false instead of being read, the same answer as for a point
    // on the right or on the line.
    const auto n = static_cast<int>(points.size());
    for (int i : {pIndex, qIndex, sIndex})
        if (i < 0 || i >= n) return false;
    return ToLeftTest(points[static_cast<size_t>(pIndex)], points[static_cast<size_t>(qIndex)],
                      points[static_cast<size_t>(sIndex)]);
}

Vector2 PolygonMask::GetLayoutRectOffset(const UiRect* rect1, const UiRect* rect2) {
    return MaskShape::LayoutRectOffset(rect1, rect2);
}

// The list holds the indexes still uncut, in order. Each pass either removes one and emits one
// triangle, or ends the work, so the loop must stop and n points give n - 2 triangles. TweakMesh
// relies on that count for its vertex limit.
std::vector<int> PolygonMask::Triangulate(const std::vector<Vector2>& points) {
    std::vector<int> out;
    if (points.size() < 3) return out;
    std::vector<int> list(points.size());
    for (size_t i = 0; i < list.size(); ++i) list[i] = static_cast<int>(i);
    auto at = [&](int i) { return points[static_cast<size_t>(i)]; };
    while (list.size() >= 3) {
        const auto c = static_cast<int>(list.size());
        // Wraps at both ends: with c = 5, index -1 gives 4 and index 5 gives 0.
        auto idx = [&](int i) { return list[static_cast<size_t>(((i % c) + c) % c)]; };
        bool earCut = false;
        for (int i = 0; i < c; ++i) {
            const int a = idx(i), b = idx(i + 1), cc = idx(i + 2);
            if (c == 3) {
                out.insert(out.end(), {a, b, cc});
                return out;
            }
            if (ToLeftTest(at(a), at(cc), at(b))) {
                out.insert(out.end(), {idx(i - 1), a, b});
                list.erase(list.begin() + i);
                earCut = true;
                break;
            }
        }
        if (!earCut) {  // a pass without an ear: the rest as a fan
            // Four remaining indexes give the triangles (0, 1, 2) and (0, 2, 3) by position. A
            // convex counter-clockwise outline of four or more points comes here on its first
            // pass, since none of its corners passes the test above.
            for (int j = 2; j < c; ++j) out.insert(out.end(), {idx(0), idx(j - 1), idx(j)});
            return out;
        }
    }
    return out;
}

UiRect* PolygonMask::ownRect() {
    // The flag, not the pointer, records the lookup, so a missing rectangle is not searched for
    // again. Without a scene object the flag stays clear and the next call tries once more.
    if (!ownRectLooked_ && sceneObject()) {
        ownRect_ = sceneObject()->Get<UiRect>();
        ownRectLooked_ = true;
    }
    return ownRect_.lock().get();
}

void PolygonMask::TweakMesh(engine::ui::MeshBuilder& vh) {
    if (!IsActive()) return;
    auto* g = graphic();
    const engine::Rect r = g ? g->GetPixelAdjustedRect() : engine::Rect{};
    const engine::Vector4 uv = MaskShape::SpriteUV(g, true);
    const engine::ByteColor color =
        engine::ByteColor::FromColor(g ? g->color() : engine::Color::White());
    ListPool<UiVertex>::Lease stream;
    auto vertex = [&](Vector2 p, Vector2 offset) {
        return MaskShape::Vertex(p - offset, r, uv, color);
    };

    if (maskType_ == MaskType::RegularPolygon) {
        if (!engine::Alive(regularPolygon_)) return;
        const uint32_t n = regularPolygon_->side();
        // Two triangles per side make 6 vertices, and the 64-bit product cannot wrap for a 32-bit
        // side count. Unlike a missing source, which leaves the mesh alone, too many sides empty
        // it.
        if (6ull * n > static_cast<uint64_t>(engine::ui::MeshBuilder::kMaxVertices)) {
            engine::Debug::LogError("PolygonMask: " + std::to_string(n) +
                                    " sides exceed one mesh; the mask leaves nothing");
            vh.Clear();
            return;
        }
        auto* source = regularPolygon_->uiRect();
        const Vector2 offset = isLocal_ ? Vector2{} : GetLayoutRectOffset(ownRect(), source);
        const Vector2 size = source ? source->sizeDelta() : Vector2{};
        // A size of 200 by 100 with an inner percentage of 0.5 gives radii of 50 and 25.
        const float radius = std::min(size.x, size.y) / 2;
        const float inner = radius * regularPolygon_->innerPercent();
        stream->reserve(6ull * n);
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t next = k + 1 == n ? 0 : k + 1;
            const Vector2 outerK = RegularPolygon::PointAt(k, n, radius);
            const Vector2 outerNext = RegularPolygon::PointAt(next, n, radius);
            const Vector2 innerK = RegularPolygon::PointAt(k, n, inner);
            const Vector2 innerNext = RegularPolygon::PointAt(next, n, inner);
            for (Vector2 p : {innerK, outerNext, outerK, outerNext, innerNext, innerK})
                stream->push_back(vertex(p, offset));
        }
    } else if (maskType_ == MaskType::Polygon) {
        if (!engine::Alive(collider_)) return;
        const auto& points = collider_->points();
        // The size is tested first because the subtraction is unsigned and would wrap for fewer
        // than two points. Five points make 3 triangles, so 9 vertices.
        if (points.size() > 2 &&
            3 * (points.size() - 2) > static_cast<size_t>(engine::ui::MeshBuilder::kMaxVertices)) {
            engine::Debug::LogError("PolygonMask: " + std::to_string(points.size()) +
                                    " collider points exceed one mesh; the mask leaves nothing");
            vh.Clear();
            return;
        }
        auto* object = collider_->sceneObject();
        auto source = object ? object->Get<UiRect>() : nullptr;
        const Vector2 offset = isLocal_ ? Vector2{} : GetLayoutRectOffset(ownRect(), source.get());
        for (int i : Triangulate(points))
            stream->push_back(vertex(points[static_cast<size_t>(i)], offset));
    }
    // An unknown type, like a collider of fewer than three points, leaves nothing.
    vh.AddUIVertexTriangleStream(*stream);
}

}  // namespace vorn::ui
