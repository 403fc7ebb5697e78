#pragma once

#include <vector>

#include "engine/ui/UiVertex.h"

namespace vorn::engine::ui {

// The triangles of a UI mesh as it is built: a graphic fills it in its mesh-population step
// and each mesh effect beside the graphic may rewrite it. A triangle names three vertices
// that already exist; one that does not is refused (reported, not added). A mesh holds at
// most kMaxVertices vertices: more are refused, so a runaway setting cannot exhaust memory.
// Main thread only.
class MeshBuilder {
public:
    static constexpr int kMaxVertices = 65000;

    void Clear();
    int currentVertCount() const { return static_cast<int>(vertices_.size()); }
    int currentIndexCount() const { return static_cast<int>(indices_.size()); }

    // False when the mesh is full.
    bool AddVert(const UiVertex& vertex);
    bool AddVert(const Vector3& position, const ByteColor& color, const Vector4& uv0);
    // False (and nothing added) when an index names no vertex.
    bool AddTriangle(int idx0, int idx1, int idx2);
    // Four corners in order, then the triangles (0, 1, 2) and (2, 3, 0) over them.
    void AddUIVertexQuad(const UiVertex (&quad)[4]);
    // An axis-aligned quad in one colour from s = currentVertCount(): the corners
    // (min.x, min.y), (min.x, max.y), (max.x, max.y), (max.x, min.y) with the texture
    // coordinates in the same pattern, and the triangles (s, s+1, s+2), (s+2, s+3, s).
    void AddQuad(const Vector2& posMin, const Vector2& posMax, const ByteColor& color,
                 const Vector2& uvMin, const Vector2& uvMax);
    // Replaces the content by the stream: three vertices per triangle (a trailing one or two
    // are dropped).
    void AddUIVertexTriangleStream(const std::vector<UiVertex>& stream);
    // The content as a triangle stream, into a list the caller owns (cleared first).
    void GetUIVertexStream(std::vector<UiVertex>& stream) const;

    // Index i must be below currentVertCount(); an index beyond is ignored (or a plain vertex).
    UiVertex PopulateUIVertex(int i) const;
    void SetUIVertex(const UiVertex& vertex, int i);

    const std::vector<UiVertex>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }

private:
    std::vector<UiVertex> vertices_;
    std::vector<int> indices_;
    bool fullReported_ = false;  // one report per filling
};

}  // namespace vorn::engine::ui
