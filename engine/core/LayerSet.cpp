/*
 * Maps layer numbers to names through one fixed table, where an empty string marks an unnamed
 * layer. Lookups and changes take the table's mutex, and both searches scan from layer 0 upwards.
 * Names stay unique because SetLayerName refuses one held elsewhere.
 */
#include "engine/core/LayerSet.h"

#include <array>

#include "engine/core/ThreadSafety.h"

namespace vorn::engine {
namespace {

bool IsBuiltIn(int layer) {
    return layer == 0 || layer == 1 || layer == 2 || layer == 4 || layer == 5;
}

struct Names {
    vorn::Mutex mutex;
    std::array<std::string, LayerSet::kLayerCount> table GUARDED_BY(mutex);
    // Reset requires the mutex, so the constructor takes it too.
    Names() {
        vorn::MutexLock lock(mutex);
        Reset();
    }
    void Reset() REQUIRES(mutex) {
        table = {};
        table[0] = "Default";
        table[1] = "TransparentFX";
        table[2] = "Ignore Raycast";
        table[4] = "Water";
        table[5] = "UI";
    }
};

Names& names() {
    static Names n;
    return n;
}

}  // namespace

int LayerSet::NameToLayer(std::string_view name) {
    // Unnamed layers hold "", so without this test an empty name would match layer 3 after a
    // reset.
    if (name.empty()) return -1;
    auto& n = names();
    vorn::MutexLock lock(n.mutex);
    for (int i = 0; i < kLayerCount; ++i)
        if (n.table[i] == name) return i;
    return -1;
}

std::string LayerSet::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    auto& n = names();
    vorn::MutexLock lock(n.mutex);
    return n.table[layer];
}

bool LayerSet::SetLayerName(int layer, std::string_view name) {
    if (layer < 0 || layer >= kLayerCount || IsBuiltIn(layer)) return false;
    auto& n = names();
    vorn::MutexLock lock(n.mutex);
    // Many layers may share "", so only real names are checked; skipping the layer itself lets it
    // be given its present name again.
    if (!name.empty())
        for (int i = 0; i < kLayerCount; ++i)
            if (i != layer && n.table[i] == name) return false;
    n.table[layer] = std::string(name);
    return true;
}

void LayerSet::ResetLayerNames() {
    auto& n = names();
    vorn::MutexLock lock(n.mutex);
    n.Reset();
}

}  // namespace vorn::engine
