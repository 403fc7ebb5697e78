#pragma once

#include <vector>

#include "engine/core/Clone.h"
#include "engine/core/Vectors.h"
#include "engine/ui/CanvasRefreshList.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponent.h"

namespace vorn::engine {
class SceneObject;
}

namespace vorn::engine::ui {

class UiRect;

// Space kept free inside a layout group's rectangle.
struct EdgeInsets {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// Places the active children of its object (those with a rectangle) inside its rectangle at
// the layout stage of a canvas update: each child is anchored at the top-left corner and
// given its place and size. The stand-in has no change notifications for children, so an
// enabled group lays out again at every canvas update. A copy keeps the settings.
// Main thread only.
class ChildLayout : public UiComponent, public ICanvasRefreshable, public Cloneable {
public:
    const EdgeInsets& padding() const { return padding_; }
    void SetPadding(const EdgeInsets& padding);
    // How the block of children sits in the space left by the padding.
    TextAlignment childAlignment() const { return childAlignment_; }
    void SetChildAlignment(TextAlignment alignment);

    // Registers the group for a layout rebuild when active.
    void SetDirty();
    // Marks the layout groups on the object and on its parent for a rebuild (skipped while a
    // layout rebuild runs: the running one places the object).
    static void MarkLayoutForRebuild(SceneObject& object);

    void Rebuild(CanvasRefreshStage stage) override;

protected:
    void OnEnabled() override;
    void OnDisable() override;
    void CopyLayoutSettings(const ChildLayout& from) {
        padding_ = from.padding_;
        childAlignment_ = from.childAlignment_;
    }
    // Places the children; sizes are those the children have.
    virtual void Arrange(const std::vector<UiRect*>& children, const Rect& inner) = 0;
    std::vector<UiRect*> LayoutChildren() const;
    // Puts a child's rectangle at (x, y) from the inner area's top-left corner, with a size.
    static void Place(UiRect& child, float left, float top, const Vector2& size);
    // The offset of a block of the given size inside the inner area along one axis
    // (0 x, 1 y), by the alignment.
    float AlignedOffset(int axis, float block, float available) const;

private:
    EdgeInsets padding_;
    TextAlignment childAlignment_ = TextAlignment::UpperLeft;
    int willRenderId_ = 0;
};

// Children side by side from left to right, spacing apart.
class RowLayout : public ChildLayout {
public:
    float spacing() const { return spacing_; }
    void SetSpacing(float spacing);
    std::shared_ptr<Component> CloneOnto(SceneObject& copy) const override;

protected:
    void Arrange(const std::vector<UiRect*>& children, const Rect& inner) override;

private:
    float spacing_ = 0;
};

// Children one below the other from the top, spacing apart.
class ColumnLayout : public ChildLayout {
public:
    float spacing() const { return spacing_; }
    void SetSpacing(float spacing);
    std::shared_ptr<Component> CloneOnto(SceneObject& copy) const override;

protected:
    void Arrange(const std::vector<UiRect*>& children, const Rect& inner) override;

private:
    float spacing_ = 0;
};

// Children in cells of one size, row by row from the top-left corner. The column count is
// fixed by the constraint, or as many as fit (at least one).
class GridLayout : public ChildLayout {
public:
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    const Vector2& cellSize() const { return cellSize_; }
    void SetCellSize(const Vector2& size);
    const Vector2& spacing() const { return spacing_; }
    void SetSpacing(const Vector2& spacing);
    Constraint constraint() const { return constraint_; }
    void SetConstraint(Constraint constraint);
    int constraintCount() const { return constraintCount_; }
    // At least 1.
    void SetConstraintCount(int count);
    std::shared_ptr<Component> CloneOnto(SceneObject& copy) const override;

protected:
    void Arrange(const std::vector<UiRect*>& children, const Rect& inner) override;

private:
    Vector2 cellSize_{100, 100};
    Vector2 spacing_;
    Constraint constraint_ = Constraint::Flexible;
    int constraintCount_ = 2;
};

}  // namespace vorn::engine::ui
