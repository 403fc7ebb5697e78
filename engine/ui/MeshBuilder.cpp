/*
 * Collects the vertices and triangle indices of one UI mesh under a fixed vertex limit. Appended
 * vertices pass through AddVert, which enforces the limit, and triangles through AddTriangle,
 * which accepts only indices of vertices already present. The vertices of a shape must therefore
 * be added before its triangles.
 */
#include "engine/ui/MeshBuilder.h"

#include <string>

#include "engine/core/Debug.h"
#include "engine/core/MainThreadCheck.h"

namespace vorn::engine::ui {

void MeshBuilder::Clear() {
    VORN_MAIN_THREAD_ONLY("MeshBuilder::Clear");
    vertices_.clear();
    indices_.clear();
    // Lets the next mesh report an overflow again.
    fullReported_ = false;
}

bool MeshBuilder::AddVert(const UiVertex& vertex) {
    VORN_MAIN_THREAD_ONLY("MeshBuilder::AddVert");
    if (currentVertCount() >= kMaxVertices) {
        // The error is logged once until Clear, so an oversized mesh does not flood the log with a
        // line per vertex.
        if (fullReported_) return false;
        fullReported_ = true;
        Debug::LogError("MeshBuilder: a UI mesh holds at most " + std::to_string(kMaxVertices) +
                        " vertices; the rest are left out");
        return false;
    }
    vertices_.push_back(vertex);
    return true;
}

bool MeshBuilder::AddVert(const Vector3& position, const ByteColor& color, const Vector4& uv0) {
    VORN_MAIN_THREAD_ONLY("MeshBuilder::AddVert");
    UiVertex v;
    v.position = position;
    v.color = color;
    v.uv0 = uv0;
    return AddVert(v);
}

bool MeshBuilder::AddTriangle(int idx0, int idx1, int idx2) {
    VORN_MAIN_THREAD_ONLY("MeshBuilder::AddTriangle");
    const int n = currentVertCount();
    // All three indices are checked before any is stored, so the index list stays a multiple of
    // three.
    for (int idx : {idx0, idx1, idx2}) {
        if (idx < 0 || idx >= n) {
            Debug::LogError("MeshBuilder: triangle index " + std::to_string(idx) +
                            " names no vertex (" + std::to_string(n) + " vertices)");
            return false;
        }
    }
    indices_.insert(indices_.end(), {idx0, idx1, idx2});
    return true;
}

void MeshBuilder::AddUIVertexQuad(const UiVertex (&quad)[4]) {
    VORN_MAIN_THREAD_ONLY("MeshBuilder::AddUIVertexQuad");
    const int start = currentVertCount();
    for (const auto& v : quad)
        if (!AddVert(v)) return;
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

void MeshBuilder::AddQuad(const Vector2& posMin, const Vector2& posMax, const ByteColor& color,
                          const Vector2& uvMin, const Vector2& uvMax) {
    VORN_MAIN_THREAD_ONLY("MeshBuilder::AddQuad");
    const int start = currentVertCount();
    // The corners run lower left, upper left, upper right, lower right. The two triangles share
    // the diagonal from the first to the third.
    AddVert({posMin.x, posMin.y, 0}, color, {uvMin.x, uvMin.y, 0, 0});
    AddVert({posMin.x, posMax.y, 0}, color, {uvMin.x, uvMax.y, 0, 0});
    AddVert({posMax.x, posMax.y, 0}, color, {uvMax.x, uvMax.y, 0, 0});
    AddVert({posMax.x, posMin.y, 0}, color, {uvMax.x, uvMin.y, 0, 0});
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

void MeshBuilder::AddUIVertexTriangleStream(const std::vector<UiVertex>& stream) {
    VORN_MAIN_THREAD_ONLY("MeshBuilder::AddUIVertexTriangleStream");
    Clear();
    // Leftover vertices that make no whole triangle are ignored: of 7, the first 6 are used.
    const size_t whole = stream.size() - stream.size() % 3;
    for (size_t i = 0; i < whole; i += 3) {
        const int start = currentVertCount();
        if (!AddVert(stream[i]) || !AddVert(stream[i + 1]) || !AddVert(stream[i + 2])) {
            // Takes back the one or two vertices of the triangle that did not fit; no index refers
            // to them yet.
            vertices_.resize(static_cast<size_t>(start));
            return;
        }
        AddTriangle(start, start + 1, start + 2);
    }
}

void MeshBuilder::GetUIVertexStream(std::vector<UiVertex>& stream) const {
    VORN_MAIN_THREAD_ONLY("MeshBuilder::GetUIVertexStream");
    stream.clear();
    stream.reserve(indices_.size());
    // Shared vertices are written out once per use, so a quad's 4 vertices become 6. The lookup
    // needs no range check because AddTriangle made it.
    for (int idx : indices_) stream.push_back(vertices_[static_cast<size_t>(idx)]);
}

UiVertex MeshBuilder::PopulateUIVertex(int i) const {
    VORN_MAIN_THREAD_ONLY("MeshBuilder::PopulateUIVertex");
    // An index out of range gives a default vertex.
    if (i < 0 || i >= currentVertCount()) return {};
    return vertices_[static_cast<size_t>(i)];
}

void MeshBuilder::SetUIVertex(const UiVertex& vertex, int i) {
    VORN_MAIN_THREAD_ONLY("MeshBuilder::SetUIVertex");
    if (i < 0 || i >= currentVertCount()) return;
    vertices_[static_cast<size_t>(i)] = vertex;
}

}  // namespace vorn::engine::ui
