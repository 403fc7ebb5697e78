/*
 * Arranges child rectangles in a row, a column or a grid inside a padded parent rectangle. A
 * changed setting calls SetDirty, which queues the group; at the layout stage Rebuild works out
 * the inner area, gathers the children and hands both to the subclass's Arrange. Arrange uses
 * AlignedOffset to position the block and Place to write each child's rectangle. Offsets are
 * measured from the parent's top-left corner and grow downward. Rows and columns keep the sizes
 * the children have, while the grid imposes its cell size.
 */
#include "engine/ui/ChildLayout.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/MainThreadCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"

namespace vorn::engine::ui {

void ChildLayout::SetPadding(const EdgeInsets& padding) {
    VORN_MAIN_THREAD_ONLY("ChildLayout::SetPadding");
    padding_ = padding;
    SetDirty();
}

void ChildLayout::SetChildAlignment(TextAlignment alignment) {
    VORN_MAIN_THREAD_ONLY("ChildLayout::SetChildAlignment");
    childAlignment_ = alignment;
    SetDirty();
}

void ChildLayout::SetDirty() {
    VORN_MAIN_THREAD_ONLY("ChildLayout::SetDirty");
    // An inactive group is not queued; OnEnabled marks it when it comes back.
    if (IsActive()) CanvasRefreshList::RegisterCanvasElementForLayoutRebuild(*this);
}

void ChildLayout::MarkLayoutForRebuild(SceneObject& object) {
    VORN_MAIN_THREAD_ONLY("ChildLayout::MarkLayoutForRebuild");
    if (CanvasRefreshList::IsRebuildingLayout()) return;
    // Goes one level up and no further. Objects without a layout group are passed over.
    for (SceneObject* o : {&object, object.parent()}) {
        if (!o) continue;
        for (auto& c : o->components())
            if (auto* group = dynamic_cast<ChildLayout*>(c.get()); group && !c->IsDestroyed())
                group->SetDirty();
    }
}

void ChildLayout::OnEnabled() {
    // The callback holds the group weakly, so it does not keep the group alive and does nothing
    // once the group is gone.
    std::weak_ptr<Component> self = weak_from_this();
    willRenderId_ = Canvas::AddWillRenderCanvases([self] {
        if (auto c = self.lock()) static_cast<ChildLayout&>(*c).SetDirty();
    });
    // Queues the first layout at once instead of waiting for the callback.
    SetDirty();
}

void ChildLayout::OnDisable() {
    Canvas::RemoveWillRenderCanvases(willRenderId_);
    willRenderId_ = 0;
    // Starting from the parent, this marks the groups on the parent and the grandparent, not those
    // on this object.
    if (auto* object = sceneObject(); object && object->parent())
        MarkLayoutForRebuild(*object->parent());
}

void ChildLayout::Rebuild(CanvasRefreshStage stage) {
    // Rebuild is called for several stages but works in one. Activity is checked again because the
    // group may have been disabled after it was queued.
    if (stage != CanvasRefreshStage::Layout || !IsActive()) return;
    auto* object = sceneObject();
    auto own = object ? object->Get<UiRect>() : nullptr;
    if (!own) return;
    const Rect r = own->rect();
    // The origin is the lower-left corner, so left and bottom padding shift it. A 200 x 100
    // rectangle with left 10, right 20, top 5 and bottom 15 leaves 170 x 80, moved by (10, 15).
    // Padding larger than the rectangle gives a negative size, which is not clamped.
    const Rect inner{r.x + padding_.left, r.y + padding_.bottom,
                     r.width - padding_.left - padding_.right,
                     r.height - padding_.top - padding_.bottom};
    Arrange(LayoutChildren(), inner);
}

// Keeps the order of the object's children, which decides their places. The pointers do not own
// the rectangles and are meant for use within the same rebuild.
std::vector<UiRect*> ChildLayout::LayoutChildren() const {
    std::vector<UiRect*> children;
    if (!sceneObject()) return children;
    for (auto* child : sceneObject()->children()) {
        if (!child->activatedInTree()) continue;
        if (auto rt = child->Get<UiRect>()) children.push_back(rt.get());
    }
    return children;
}

void ChildLayout::Place(UiRect& child, float left, float top, const Vector2& size) {
    child.SetAnchorMin({0, 1});
    child.SetAnchorMax({0, 1});
    child.SetSizeDelta(size);
    const Vector2 pivot = child.pivot();
    // The position is that of the pivot, with y pointing up. Left 10, top 20, size 100 x 40 and a
    // centred pivot give (60, -40).
    child.SetAnchoredPosition({left + size.x * pivot.x, -top - size.y * (1 - pivot.y)});
}

float ChildLayout::AlignedOffset(int axis, float block, float available) const {
    const int a = static_cast<int>(childAlignment_);
    // Relies on the alignment values running row by row, three to a row: value 5 gives 5 % 3 = 2
    // (right) and 5 / 3 = 1 (middle).
    const int step = axis == 0 ? a % 3 : a / 3;  // 0 start, 1 middle, 2 end
    // A block of 60 in 100 gets offset 0, 20 or 40. A block larger than the space gets a negative
    // offset and sticks out.
    return (available - block) * static_cast<float>(step) / 2;
}

void RowLayout::SetSpacing(float spacing) {
    spacing_ = spacing;
    SetDirty();
}

void RowLayout::Arrange(const std::vector<UiRect*>& children, const Rect& inner) {
    float width = 0;
    // Spacing counts only between children: three of width 50 with spacing 10 make 170.
    for (size_t i = 0; i < children.size(); ++i)
        width += children[i]->size().x + (i ? spacing_ : 0);
    float x = padding().left + AlignedOffset(0, width, inner.width);
    for (auto* child : children) {
        const Vector2 size = child->size();
        // Across the row each child is aligned by its own height, not by the tallest one.
        const float top = padding().top + AlignedOffset(1, size.y, inner.height);
        Place(*child, x, top, size);
        x += size.x + spacing_;
    }
}

void ColumnLayout::SetSpacing(float spacing) {
    spacing_ = spacing;
    SetDirty();
}

// The row's method with the axes swapped: the heights form the block, and each child is aligned
// horizontally by its own width.
void ColumnLayout::Arrange(const std::vector<UiRect*>& children, const Rect& inner) {
    float height = 0;
    for (size_t i = 0; i < children.size(); ++i)
        height += children[i]->size().y + (i ? spacing_ : 0);
    float y = padding().top + AlignedOffset(1, height, inner.height);
    for (auto* child : children) {
        const Vector2 size = child->size();
        const float left = padding().left + AlignedOffset(0, size.x, inner.width);
        Place(*child, left, y, size);
        y += size.y + spacing_;
    }
}

void GridLayout::SetCellSize(const Vector2& size) {
    cellSize_ = size;
    SetDirty();
}

void GridLayout::SetSpacing(const Vector2& spacing) {
    spacing_ = spacing;
    SetDirty();
}

void GridLayout::SetConstraint(Constraint constraint) {
    constraint_ = constraint;
    SetDirty();
}

void GridLayout::SetConstraintCount(int count) {
    // Arrange divides by this count, so it must not be zero.
    constraintCount_ = std::max(count, 1);
    SetDirty();
}

void GridLayout::Arrange(const std::vector<UiRect*>& children, const Rect& inner) {
    // With no children the clamp below would get an upper bound of 0 under its lower bound of 1,
    // which std::clamp does not allow.
    if (children.empty()) return;
    const auto n = static_cast<int>(children.size());
    int columns = 1;
    if (constraint_ == Constraint::FixedColumnCount) {
        columns = constraintCount_;
    } else if (constraint_ == Constraint::FixedRowCount) {
        // Rounds up: 7 children in 3 rows need (7 + 2) / 3 = 3 columns.
        columns = (n + constraintCount_ - 1) / constraintCount_;
    } else {
        // The last column needs no spacing after it, so one spacing is added to the width: for
        // width 320, cells of 100 and spacing 10, 330 / 110 = 3 columns fit. A pitch of zero or
        // less is kept out of the division.
        const float pitch = cellSize_.x + spacing_.x;
        const float fit = pitch > 0 ? std::floor((inner.width + spacing_.x) / pitch) : 1;
        columns = fit >= 1 && fit < static_cast<float>(n) ? static_cast<int>(fit) : n;
    }
    // A fixed count of 5 with 3 children becomes 3, so the alignment sees only columns in use.
    columns = std::clamp(columns, 1, n);
    const int rows = (n + columns - 1) / columns;
    const float blockW =
        static_cast<float>(columns) * cellSize_.x + static_cast<float>(columns - 1) * spacing_.x;
    const float blockH =
        static_cast<float>(rows) * cellSize_.y + static_cast<float>(rows - 1) * spacing_.y;
    // The block is aligned as a whole; a partly filled last row still starts at its left edge.
    const float left0 = padding().left + AlignedOffset(0, blockW, inner.width);
    const float top0 = padding().top + AlignedOffset(1, blockH, inner.height);
    for (int i = 0; i < n; ++i) {
        // With 3 columns, child 4 lands in column 1, row 1, both counted from 0.
        const int col = i % columns, row = i / columns;
        Place(*children[static_cast<size_t>(i)],
              left0 + static_cast<float>(col) * (cellSize_.x + spacing_.x),
              top0 + static_cast<float>(row) * (cellSize_.y + spacing_.y), cellSize_);
    }
}

}  // namespace vorn::engine::ui

namespace vorn::engine::ui {

// The fields are written directly instead of through the setters, so copying them marks nothing
// dirty.
std::shared_ptr<Component> RowLayout::CloneOnto(SceneObject& copy) const {
    auto c = copy.Attach<RowLayout>();
    c->CopyLayoutSettings(*this);
    c->spacing_ = spacing_;
    return c;
}

std::shared_ptr<Component> ColumnLayout::CloneOnto(SceneObject& copy) const {
    auto c = copy.Attach<ColumnLayout>();
    c->CopyLayoutSettings(*this);
    c->spacing_ = spacing_;
    return c;
}

std::shared_ptr<Component> GridLayout::CloneOnto(SceneObject& copy) const {
    auto c = copy.Attach<GridLayout>();
    c->CopyLayoutSettings(*this);
    c->cellSize_ = cellSize_;
    c->spacing_ = spacing_;
    c->constraint_ = constraint_;
    c->constraintCount_ = constraintCount_;
    return c;
}

}  // namespace vorn::engine::ui
