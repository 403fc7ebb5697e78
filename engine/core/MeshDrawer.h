#pragma once

#include "engine/core/Renderer.h"

namespace vorn::engine {

// Draws a mesh with its materials. Renderers of a higher priority are drawn later, over those
// of a lower one; 0 by default. Main thread only.
class MeshDrawer : public Renderer {
public:
    int rendererPriority() const { return rendererPriority_; }
    void SetRendererPriority(int priority) { rendererPriority_ = priority; }

private:
    int rendererPriority_ = 0;
};

}  // namespace vorn::engine
