#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Clone.h"
#include "engine/core/Color.h"
#include "engine/core/Material.h"
#include "engine/core/Texture.h"
#include "engine/ui/CanvasRefreshList.h"
#include "engine/ui/MeshBuilder.h"
#include "engine/ui/UiComponent.h"

namespace vorn::engine::ui {

class Canvas;
class UiRect;

// The triangles a graphic hands to its canvas for drawing, in its own local units.
struct UIMesh {
    std::vector<UiVertex> vertices;
    std::vector<int> indices;
};

// A mesh effect: after a graphic has built its mesh, every mesh modifier component on the
// graphic's object, in component order, may rewrite it.
class IMeshTweak {
public:
    virtual ~IMeshTweak() = default;
    virtual void TweakMesh(MeshBuilder& vh) = 0;
};

// Something drawn on a canvas. Its mesh is rebuilt at the next canvas update after the
// vertices are marked dirty: the builder is cleared, OnBuildMesh fills it, each mesh
// modifier beside the graphic rewrites it, and the result becomes canvasMesh(). Marking
// does nothing while the graphic is not active; enabling marks everything dirty.
// Main thread only.
class Graphic : public UiComponent, public ICanvasRefreshable, public Cloneable {
public:
    // Opaque white by default; a change marks the vertices dirty.
    const Color& color() const { return color_; }
    void SetColor(const Color& color);
    // Whether pointer hits may land on the graphic.
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }

    // The material shared by graphics that have none of their own.
    static const std::shared_ptr<Material>& defaultGraphicMaterial();
    virtual std::shared_ptr<Material> defaultMaterial() const { return defaultGraphicMaterial(); }
    // The graphic's own material, else the default one.
    std::shared_ptr<Material> material() const;
    bool hasOwnMaterial() const { return material_ != nullptr; }
    // A change marks the material dirty.
    void SetMaterial(std::shared_ptr<Material> material);
    // What the mesh's first texture coordinates sample: the engine's white texture here.
    virtual std::shared_ptr<Texture> mainTexture() const { return Texture::whiteTexture(); }

    // The rectangle on the graphic's object, or null.
    UiRect* uiRect() const;
    // The nearest canvas at or above the graphic, or null.
    Canvas* canvas() const;
    // The layout rectangle in local units; the stand-in's canvases are not pixel perfect, so
    // it is the rectangle itself (a zero one without a rectangle).
    Rect GetPixelAdjustedRect() const;

    virtual void SetAllDirty();
    virtual void SetLayoutDirty();
    virtual void SetVerticesDirty();
    virtual void SetMaterialDirty();
    bool verticesDirty() const { return verticesDirty_; }
    bool materialDirty() const { return materialDirty_; }
    // Called when the marks are set; answer an id for removal.
    int RegisterDirtyLayoutCallback(std::function<void()> fn);
    int RegisterDirtyVerticesCallback(std::function<void()> fn);
    int RegisterDirtyMaterialCallback(std::function<void()> fn);
    void UnregisterDirtyCallback(int id);

    // The graphic stage rebuilds the mesh and the material when they are marked.
    void Rebuild(CanvasRefreshStage stage) override;
    // Whether a pointer at this local point hits the graphic; the whole rectangle by default.
    virtual bool IsRaycastLocationValid(const Vector2& localPoint) const;
    // The mesh last built for the canvas.
    const UIMesh& canvasMesh() const { return canvasMesh_; }
    // How often the mesh was built.
    int meshBuildCount() const { return meshBuildCount_; }

    void OnDidApplyAnimationProperties() override { SetAllDirty(); }
    // A graphic type that Clone can copy overrides this; by default it is left out.
    std::shared_ptr<Component> CloneOnto(SceneObject& /*copy*/) const override { return nullptr; }
    void OnUiRectDimensionsChange() override;

protected:
    // Fills the (cleared) builder: a quad over the rectangle in the graphic's colour.
    virtual void OnBuildMesh(MeshBuilder& vh);
    virtual void UpdateGeometry();
    virtual void UpdateMaterial() {}
    void OnEnabled() override;
    void OnDisable() override;
    void OnDestroy() override;
    // The settings every graphic has, for a copy.
    void CopyGraphicSettings(const Graphic& from);
    // For a subclass's own default colour.
    void SetColorWithoutMarking(const Color& color) { color_ = color; }

private:
    void Raise(int kind);

    Color color_ = Color::White();
    bool raycastTarget_ = true;
    std::shared_ptr<Material> material_;
    bool verticesDirty_ = false;
    bool materialDirty_ = false;
    UIMesh canvasMesh_;
    int meshBuildCount_ = 0;
    struct Callback {
        int id;
        int kind;
        std::function<void()> fn;
    };
    std::vector<Callback> callbacks_;
    int nextCallbackId_ = 1;
};

// A graphic that masks can clip; the stand-in draws no masks, so this only marks the kind.
class ClippedGraphic : public Graphic {
public:
    bool maskable() const { return maskable_; }
    void SetMaskable(bool on) { maskable_ = on; }

protected:
    void CopyGraphicSettings(const ClippedGraphic& from) {
        Graphic::CopyGraphicSettings(from);
        maskable_ = from.maskable_;
    }

private:
    bool maskable_ = true;
};

}  // namespace vorn::engine::ui
