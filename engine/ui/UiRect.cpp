/*
 * Works out sizes, positions and scales on demand by walking up the tree and caches none of them,
 * so a change in a parent shows in the next query. Changes to anchors, pivot or size delta travel
 * the other way, through DimensionsChanged, which walks down and calls the hook of the UI
 * components. Moving or scaling a rectangle calls no hook.
 */
#include "engine/ui/UiRect.h"

#include <vector>

#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiComponent.h"

namespace vorn::engine::ui {

Vector3 UiRect::lossyScale() const {
    VORN_MAIN_THREAD_ONLY("UiRect::lossyScale");
    Vector3 s = localScale_;
    // A node without a rectangle is passed over and the walk goes on to the root, unlike
    // parentRect, which looks only at the direct parent.
    for (auto* node = sceneObject() ? sceneObject()->parent() : nullptr; node;
         node = node->parent()) {
        if (auto rt = node->Get<UiRect>()) {
            s.x *= rt->localScale_.x;
            s.y *= rt->localScale_.y;
            s.z *= rt->localScale_.z;
        }
    }
    return s;
}

Vector3 UiRect::InverseTransformPoint(const Vector3& world) const {
    VORN_MAIN_THREAD_ONLY("UiRect::InverseTransformPoint");
    const Vector3 s = lossyScale();
    auto div = [](float v, float k) { return k == 0 ? 0.0f : v / k; };
    return {div(world.x - position_.x, s.x), div(world.y - position_.y, s.y),
            div(world.z - position_.z, s.z)};
}

Vector3 UiRect::TransformPoint(const Vector3& local) const {
    VORN_MAIN_THREAD_ONLY("UiRect::TransformPoint");
    const Vector3 s = lossyScale();
    return {position_.x + local.x * s.x, position_.y + local.y * s.y, position_.z + local.z * s.z};
}

UiRect* UiRect::parentRect() const {
    VORN_MAIN_THREAD_ONLY("UiRect::parentRect");
    auto* parent = sceneObject() ? sceneObject()->parent() : nullptr;
    return parent ? parent->Get<UiRect>().get() : nullptr;
}

Vector2 UiRect::size() const {
    VORN_MAIN_THREAD_ONLY("UiRect::size");
    const auto* parent = parentRect();
    // The recursion ends at a node without a parent rectangle, whose size is its size delta alone.
    // In a parent 400 wide, anchors 0.25 and 0.75 with a size delta of 20 give 400 * 0.5 + 20 =
    // 220.
    const Vector2 parentSize = parent ? parent->size() : Vector2{};
    return {parentSize.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
            parentSize.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
}

void UiRect::SetSize(const Vector2& size) {
    VORN_MAIN_THREAD_ONLY("UiRect::SetSize");
    const Vector2 now = this->size();
    // Only the difference is added, since the share from the anchors stays as it is: going from
    // 220 to 300 raises a size delta of 20 to 100.
    SetSizeDelta(sizeDelta_ + (size - now));
}

void UiRect::SetSizeWithCurrentAnchors(Axis axis, float size) {
    VORN_MAIN_THREAD_ONLY("UiRect::SetSizeWithCurrentAnchors");
    Vector2 s = this->size();
    (axis == Axis::Horizontal ? s.x : s.y) = size;
    SetSize(s);
}

Rect UiRect::rect() const {
    VORN_MAIN_THREAD_ONLY("UiRect::rect");
    const Vector2 s = size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vector2 UiRect::localPositionInParent() const {
    VORN_MAIN_THREAD_ONLY("UiRect::localPositionInParent");
    const auto* parent = parentRect();
    // For a parent 400 wide with pivot 0.5, p.x is -200. Anchors 0 and 0.5 with an own pivot of
    // 0.5 give the fraction 0.25, so the reference lies at -200 + 100 = -100.
    const Rect p = parent ? parent->rect() : Rect{};
    // The anchors' reference point: the anchor box's point at the pivot's fractions.
    const Vector2 reference{
        p.x + p.width * (anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x),
        p.y + p.height * (anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y)};
    return reference + anchoredPosition_;
}

void UiRect::SetAnchorMin(const Vector2& anchor) {
    VORN_MAIN_THREAD_ONLY("UiRect::SetAnchorMin");
    // An equal value returns early, which spares a walk over the whole subtree.
    if (anchor == anchorMin_) return;
    anchorMin_ = anchor;
    DimensionsChanged();
}

void UiRect::SetAnchorMax(const Vector2& anchor) {
    VORN_MAIN_THREAD_ONLY("UiRect::SetAnchorMax");
    if (anchor == anchorMax_) return;
    anchorMax_ = anchor;
    DimensionsChanged();
}

void UiRect::SetPivot(const Vector2& pivot) {
    VORN_MAIN_THREAD_ONLY("UiRect::SetPivot");
    if (pivot == pivot_) return;
    pivot_ = pivot;
    DimensionsChanged();
}

void UiRect::SetSizeDelta(const Vector2& sizeDelta) {
    VORN_MAIN_THREAD_ONLY("UiRect::SetSizeDelta");
    if (sizeDelta == sizeDelta_) return;
    sizeDelta_ = sizeDelta;
    DimensionsChanged();
}

void UiRect::CopySettingsFrom(const UiRect& other) {
    VORN_MAIN_THREAD_ONLY("UiRect::CopySettingsFrom");
    // The fields are set directly rather than through the setters, so that the subtree is told
    // once, after all of them are in place.
    position_ = other.position_;
    anchoredPosition_ = other.anchoredPosition_;
    localScale_ = other.localScale_;
    anchorMin_ = other.anchorMin_;
    anchorMax_ = other.anchorMax_;
    pivot_ = other.pivot_;
    sizeDelta_ = other.sizeDelta_;
    DimensionsChanged();
}

std::shared_ptr<Component> UiRect::CloneOnto(SceneObject& copy) const {
    auto c = copy.Attach<UiRect>();
    c->CopySettingsFrom(*this);
    return c;
}

void UiRect::DimensionsChanged() {
    auto* object = sceneObject();
    if (!object) return;
    // Children laid out in this rectangle change with it.
    std::vector<SceneObject*> pending{object};
    while (!pending.empty()) {
        auto* node = pending.back();
        pending.pop_back();
        // A destroyed node drops out with everything below it, as its children are not queued.
        if (node->IsDestroyed()) continue;
        auto components = node->components();  // a hook may add components
        for (auto& c : components) {
            // Checked per component, since an earlier hook may have destroyed a later one in the
            // copied list.
            if (auto* ui = dynamic_cast<UiComponent*>(c.get()); ui && !c->IsDestroyed())
                ui->OnUiRectDimensionsChange();
        }
        pending.insert(pending.end(), node->children().begin(), node->children().end());
    }
}

}  // namespace vorn::engine::ui
