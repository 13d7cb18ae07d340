#include "surface/SurfaceJoin.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace modifier {

namespace {

// Floats per vertex in the position and normal arrays.
constexpr std::size_t COORDINATES = 3;

// Whether a buffer's three arrays hold the same number of vertices.
bool consistent(const TriangleBuffer& b) {
    const std::size_t n = b.colours.size();
    return b.vertices.size() == COORDINATES * n && b.normals.size() == COORDINATES * n;
}

// The triangles of the unchanged cells between two rebuilt cells (or after
// the last one): their first vertex, their vertex count and how far they
// move.
struct Run {
    std::size_t from;
    std::size_t count;
    std::ptrdiff_t shift;
};

// Moves every run of an array of `width` elements per vertex. Runs moving to
// the front go first, front to back: each lands over its own old place or
// places already vacated, never over a run still to move. Runs moving to the
// back then go back to front, for the same reason.
template <typename T>
void moveRuns(std::vector<T>& array, std::size_t width, const std::vector<Run>& runs) {
    static_assert(std::is_trivially_copyable<T>::value, "runs are moved bytewise");
    T* data = array.data();
    auto move = [&](const Run& r) {
        T* from = data + width * r.from;
        std::memmove(from + static_cast<std::ptrdiff_t>(width) * r.shift, from, width * r.count * sizeof(T));
    };
    for (const Run& r : runs)
        if (r.shift < 0 && r.count > 0) move(r);
    for (auto r = runs.rbegin(); r != runs.rend(); ++r)
        if (r->shift > 0 && r->count > 0) move(*r);
}

// Copies a rebuilt cell's array into the surface's at vertex `at`.
template <typename T>
void place(std::vector<T>& array, std::size_t width, std::size_t at, const std::vector<T>& cell) {
    std::copy(cell.begin(), cell.end(), array.begin() + static_cast<std::ptrdiff_t>(width * at));
}

// Resizes the surface's three arrays to `vertices` vertices.
void resize(TriangleBuffer& surface, std::size_t vertices) {
    surface.vertices.resize(COORDINATES * vertices);
    surface.normals.resize(COORDINATES * vertices);
    surface.colours.resize(vertices);
}

}  // namespace

void SurfaceJoin::joinAll(TriangleBuffer& surface, const TriangleBuffer* cells, std::size_t count) {
    offsets_.clear();
    surface.clear();
    try {
        std::vector<std::size_t> offsets(count + 1);
        bool regular = true;
        for (std::size_t i = 0; i < count; ++i) {
            offsets[i] = surface.colours.size();
            regular = regular && consistent(cells[i]);
            surface.append(cells[i]);
        }
        offsets[count] = surface.colours.size();
        // A cell whose arrays disagree leaves no layout to patch: the next
        // update joins anew.
        if (regular) offsets_ = std::move(offsets);
    } catch (...) {
        // Never leave arrays of different lengths to be drawn.
        surface.clear();
        throw;
    }
}

void SurfaceJoin::update(TriangleBuffer& surface, const TriangleBuffer* cells, std::size_t count,
                         const std::vector<std::size_t>& changed) {
    bool patchable = matches(surface, count) && changed.size() <= count / 2;
    for (std::size_t i = 0; patchable && i < changed.size(); ++i) patchable = consistent(cells[changed[i]]);
    if (!patchable) {
        joinAll(surface, cells, count);
        return;
    }
    if (changed.empty()) return;

    std::vector<Run> runs;
    runs.reserve(changed.size());
    std::ptrdiff_t shift = 0;
    for (std::size_t i = 0; i < changed.size(); ++i) {
        const std::size_t c = changed[i];
        shift += static_cast<std::ptrdiff_t>(cells[c].vertexCount()) -
                 static_cast<std::ptrdiff_t>(offsets_[c + 1] - offsets_[c]);
        const std::size_t end = i + 1 < changed.size() ? offsets_[changed[i + 1]] : offsets_[count];
        runs.push_back(Run{offsets_[c + 1], end - offsets_[c + 1], shift});
    }
    const std::size_t before = offsets_[count];
    const std::size_t after = before + static_cast<std::size_t>(shift);
    try {
        if (after > before) resize(surface, after);
        moveRuns(surface.vertices, COORDINATES, runs);
        moveRuns(surface.normals, COORDINATES, runs);
        moveRuns(surface.colours, 1, runs);
        std::ptrdiff_t shiftBefore = 0;
        for (std::size_t i = 0; i < changed.size(); ++i) {
            const TriangleBuffer& cell = cells[changed[i]];
            const std::size_t at = offsets_[changed[i]] + static_cast<std::size_t>(shiftBefore);
            place(surface.vertices, COORDINATES, at, cell.vertices);
            place(surface.normals, COORDINATES, at, cell.normals);
            place(surface.colours, 1, at, cell.colours);
            shiftBefore = runs[i].shift;
        }
        if (after < before) resize(surface, after);
    } catch (...) {
        offsets_.clear();
        surface.clear();
        throw;
    }
    for (std::size_t i = 0; i < changed.size(); ++i) {
        if (runs[i].shift == 0) continue;
        const std::size_t last = i + 1 < changed.size() ? changed[i + 1] : count;
        const std::size_t s = static_cast<std::size_t>(runs[i].shift);
        for (std::size_t c = changed[i] + 1; c <= last; ++c) offsets_[c] += s;
    }
}

bool SurfaceJoin::matches(const TriangleBuffer& surface, std::size_t count) const {
    return offsets_.size() == count + 1 && offsets_[count] == surface.colours.size() && consistent(surface);
}

}  // namespace modifier
