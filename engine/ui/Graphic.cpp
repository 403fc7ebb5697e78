/*
 * Keeps a drawable UI element's colour, material and mesh, and puts off rebuilding them until the
 * canvas update. Setters mark what changed; a vertex or material mark sets a flag, queues the
 * graphic and raises callbacks. At the PreRender stage Rebuild clears each flag and does the
 * marked work, with UpdateGeometry passing one builder through OnBuildMesh and then the mesh
 * modifiers. Layout marks take another path, to the ChildLayout groups around the object.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasSpace.h"
#include "engine/ui/ChildLayout.h"
#include "engine/ui/UiRect.h"

namespace vorn::engine::ui {
namespace {
// Stored as an int in each callback and matched by Raise.
enum Kind { kLayout, kVertices, kMaterial };
}

void Graphic::SetColor(const Color& color) {
    VORN_MAIN_THREAD_ONLY("Graphic::SetColor");
    if (color == color_) return;
    color_ = color;
    SetVerticesDirty();
}

const std::shared_ptr<Material>& Graphic::defaultGraphicMaterial() {
    VORN_MAIN_THREAD_ONLY("Graphic::defaultGraphicMaterial");
    // Made on the first call and then shared, so a change to it reaches every graphic that falls
    // back on it.
    static const std::shared_ptr<Material> material = std::make_shared<Material>("Default UI");
    return material;
}

std::shared_ptr<Material> Graphic::material() const {
    VORN_MAIN_THREAD_ONLY("Graphic::material");
    return material_ ? material_ : defaultMaterial();
}

void Graphic::SetMaterial(std::shared_ptr<Material> material) {
    VORN_MAIN_THREAD_ONLY("Graphic::SetMaterial");
    // Compares with the graphic's own material, not the one in effect. Passing null goes back to
    // the default.
    if (material == material_) return;
    material_ = std::move(material);
    SetMaterialDirty();
}

UiRect* Graphic::uiRect() const {
    VORN_MAIN_THREAD_ONLY("Graphic::uiRect");
    return sceneObject() ? sceneObject()->Get<UiRect>().get() : nullptr;
}

Canvas* Graphic::canvas() const {
    VORN_MAIN_THREAD_ONLY("Graphic::canvas");
    return sceneObject() ? CanvasSpace::FindCanvas(*sceneObject()) : nullptr;
}

Rect Graphic::GetPixelAdjustedRect() const {
    VORN_MAIN_THREAD_ONLY("Graphic::GetPixelAdjustedRect");
    auto* rt = uiRect();
    return rt ? rt->rect() : Rect{};
}

void Graphic::SetAllDirty() {
    VORN_MAIN_THREAD_ONLY("Graphic::SetAllDirty");
    SetLayoutDirty();
    SetVerticesDirty();
    SetMaterialDirty();
}

void Graphic::SetLayoutDirty() {
    VORN_MAIN_THREAD_ONLY("Graphic::SetLayoutDirty");
    if (!IsActive()) return;
    // The graphic keeps no layout flag and does not queue itself; the layout groups do the work.
    if (auto* object = sceneObject()) ChildLayout::MarkLayoutForRebuild(*object);
    Raise(kLayout);
}

void Graphic::SetVerticesDirty() {
    VORN_MAIN_THREAD_ONLY("Graphic::SetVerticesDirty");
    if (!IsActive()) return;
    // Flag and registration belong together: registering gets Rebuild called, and the flag tells
    // it what to do.
    verticesDirty_ = true;
    CanvasRefreshList::RegisterCanvasElementForGraphicRebuild(*this);
    Raise(kVertices);
}

void Graphic::SetMaterialDirty() {
    VORN_MAIN_THREAD_ONLY("Graphic::SetMaterialDirty");
    if (!IsActive()) return;
    materialDirty_ = true;
    CanvasRefreshList::RegisterCanvasElementForGraphicRebuild(*this);
    Raise(kMaterial);
}

int Graphic::RegisterDirtyLayoutCallback(std::function<void()> fn) {
    VORN_MAIN_THREAD_ONLY("Graphic::RegisterDirtyLayoutCallback");
    callbacks_.push_back({nextCallbackId_, kLayout, std::move(fn)});
    // The three kinds share one counter, so an id alone is enough for UnregisterDirtyCallback.
    return nextCallbackId_++;
}

int Graphic::RegisterDirtyVerticesCallback(std::function<void()> fn) {
    VORN_MAIN_THREAD_ONLY("Graphic::RegisterDirtyVerticesCallback");
    callbacks_.push_back({nextCallbackId_, kVertices, std::move(fn)});
    return nextCallbackId_++;
}

int Graphic::RegisterDirtyMaterialCallback(std::function<void()> fn) {
    VORN_MAIN_THREAD_ONLY("Graphic::RegisterDirtyMaterialCallback");
    callbacks_.push_back({nextCallbackId_, kMaterial, std::move(fn)});
    return nextCallbackId_++;
}

void Graphic::UnregisterDirtyCallback(int id) {
    VORN_MAIN_THREAD_ONLY("Graphic::UnregisterDirtyCallback");
    std::erase_if(callbacks_, [id](const Callback& c) { return c.id == id; });
}

// Works through a copy of the list: a callback added during the round waits for the next one, and
// one removed during the round may still be called in it.
void Graphic::Raise(int kind) {
    auto callbacks = callbacks_;  // a callback may register or remove callbacks
    for (auto& c : callbacks) {
        if (c.kind != kind || !c.fn) continue;
        try {
            c.fn();
        } catch (...) {
            Debug::LogException(std::current_exception());
        }
    }
}

void Graphic::Rebuild(CanvasRefreshStage stage) {
    if (stage != CanvasRefreshStage::PreRender || IsDestroyed()) return;
    if (verticesDirty_) {
        // Cleared before the work, so a mark set during UpdateGeometry is not lost. If the work
        // throws, the flag stays clear until the next mark.
        verticesDirty_ = false;
        UpdateGeometry();
    }
    if (materialDirty_) {
        materialDirty_ = false;
        UpdateMaterial();
    }
}

bool Graphic::IsRaycastLocationValid(const Vector2& /*localPoint*/) const {
    VORN_MAIN_THREAD_ONLY("Graphic::IsRaycastLocationValid");
    return true;
}

// A new size affects both the surrounding layout and the quad's corners.
void Graphic::OnUiRectDimensionsChange() {
    SetLayoutDirty();
    SetVerticesDirty();
}

void Graphic::OnBuildMesh(MeshBuilder& vh) {
    const Rect r = GetPixelAdjustedRect();
    const ByteColor c = ByteColor::FromColor(color_);
    // The corners go clockwise from the lower left, with texture coordinates from 0 to 1. The
    // triangles share the diagonal from 0 to 2, and their indices count on a builder that starts
    // empty. Without a rectangle all four corners fall on the origin.
    vh.AddVert({r.xMin(), r.yMin(), 0}, c, {0, 0, 0, 0});
    vh.AddVert({r.xMin(), r.yMax(), 0}, c, {0, 1, 0, 0});
    vh.AddVert({r.xMax(), r.yMax(), 0}, c, {1, 1, 0, 0});
    vh.AddVert({r.xMax(), r.yMin(), 0}, c, {1, 0, 0, 0});
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

void Graphic::UpdateGeometry() {
    MeshBuilder vh;
    OnBuildMesh(vh);
    if (auto* object = sceneObject()) {
        auto components = object->components();  // an effect may add or remove components
        // Each modifier gets the mesh as the previous one left it, so component order matters. One
        // destroyed by an earlier modifier is skipped.
        for (auto& c : components) {
            auto* modifier = dynamic_cast<IMeshTweak*>(c.get());
            if (!modifier || c->IsDestroyed()) continue;
            // A modifier that throws does not stop the rest, but whatever it had already changed
            // in the builder stays.
            try {
                modifier->TweakMesh(vh);
            } catch (...) {
                Debug::LogException(std::current_exception());
            }
        }
    }
    // Stored only at the end: if OnBuildMesh throws, the previous mesh and the count remain as
    // they were.
    canvasMesh_.vertices = vh.vertices();
    canvasMesh_.indices = vh.indices();
    ++meshBuildCount_;
}

void Graphic::OnEnabled() {
    // Marks made while inactive were dropped, so everything has to be marked again.
    SetAllDirty();
}

void Graphic::OnDisable() {
    CanvasRefreshList::UnRegisterCanvasElementForRebuild(*this);
    // Calls the layout groups directly, because SetLayoutDirty does nothing for an inactive
    // graphic.
    if (auto* object = sceneObject()) ChildLayout::MarkLayoutForRebuild(*object);
}

void Graphic::OnDestroy() {
    CanvasRefreshList::UnRegisterCanvasElementForRebuild(*this);
}

// The copy shares the material object. The mesh, the dirty flags and the callbacks are not carried
// over, and nothing is marked here.
void Graphic::CopyGraphicSettings(const Graphic& from) {
    color_ = from.color_;
    raycastTarget_ = from.raycastTarget_;
    material_ = from.material_;
}

}  // namespace vorn::engine::ui
