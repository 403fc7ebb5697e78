#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Sprite.h"

namespace vorn::launcher {

// Pictures a launch screen picks by number, set on the template. Main thread only.
class LaunchImageResourceList : public engine::Component {
public:
    std::vector<std::shared_ptr<engine::ui::Sprite>> ImageList;

    // The picture at index, or null outside the list.
    std::shared_ptr<engine::ui::Sprite> At(int index) const {
        if (index < 0 || index >= static_cast<int>(ImageList.size())) return nullptr;
        return ImageList[static_cast<size_t>(index)];
    }
};

}  // namespace vorn::launcher
