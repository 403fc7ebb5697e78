#include "engine/ui/BaseMeshEffect.h"

#include "engine/core/GameObject.h"

namespace vorn::engine::ui {

Graphic* BaseMeshEffect::graphic() const {
    return gameObject() ? gameObject()->GetComponent<Graphic>().get() : nullptr;
}

void BaseMeshEffect::MarkGraphic() const {
    if (auto* g = graphic()) g->SetVerticesDirty();
}

}  // namespace vorn::engine::ui
