#include "surface/SurfaceJoin.h"

#include <algorithm>
#include <cstdint>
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
    known_ = false;
    surface.clear();
    bool regular = true;
    try {
        // Room for every cell at once: growing step by step would copy the
        // arrays over and over.
        std::size_t floats = 0, colours = 0;
        for (std::size_t i = 0; i < count; ++i) {
            floats += std::max(cells[i].vertices.size(), cells[i].normals.size());
            colours += cells[i].colours.size();
        }
        surface.vertices.reserve(floats);
        surface.normals.reserve(floats);
        surface.colours.reserve(colours);
        for (std::size_t i = 0; i < count; ++i) {
            regular = regular && consistent(cells[i]);
            surface.append(cells[i]);
        }
    } catch (...) {
        // Never leave arrays of different lengths to be drawn.
        surface.clear();
        throw;
    }
    // A cell whose arrays disagree leaves no layout to patch: the next
    // update joins anew.
    if (!regular) return;
    local_.assign(count, 0);
    blockStarts_.assign((count + BLOCK - 1) / BLOCK, 0);
    std::size_t start = 0;
    for (std::size_t b = 0; b < blockStarts_.size(); ++b) {
        std::size_t size = 0;
        if (!layBlock(b, cells, size)) return;
        blockStarts_[b] = start;
        start += size;
    }
    vertices_ = start;
    known_ = vertices_ == surface.colours.size();
}

bool SurfaceJoin::layBlock(std::size_t b, const TriangleBuffer* cells, std::size_t& size) {
    const std::size_t end = std::min(local_.size(), (b + 1) * BLOCK);
    std::size_t at = 0;
    for (std::size_t c = b * BLOCK; c < end; ++c) {
        if (at > UINT32_MAX) return false;
        local_[c] = static_cast<std::uint32_t>(at);
        at += cells[c].vertexCount();
    }
    size = at;
    return true;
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
        const std::size_t from = offset(c + 1);
        shift += static_cast<std::ptrdiff_t>(cells[c].vertexCount()) - static_cast<std::ptrdiff_t>(from - offset(c));
        const std::size_t end = offset(i + 1 < changed.size() ? changed[i + 1] : count);
        runs.push_back(Run{from, end - from, shift});
    }
    const std::size_t before = vertices_;
    const std::size_t after = before + static_cast<std::size_t>(shift);
    try {
        if (after > before) resize(surface, after);
        moveRuns(surface.vertices, COORDINATES, runs);
        moveRuns(surface.normals, COORDINATES, runs);
        moveRuns(surface.colours, 1, runs);
        std::ptrdiff_t shiftBefore = 0;
        for (std::size_t i = 0; i < changed.size(); ++i) {
            const TriangleBuffer& cell = cells[changed[i]];
            const std::size_t at = offset(changed[i]) + static_cast<std::size_t>(shiftBefore);
            place(surface.vertices, COORDINATES, at, cell.vertices);
            place(surface.normals, COORDINATES, at, cell.normals);
            place(surface.colours, 1, at, cell.colours);
            shiftBefore = runs[i].shift;
        }
        if (after < before) resize(surface, after);
    } catch (...) {
        known_ = false;
        surface.clear();
        throw;
    }

    // New local offsets in the blocks holding a rebuilt cell; every block
    // from the first of them on starts anew.
    std::size_t next = 0;
    std::size_t start = blockStarts_[changed[0] / BLOCK];
    for (std::size_t b = changed[0] / BLOCK; b < blockStarts_.size(); ++b) {
        const std::size_t oldEnd = b + 1 < blockStarts_.size() ? blockStarts_[b + 1] : vertices_;
        std::size_t size = oldEnd - blockStarts_[b];
        if (next < changed.size() && changed[next] / BLOCK == b) {
            if (!layBlock(b, cells, size)) {
                known_ = false;
                return;
            }
            while (next < changed.size() && changed[next] / BLOCK == b) ++next;
        }
        blockStarts_[b] = start;
        start += size;
    }
    vertices_ = start;
    known_ = vertices_ == after;
}

bool SurfaceJoin::matches(const TriangleBuffer& surface, std::size_t count) const {
    return known_ && local_.size() == count && vertices_ == surface.colours.size() && consistent(surface);
}

}  // namespace modifier
