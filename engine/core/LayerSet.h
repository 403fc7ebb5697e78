#pragma once

#include <string>
#include <string_view>

namespace vorn::engine {

// The 32 rendering layers and their names. Layers 0, 1, 2, 4 and 5 are built in ("Default",
// "TransparentFX", "Ignore Raycast", "Water", "UI"); the others are named by the project.
// The name table sits behind a mutex, so any thread may read it.
class LayerSet {
public:
    static constexpr int kLayerCount = 32;

    // The layer of that name, or -1 when no layer has it.
    static int NameToLayer(std::string_view name);
    // "" for an unnamed layer or one outside [0, 31].
    static std::string LayerToName(int layer);
    // Names (or, with "", unnames) a project layer; false for a built-in layer, one outside
    // [0, 31], or a name another layer already has.
    static bool SetLayerName(int layer, std::string_view name);
    // Back to the built-in names only.
    static void ResetLayerNames();
};

}  // namespace vorn::engine
