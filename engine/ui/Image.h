#pragma once

#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace vorn::engine::ui {

// A graphic that draws a sprite (or, without one, its colour over the rectangle):
// - Simple: one quad over the drawing dimensions (the rectangle less the sprite's padding,
//   fitted to the sprite's aspect when preserveAspect is on).
// - Sliced: a 3 x 3 grid whose border cells keep the sprite's border size (shrunk together
//   when the rectangle is smaller than two borders), the centre cell left out when
//   fillCenter is off. A sprite without a border draws as Simple.
// - Tiled: the part inside the border repeated at the sprite's size, the borders sliced and
//   repeated along their edges; partial tiles at the top and right are cut, texture
//   included. Tiles grow when they would exceed a mesh's vertices.
// - Filled: the part given by fillAmount, grown horizontally or vertically from an edge, or
//   swept radially (90 degrees about a corner, 180 about an edge's middle, 360 about the
//   centre), clockwise or not. An amount below 0.001 draws nothing.
// Sizes of sprite pixels are divided by pixelsPerUnit; a zero or non-finite divisor counts
// the sprite's border and padding as 0 and its tiles as the whole area. Main thread only.
class Image : public ClippedGraphic {
public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod {
        Horizontal = 0,
        Vertical = 1,
        Radial90 = 2,
        Radial180 = 3,
        Radial360 = 4
    };
    // fillOrigin values per fill method.
    enum OriginHorizontal { Left = 0, Right = 1 };
    enum OriginVertical { Bottom = 0, Top = 1 };
    enum Origin90 { BottomLeft = 0, TopLeft = 1, TopRight = 2, BottomRight = 3 };
    enum Origin180 { Bottom180 = 0, Left180 = 1, Top180 = 2, Right180 = 3 };
    enum Origin360 { Bottom360 = 0, Right360 = 1, Top360 = 2, Left360 = 3 };

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    // A change marks everything dirty.
    void SetSprite(std::shared_ptr<Sprite> sprite);
    const std::shared_ptr<Sprite>& overrideSprite() const { return overrideSprite_; }
    void SetOverrideSprite(std::shared_ptr<Sprite> sprite);
    // The override sprite when set, else the sprite.
    const std::shared_ptr<Sprite>& activeSprite() const {
        return overrideSprite_ ? overrideSprite_ : sprite_;
    }

    Type type() const { return type_; }
    void SetType(Type type);
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool on);
    bool fillCenter() const { return fillCenter_; }
    void SetFillCenter(bool on);
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod method);
    // Kept within [0, 1] (NaN counts as 0).
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool on);
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin);

    // Sprite pixels per layout unit: the sprite's pixels per unit (100 without one) over the
    // canvas's reference pixels per unit (100 without a canvas).
    float pixelsPerUnit() const;
    bool hasBorder() const { return activeSprite() && activeSprite()->hasBorder(); }
    // The sprite's texture, else the material's main texture, else the white texture.
    std::shared_ptr<Texture> mainTexture() const override;
    // Sizes the rectangle to the sprite's pixels: the anchors meet at their minimum and the
    // size delta becomes the sprite's size over pixelsPerUnit.
    void SetNativeSize();

    std::shared_ptr<Component> CloneOnto(SceneObject& copy) const override;

protected:
    void OnBuildMesh(MeshBuilder& vh) override;
    // (x0, y0, x1, y1) of the sprite's drawn area in local units.
    Vector4 GetDrawingDimensions(bool shouldPreserveAspect) const;
    void GenerateSimpleSprite(MeshBuilder& vh, bool preserveAspect) const;
    void GenerateSlicedSprite(MeshBuilder& vh) const;
    void GenerateTiledSprite(MeshBuilder& vh) const;
    void GenerateFilledSprite(MeshBuilder& vh, bool preserveAspect) const;
    void CopyImageSettings(const Image& from);

    // Set directly by subclasses that switch the type while marking (no second mark).
    Type type_ = Type::Simple;

private:
    std::shared_ptr<Sprite> sprite_;
    std::shared_ptr<Sprite> overrideSprite_;
    bool preserveAspect_ = false;
    bool fillCenter_ = true;
    FillMethod fillMethod_ = FillMethod::Radial360;
    float fillAmount_ = 1;
    bool fillClockwise_ = true;
    int fillOrigin_ = 0;
};

}  // namespace vorn::engine::ui
