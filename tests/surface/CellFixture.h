#pragma once
// A lattice of rays over one surface cell (9 x 9 x 9 points), filled from an
// analytic solid, that fills a Grid the way a workpiece does.

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <Eigen/Core>

#include "simulation/DexelData.h"
#include "surface/Grid.h"

namespace celltest {

// The material a ray crosses: intervals in ascending order with their nodes.
struct Span {
    modifier::DexelNode lower, upper;
};
// axis: the ray's axis; foot: the ray's point at height 0.
using Solid = std::function<std::vector<Span>(std::size_t axis, const Eigen::Vector3f& foot)>;

inline modifier::DexelNode faceNode(float height, const Eigen::Vector3f& point, const Eigen::Vector3f& normal,
                                    std::optional<modifier::ColorId> color = std::nullopt) {
    modifier::DexelNode n;
    n.height = height;
    n.normal = normal;
    n.d = -point.dot(normal);
    n.color = color;
    return n;
}

// An axis-aligned box.
inline Solid box(const Eigen::Vector3f& lo, const Eigen::Vector3f& hi) {
    return [lo, hi](std::size_t axis, const Eigen::Vector3f& foot) {
        for (std::size_t a = 0; a < 3; ++a)
            if (a != axis && (foot[a] < lo[a] || foot[a] > hi[a])) return std::vector<Span>{};
        Eigen::Vector3f n = Eigen::Vector3f::Zero();
        n[axis] = 1.0f;
        Eigen::Vector3f pl = foot, ph = foot;
        pl[axis] = lo[axis];
        ph[axis] = hi[axis];
        return std::vector<Span>{{faceNode(lo[axis], pl, -n), faceNode(hi[axis], ph, n)}};
    };
}

// A ball.
inline Solid ball(const Eigen::Vector3f& centre, float radius) {
    return [centre, radius](std::size_t axis, const Eigen::Vector3f& foot) {
        Eigen::Vector3f w = foot - centre;
        w[axis] = 0.0f;
        const float q = radius * radius - w.squaredNorm();
        if (q <= 0.0f) return std::vector<Span>{};
        const float s = std::sqrt(q);
        Eigen::Vector3f pl = foot, ph = foot;
        pl[axis] = centre[axis] - s;
        ph[axis] = centre[axis] + s;
        return std::vector<Span>{{faceNode(pl[axis], pl, (pl - centre) / radius),
                                  faceNode(ph[axis], ph, (ph - centre) / radius)}};
    };
}

struct Cell {
    static constexpr std::size_t N = 9;
    Eigen::Vector3f spacing;
    std::unique_ptr<modifier::DexelData[]> rays[3];  // X (iy, iz), Y (ix, iz), Z (ix, iy)

    explicit Cell(const Eigen::Vector3f& spacing = Eigen::Vector3f::Ones()) : spacing(spacing) {
        for (auto& family : rays) family.reset(new modifier::DexelData[N * N]);
    }

    // The ray along `axis` through lattice indices i, j of the two other axes
    // (in increasing axis order).
    modifier::DexelData& ray(std::size_t axis, std::size_t i, std::size_t j) { return rays[axis][i * N + j]; }

    void fill(const Solid& solid) {
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const std::size_t a1 = axis == 0 ? 1 : 0;
            const std::size_t a2 = axis == 2 ? 1 : 2;
            for (std::size_t i = 0; i < N; ++i)
                for (std::size_t j = 0; j < N; ++j) {
                    Eigen::Vector3f foot = Eigen::Vector3f::Zero();
                    foot[a1] = float(i) * spacing[a1];
                    foot[a2] = float(j) * spacing[a2];
                    for (const Span& s : solid(axis, foot)) ray(axis, i, j).init(s.lower, s.upper);
                }
        }
    }

    // The lattice of the cell at the grid origin, as a workpiece fills it.
    void fillGrid(modifier::Grid& grid) {
        grid.clearInside();
        grid.cellOrigin = Eigen::Vector3f::Zero();
        const std::size_t s = grid.step;
        const Eigen::Vector3f l = float(s) * spacing;
        for (std::size_t a = 0; a < N; a += s)
            for (std::size_t b = 0; b < N; b += s) {
                ray(0, a, b).updateGrid(0.0f, l.x(), &grid.point(0, a, b), 81 * s, 0, s);
                ray(1, a, b).updateGrid(0.0f, l.y(), &grid.point(a, 0, b), 9 * s, 1, s);
                ray(2, a, b).updateGrid(0.0f, l.z(), &grid.point(a, b, 0), s, 2, s);
            }
    }

    // The rebuilt triangles of the cell.
    modifier::TriangleBuffer build(std::uint64_t step = 1, bool refine = false) {
        modifier::Grid grid(spacing);
        grid.step = step;
        fillGrid(grid);
        modifier::TriangleBuffer buffer;
        grid.createFaces(buffer, refine);
        return buffer;
    }
};

}  // namespace celltest
