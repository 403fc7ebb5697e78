#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vectors.h"

namespace vorn::engine {

// A mesh asset: vertex positions, optional per-vertex 32-bit colours and first texture
// coordinates (either list may be shorter than the vertices, or empty), and a triangle list
// of three vertex indices per triangle. Plain data; main thread only, as every engine object.
struct Mesh {
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<ByteColor> colors32;
    std::vector<Vector2> uv;
    std::vector<int> triangles;

    int vertexCount() const { return static_cast<int>(vertices.size()); }
};

}  // namespace vorn::engine
