// The workpiece's surface: filling the grid lattice of one cell from the
// three ray families, rebuilding the cells' triangles and concatenating them.

#include <algorithm>
#include <cmath>
#include <iostream>
#include <unordered_map>
#include <vector>

#include "simulation/WorkPiece.h"
#include "surface/Grid.h"

namespace modifier {

namespace {

// The rebuild passes that follow ray nodes moved by the edge node finders
// end after this many rounds; one is enough unless moves chain.
constexpr int MAX_FOLLOW_UP_ROUNDS = 8;

// A ray node a cell rebuild moved: the ray (its axis and its lattice indices
// on the other two axes), the heights, and the rebuild that moved it.
struct RayMove {
    std::size_t axis;
    std::size_t line[3];  // lattice indices; the axis's own entry unused
    float from, to;
    std::uint64_t rebuild;
};

// Cell origins along one axis: 8 spacings added per cell, in single precision.
std::vector<float> cellOrigins(std::size_t cells, float spacing) {
    std::vector<float> origins(cells);
    float origin = 0.0f;
    for (std::size_t c = 0; c < cells; ++c) {
        origins[c] = origin;
        origin = origin + 8.0f * spacing;
    }
    return origins;
}

// The cells whose lattice contains lattice index `index` on one axis.
void cellsHolding(std::size_t index, std::size_t cells, std::size_t out[2], std::size_t& count) {
    count = 0;
    if (index % 8 == 0 && index >= 8 && index / 8 - 1 < cells) out[count++] = index / 8 - 1;
    if (index / 8 < cells) out[count++] = index / 8;
}

}  // namespace

Grid& WorkPiece::surfaceGrid() {
    if (!grid) grid = std::unique_ptr<Grid, void (*)(Grid*)>(new Grid(savedDelta), [](Grid* g) { delete g; });
    return *grid;
}

void WorkPiece::updateGrid(Grid* g, std::size_t ix0, std::size_t iy0, std::size_t iz0) {
    const std::size_t s = g->step;
    const Eigen::Vector3f l(static_cast<float>(s) * m_delta.x(), static_cast<float>(s) * m_delta.y(),
                            static_cast<float>(s) * m_delta.z());
    for (std::size_t ly = 0; ly <= 8; ly += s)
        for (std::size_t lz = 0; lz <= 8; lz += s)
            dexelsX[(iy0 + ly) * nz + (iz0 + lz)].updateGrid(g->cellOrigin.x(), l.x(), &g->point(0, ly, lz), 81 * s,
                                                            0, s);
    for (std::size_t lx = 0; lx <= 8; lx += s)
        for (std::size_t lz = 0; lz <= 8; lz += s)
            dexelsY[(ix0 + lx) * nz + (iz0 + lz)].updateGrid(g->cellOrigin.y(), l.y(), &g->point(lx, 0, lz), 9 * s,
                                                            1, s);
    for (std::size_t lx = 0; lx <= 8; lx += s)
        for (std::size_t ly = 0; ly <= 8; ly += s)
            dexelsZ[(ix0 + lx) * ny + (iy0 + ly)].updateGrid(g->cellOrigin.z(), l.z(), &g->point(lx, ly, 0), s, 2,
                                                            s);
}

void WorkPiece::createGridFaces(bool all) {
    m_delta.x() = savedDelta.x();
#ifndef _WIN32
    std::cout << "m_delta=" << m_delta << std::endl;
    std::cout << "grid_delta_x=" << static_cast<double>(8.0f * m_delta.x()) << "  x=" << static_cast<double>(m_delta.x())
              << std::endl;
    std::cout << "grid_delta_y=" << static_cast<double>(8.0f * m_delta.y()) << "  y=" << static_cast<double>(m_delta.y())
              << std::endl;
    std::cout << "grid_delta_z=" << static_cast<double>(8.0f * m_delta.z()) << "  z=" << static_cast<double>(m_delta.z())
              << std::endl;
#endif
    surface.clear();
    const std::size_t cells[3] = {cellCounts[0], cellCounts[1], cellCounts[2]};
    const std::vector<float> origins[3] = {cellOrigins(cells[0], m_delta.x()), cellOrigins(cells[1], m_delta.y()),
                                           cellOrigins(cells[2], m_delta.z())};
    auto cellIndex = [&](const std::size_t c[3]) { return c[0] * cellStrides[0] + c[1] * cellStrides[1] + c[2]; };

    // When a rebuild moves a ray node, the cells reading that ray that were
    // rebuilt before the move (or not at all) no longer agree with it: they
    // are rebuilt again after the pass, until no node moves.
    std::vector<std::size_t> rebuilt;  // cell indices in rebuild order: rebuild n made rebuilt[n - 1]
    std::vector<RayMove> moves;
    Grid& grid = surfaceGrid();
    auto rebuild = [&](const std::size_t c[3]) {
        const std::size_t index = cellIndex(c);
        TriangleBuffer& buffer = cellBuffers[index];
        buffer.clear();
        grid.clearInside();
        grid.cellOrigin = Eigen::Vector3f(origins[0][c[0]], origins[1][c[1]], origins[2][c[2]]);
        updateGrid(&grid, 8 * c[0], 8 * c[1], 8 * c[2]);
        grid.createFaces(buffer, all);
        rebuilt.push_back(index);
        for (const NodeMove& m : grid.moves) {
            RayMove move{m.axis, {0, 0, 0}, m.from, m.to, rebuilt.size()};
            std::size_t local[3];
            grid.indexOf(m.corner, local);
            for (std::size_t a = 0; a < 3; ++a) move.line[a] = 8 * c[a] + local[a];
            moves.push_back(move);
        }
    };

    std::size_t c[3];
    for (c[0] = 0; c[0] < cells[0]; ++c[0])
        for (c[1] = 0; c[1] < cells[1]; ++c[1])
            for (c[2] = 0; c[2] < cells[2]; ++c[2]) {
                TriangleBuffer& buffer = cellBuffers[cellIndex(c)];
                if (all || buffer.dirty) rebuild(c);
                buffer.dirty = false;
                surface.append(buffer);
            }
    const std::size_t firstPass = rebuilt.size();

    for (int round = 0; !moves.empty() && round < MAX_FOLLOW_UP_ROUNDS; ++round) {
        // The last rebuild that made each cell, 0 for none.
        std::unordered_map<std::size_t, std::uint64_t> builtBy;
        for (std::size_t n = 0; n < rebuilt.size(); ++n) builtBy[rebuilt[n]] = n + 1;
        auto lastBuilt = [&](std::size_t index) {
            const auto it = builtBy.find(index);
            return it == builtBy.end() ? std::uint64_t(0) : it->second;
        };
        std::vector<std::size_t> again;
        for (const RayMove& m : moves) {
            const std::size_t a = m.axis;
            const std::size_t a1 = a == 0 ? 1 : 0;
            const std::size_t a2 = a == 2 ? 1 : 2;
            std::size_t first[2], second[2], n1, n2;
            cellsHolding(m.line[a1], cells[a1], first, n1);
            cellsHolding(m.line[a2], cells[a2], second, n2);
            // Along the ray, the cells whose points lie within a lattice step
            // of the node's old or new place.
            const float reach = static_cast<float>(grid.step) * m_delta[a];
            const float cellLength = 8.0f * m_delta[a];
            const float lo = std::min(m.from, m.to) - reach;
            const float hi = std::max(m.from, m.to) + reach;
            const double k0 = std::floor(static_cast<double>(lo) / cellLength) - 1.0;
            const double k1 = std::floor(static_cast<double>(hi) / cellLength) + 1.0;
            if (!(k0 <= k1)) continue;
            const std::size_t kBegin = k0 < 0.0 ? 0 : static_cast<std::size_t>(std::min(k0, double(cells[a])));
            const std::size_t kEnd = k1 < 0.0 ? 0 : static_cast<std::size_t>(std::min(k1 + 1.0, double(cells[a])));
            for (std::size_t i = 0; i < n1; ++i)
                for (std::size_t j = 0; j < n2; ++j)
                    for (std::size_t k = kBegin; k < kEnd; ++k) {
                        std::size_t cell[3];
                        cell[a1] = first[i];
                        cell[a2] = second[j];
                        cell[a] = k;
                        if (lastBuilt(cellIndex(cell)) <= m.rebuild) again.push_back(cellIndex(cell));
                    }
        }
        moves.clear();
        std::sort(again.begin(), again.end());
        again.erase(std::unique(again.begin(), again.end()), again.end());
        for (std::size_t index : again) {
            const std::size_t cell[3] = {index / cellStrides[0], (index / cellStrides[1]) % cells[1],
                                         index % cells[2]};
            rebuild(cell);
        }
    }

    if (rebuilt.size() > firstPass) {
        // Cells rebuilt again: join them all anew.
        surface.clear();
        for (std::size_t i = 0, n = cellCount(); i < n; ++i) surface.append(cellBuffers[i]);
    }
#ifndef _WIN32
    std::cout << "----------------" << std::endl;
#endif
}

std::size_t WorkPiece::getTriangleCount() const {
    std::size_t count = 0;
    for (std::size_t i = 0, n = cellCount(); i < n; ++i) count += cellBuffers[i].vertices.size() / 9;
    return count;
}

}  // namespace modifier
