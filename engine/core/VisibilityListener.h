#pragma once

namespace vorn::engine {

// A component that hears when a renderer of its object comes into some camera's view or
// leaves the view of every one (see Renderer::SetVisible). Main thread.
class VisibilityListener {
public:
    virtual ~VisibilityListener() = default;
    virtual void OnBecameVisible() = 0;
    virtual void OnBecameInvisible() = 0;
};

}  // namespace vorn::engine
