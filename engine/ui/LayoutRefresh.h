#pragma once

namespace vorn::engine::ui {

class UiRect;

// Layout at once, outside a canvas update. Main thread only.
class LayoutRefresh {
public:
    // Runs the layout stage of every active layout group at and below the rectangle's object
    // now, each parent before its children, so the children have their places when it returns.
    static void RefreshLayoutNow(UiRect& rect);
};

}  // namespace vorn::engine::ui
