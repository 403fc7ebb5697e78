/*
 * Collects a UI mesh as a vertex list and an index list, three indices to a triangle. Vertices go
 * in first, because AddTriangle accepts only indices of vertices already present; the quad methods
 * note the count before they start and index from there. The stream methods convert to and from a
 * flat list with three vertices per triangle.
 */
#include "engine/ui/VertexHelper.h"

#include <string>

#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"

namespace vorn::engine::ui {

void VertexHelper::Clear() {
    VORN_MAIN_THREAD_ONLY("VertexHelper::Clear");
    vertices_.clear();
    indices_.clear();
    // Lets the vertex limit be reported again for the next mesh.
    fullReported_ = false;
}

bool VertexHelper::AddVert(const UIVertex& vertex) {
    VORN_MAIN_THREAD_ONLY("VertexHelper::AddVert");
    if (currentVertCount() >= kMaxVertices) {
        // Later refusals stay silent until Clear, so that a large mesh does not flood the log.
        if (fullReported_) return false;
        fullReported_ = true;
        Debug::LogError("VertexHelper: a UI mesh holds at most " + std::to_string(kMaxVertices) +
                        " vertices; the rest are left out");
        return false;
    }
    vertices_.push_back(vertex);
    return true;
}

bool VertexHelper::AddVert(const Vector3& position, const Color32& color, const Vector4& uv0) {
    VORN_MAIN_THREAD_ONLY("VertexHelper::AddVert");
    UIVertex v;
    v.position = position;
    v.color = color;
    v.uv0 = uv0;
    return AddVert(v);
}

bool VertexHelper::AddTriangle(int idx0, int idx1, int idx2) {
    VORN_MAIN_THREAD_ONLY("VertexHelper::AddTriangle");
    const int n = currentVertCount();
    // All three are checked before any is stored, so a bad index never leaves part of a triangle
    // behind.
    for (int idx : {idx0, idx1, idx2}) {
        if (idx < 0 || idx >= n) {
            Debug::LogError("VertexHelper: triangle index " + std::to_string(idx) +
                            " names no vertex (" + std::to_string(n) + " vertices)");
            return false;
        }
    }
    indices_.insert(indices_.end(), {idx0, idx1, idx2});
    return true;
}

void VertexHelper::AddUIVertexQuad(const UIVertex (&quad)[4]) {
    VORN_MAIN_THREAD_ONLY("VertexHelper::AddUIVertexQuad");
    const int start = currentVertCount();
    for (const auto& v : quad)
        if (!AddVert(v)) return;
    // The two triangles share the diagonal between corners 0 and 2: with start 8 they are 8, 9, 10
    // and 10, 11, 8.
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::AddQuad(const Vector2& posMin, const Vector2& posMax, const Color32& color,
                           const Vector2& uvMin, const Vector2& uvMax) {
    VORN_MAIN_THREAD_ONLY("VertexHelper::AddQuad");
    const int start = currentVertCount();
    // The corners follow the outline, which the triangle order below relies on.
    AddVert({posMin.x, posMin.y, 0}, color, {uvMin.x, uvMin.y, 0, 0});
    AddVert({posMin.x, posMax.y, 0}, color, {uvMin.x, uvMax.y, 0, 0});
    AddVert({posMax.x, posMax.y, 0}, color, {uvMax.x, uvMax.y, 0, 0});
    AddVert({posMax.x, posMin.y, 0}, color, {uvMax.x, uvMin.y, 0, 0});
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
    VORN_MAIN_THREAD_ONLY("VertexHelper::AddUIVertexTriangleStream");
    Clear();
    // Vertices beyond the last whole triangle are ignored: of 8, the first 6 are used.
    const size_t whole = stream.size() - stream.size() % 3;
    for (size_t i = 0; i < whole; i += 3) {
        const int start = currentVertCount();
        if (!AddVert(stream[i]) || !AddVert(stream[i + 1]) || !AddVert(stream[i + 2])) {
            // Takes back the vertices of the unfinished triangle, so that none stays without an
            // index.
            vertices_.resize(static_cast<size_t>(start));
            return;
        }
        AddTriangle(start, start + 1, start + 2);
    }
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
    VORN_MAIN_THREAD_ONLY("VertexHelper::GetUIVertexStream");
    stream.clear();
    stream.reserve(indices_.size());
    // Shared vertices are repeated: a quad of 4 vertices and 6 indices gives 6 entries.
    for (int idx : indices_) stream.push_back(vertices_[static_cast<size_t>(idx)]);
}

UIVertex VertexHelper::PopulateUIVertex(int i) const {
    VORN_MAIN_THREAD_ONLY("VertexHelper::PopulateUIVertex");
    // An index out of range gives a default vertex. The result is a copy, so an edit needs
    // SetUIVertex to reach the mesh.
    if (i < 0 || i >= currentVertCount()) return {};
    return vertices_[static_cast<size_t>(i)];
}

void VertexHelper::SetUIVertex(const UIVertex& vertex, int i) {
    VORN_MAIN_THREAD_ONLY("VertexHelper::SetUIVertex");
    if (i < 0 || i >= currentVertCount()) return;
    vertices_[static_cast<size_t>(i)] = vertex;
}

}  // namespace vorn::engine::ui
