#pragma once

#include <memory>
#include <vector>

#include "engine/core/Vectors.h"
#include "engine/physics/PolygonHitArea.h"
#include "engine/ui/MeshTweak.h"
#include "engine/ui/UiRect.h"
#include "ui/graphics/RegularPolygon.h"

namespace vorn::ui {

// Replaces its graphic's mesh by a polygon: the ring (or fan) of a RegularPolygon, or the
// polygon of a 2-D polygon collider cut into triangles by ear clipping. The shape's points are
// shifted into the graphic's local units (unless isLocal) by the layout offset between the two
// rectangles; texture coordinates map the graphic's rectangle onto its sprite's inner
// coordinates. Without its source the mesh is left as it is; a collider of fewer than three
// points, or an unknown mask type, leaves nothing. Does nothing while not active.
class PolygonMask : public engine::ui::MeshTweak {
public:
    enum class MaskType { RegularPolygon = 0, Polygon = 1 };

    MaskType maskType() const { return maskType_; }
    void SetMaskType(MaskType type);
    // The stored rectangle, else the parent's; neither mask type uses it.
    std::shared_ptr<engine::ui::UiRect> maskRect() const;
    void SetMaskRect(std::shared_ptr<engine::ui::UiRect> rect);
    const std::shared_ptr<RegularPolygon>& regularPolygon() const { return regularPolygon_; }
    void SetRegularPolygon(std::shared_ptr<RegularPolygon> polygon);
    const std::shared_ptr<engine::PolygonHitArea>& colliderPolygon() const { return collider_; }
    void SetColliderPolygon(std::shared_ptr<engine::PolygonHitArea> collider);
    bool isLocal() const { return isLocal_; }
    void SetIsLocal(bool on);

    void TweakMesh(engine::ui::MeshBuilder& vh) override;

    // Twice the signed area of the triangle p, q, s (positive counter-clockwise).
    static float Area2(const engine::Vector2& p, const engine::Vector2& q,
                       const engine::Vector2& s);
    // Whether s lies to the left of the directed line p -> q.
    static bool ToLeftTest(const engine::Vector2& p, const engine::Vector2& q,
                           const engine::Vector2& s);
    static bool ToLeftTest(const std::vector<engine::Vector2>& points, int pIndex, int qIndex,
                           int sIndex);
    static engine::Vector2 GetLayoutRectOffset(const engine::ui::UiRect* rect1,
                                               const engine::ui::UiRect* rect2);
    // The triangles of a polygon by the mask's ear clipping, as index triples; nothing for
    // fewer than three points.
    static std::vector<int> Triangulate(const std::vector<engine::Vector2>& points);

private:
    engine::ui::UiRect* ownRect();

    MaskType maskType_ = MaskType::Polygon;
    std::shared_ptr<engine::ui::UiRect> maskRect_;
    std::shared_ptr<RegularPolygon> regularPolygon_;
    std::shared_ptr<engine::PolygonHitArea> collider_;
    bool isLocal_ = false;
    std::weak_ptr<engine::ui::UiRect> ownRect_;  // looked up once
    bool ownRectLooked_ = false;
};

}  // namespace vorn::ui
