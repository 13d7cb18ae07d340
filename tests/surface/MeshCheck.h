#pragma once
// Checks of triangle meshes held in a TriangleBuffer: array agreement, the
// enclosed volume, and closedness. Merged flat faces meet finer triangles in
// T-junctions, so closedness is checked on edges split at every vertex lying
// on them: every directed piece must be matched by the opposite one.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "simulation/TriangleBuffer.h"

namespace meshcheck {

using Eigen::Vector3d;

inline Vector3d vertex(const modifier::TriangleBuffer& b, std::size_t i) {
    return Vector3d(b.vertices[3 * i], b.vertices[3 * i + 1], b.vertices[3 * i + 2]);
}

inline ::testing::AssertionResult arraysAgree(const modifier::TriangleBuffer& b) {
    if (b.vertices.size() != b.normals.size())
        return ::testing::AssertionFailure() << b.vertices.size() << " vertex floats, " << b.normals.size()
                                             << " normal floats";
    if (b.vertices.size() != 3 * b.colours.size())
        return ::testing::AssertionFailure() << b.vertices.size() << " vertex floats, " << b.colours.size()
                                             << " colours";
    if (b.colours.size() % 3 != 0)
        return ::testing::AssertionFailure() << b.colours.size() << " vertices: not whole triangles";
    for (float v : b.vertices)
        if (!std::isfinite(v)) return ::testing::AssertionFailure() << "non-finite vertex coordinate";
    return ::testing::AssertionSuccess();
}

// Signed volume enclosed by the triangles (positive for outward winding).
inline double enclosedVolume(const modifier::TriangleBuffer& b) {
    double v = 0.0;
    for (std::size_t t = 0; t + 2 < b.colours.size(); t += 3)
        v += vertex(b, t).dot(vertex(b, t + 1).cross(vertex(b, t + 2)));
    return v / 6.0;
}

// Vertices welded within `tol` (a hash grid of cells `tol` wide).
class Welder {
public:
    explicit Welder(double tol) : tol_(tol) {}
    int id(const Vector3d& p) {
        const auto key = cellOf(p);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    auto it = grid_.find(pack(key[0] + dx, key[1] + dy, key[2] + dz));
                    if (it == grid_.end()) continue;
                    for (int i : it->second)
                        if ((points_[i] - p).norm() <= tol_) return i;
                }
        points_.push_back(p);
        grid_[pack(key[0], key[1], key[2])].push_back(int(points_.size()) - 1);
        return int(points_.size()) - 1;
    }
    const std::vector<Vector3d>& points() const { return points_; }

private:
    std::array<std::int64_t, 3> cellOf(const Vector3d& p) const {
        return {std::int64_t(std::floor(p.x() / tol_)), std::int64_t(std::floor(p.y() / tol_)),
                std::int64_t(std::floor(p.z() / tol_))};
    }
    static std::uint64_t pack(std::int64_t x, std::int64_t y, std::int64_t z) {
        return (std::uint64_t(x & 0x1fffff) << 42) | (std::uint64_t(y & 0x1fffff) << 21) | std::uint64_t(z & 0x1fffff);
    }
    double tol_;
    std::vector<Vector3d> points_;
    std::unordered_map<std::uint64_t, std::vector<int>> grid_;
};

// An axis-aligned box whose faces may carry the open border of a mesh (the
// walls of a cell that a surface passes through).
struct Border {
    Vector3d lo, hi;
    bool holds(const Vector3d& p, const Vector3d& q, double tol) const {
        for (int a = 0; a < 3; ++a)
            for (double wall : {lo[a], hi[a]})
                if (std::fabs(p[a] - wall) <= tol && std::fabs(q[a] - wall) <= tol) return true;
        return false;
    }
};

struct Piece {
    Vector3d from, to;
    int excess;  // uses beyond those of the opposite piece
};

// The directed edge pieces (edges split at the vertices lying on them) that
// the opposite pieces do not match; pieces on the faces of `border` are left
// out.
inline std::vector<Piece> unmatchedPieces(const modifier::TriangleBuffer& b, double tol,
                                          const Border* border = nullptr) {
    Welder welder(tol);
    std::vector<std::array<int, 3>> triangles;
    for (std::size_t t = 0; t + 2 < b.colours.size(); t += 3)
        triangles.push_back({welder.id(vertex(b, t)), welder.id(vertex(b, t + 1)), welder.id(vertex(b, t + 2))});
    const std::vector<Vector3d>& pts = welder.points();

    // Hash grid of the vertices for the on-edge search, its cells about as
    // wide as an average edge is long.
    double total = 0.0;
    for (const auto& tri : triangles)
        for (int k = 0; k < 3; ++k) total += (pts[tri[k]] - pts[tri[(k + 1) % 3]]).norm();
    const double cell = std::max(4.0 * tol, triangles.empty() ? 1.0 : total / (3.0 * double(triangles.size())));
    auto cellOf = [&](const Vector3d& p) {
        return std::array<std::int64_t, 3>{std::int64_t(std::floor(p.x() / cell)),
                                           std::int64_t(std::floor(p.y() / cell)),
                                           std::int64_t(std::floor(p.z() / cell))};
    };
    auto pack = [](std::int64_t x, std::int64_t y, std::int64_t z) {
        return (std::uint64_t(x & 0x1fffff) << 42) | (std::uint64_t(y & 0x1fffff) << 21) | std::uint64_t(z & 0x1fffff);
    };
    std::unordered_map<std::uint64_t, std::vector<int>> grid;
    for (int i = 0; i < int(pts.size()); ++i) {
        const auto c = cellOf(pts[i]);
        grid[pack(c[0], c[1], c[2])].push_back(i);
    }

    std::unordered_map<std::uint64_t, int> directed;  // (from, to) packed
    auto edgeKey = [](int from, int to) { return (std::uint64_t(std::uint32_t(from)) << 32) | std::uint32_t(to); };
    std::vector<std::pair<double, int>> on;
    for (const auto& tri : triangles) {
        for (int k = 0; k < 3; ++k) {
            const int a = tri[k], c = tri[(k + 1) % 3];
            if (a == c) continue;
            const Vector3d pa = pts[a], pc = pts[c];
            const Vector3d d = pc - pa;
            const double len2 = d.squaredNorm();
            on.assign({{0.0, a}, {1.0, c}});
            const auto lo = cellOf(pa.cwiseMin(pc) - Vector3d::Constant(tol));
            const auto hi = cellOf(pa.cwiseMax(pc) + Vector3d::Constant(tol));
            for (auto x = lo[0]; x <= hi[0]; ++x)
                for (auto y = lo[1]; y <= hi[1]; ++y)
                    for (auto z = lo[2]; z <= hi[2]; ++z) {
                        auto it = grid.find(pack(x, y, z));
                        if (it == grid.end()) continue;
                        for (int i : it->second) {
                            if (i == a || i == c) continue;
                            const double t = (pts[i] - pa).dot(d) / len2;
                            if (t <= 0.0 || t >= 1.0) continue;
                            if ((pa + t * d - pts[i]).norm() <= tol) on.emplace_back(t, i);
                        }
                    }
            std::sort(on.begin(), on.end());
            for (std::size_t i = 0; i + 1 < on.size(); ++i) ++directed[edgeKey(on[i].second, on[i + 1].second)];
        }
    }
    std::vector<Piece> out;
    for (const auto& [key, count] : directed) {
        const int from = int(key >> 32), to = int(key & 0xffffffffu);
        auto it = directed.find(edgeKey(to, from));
        const int reverse = it == directed.end() ? 0 : it->second;
        const Vector3d p = pts[from], q = pts[to];
        if (count > reverse && !(border && border->holds(p, q, tol))) out.push_back({p, q, count - reverse});
    }
    // In a fixed order, whatever the hashing.
    std::sort(out.begin(), out.end(), [](const Piece& l, const Piece& r) {
        return std::lexicographical_compare(l.from.data(), l.from.data() + 3, r.from.data(), r.from.data() + 3) ||
               (l.from == r.from &&
                std::lexicographical_compare(l.to.data(), l.to.data() + 3, r.to.data(), r.to.data() + 3));
    });
    return out;
}

// No hole, no crack, no flipped triangle: every directed edge piece is
// matched by its opposite. Pieces on the faces of `border` may stay open.
inline ::testing::AssertionResult isClosed(const modifier::TriangleBuffer& b, double tol = 1e-4,
                                           const Border* border = nullptr) {
    if (auto ok = arraysAgree(b); !ok) return ok;
    const std::vector<Piece> open = unmatchedPieces(b, tol, border);
    if (open.empty()) return ::testing::AssertionSuccess();
    std::ostringstream out;
    for (std::size_t i = 0; i < open.size() && i < 5; ++i)
        out << "\n  edge (" << open[i].from.transpose() << ") -> (" << open[i].to.transpose() << ") used "
            << open[i].excess << " more times than its reverse";
    return ::testing::AssertionFailure() << open.size() << " unmatched edge pieces:" << out.str();
}

// The length inside a closed, outward-wound mesh of each line parallel to
// axis `axis` through the points `feet` (their coordinates on the two other
// axes, in order): every crossing counts its height, positive where the line
// leaves the mesh and negative where it enters. Lines are best kept off the
// mesh's vertices and edges. `cell` sizes the buckets of the search.
inline std::vector<double> insideLengths(const modifier::TriangleBuffer& b, int axis,
                                         const std::vector<Eigen::Vector2d>& feet, double cell) {
    const int u = axis == 0 ? 1 : 0, v = axis == 2 ? 1 : 2;
    auto key = [&](double x, double y) {
        return (std::uint64_t(std::int64_t(std::floor(x / cell)) & 0xffffffff) << 32) |
               std::uint64_t(std::int64_t(std::floor(y / cell)) & 0xffffffff);
    };
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> buckets;
    for (std::size_t t = 0; t + 2 < b.colours.size(); t += 3) {
        const Vector3d p0 = vertex(b, t), p1 = vertex(b, t + 1), p2 = vertex(b, t + 2);
        const Vector3d lo = p0.cwiseMin(p1).cwiseMin(p2), hi = p0.cwiseMax(p1).cwiseMax(p2);
        for (double x = std::floor(lo[u] / cell) * cell; x <= hi[u]; x += cell)
            for (double y = std::floor(lo[v] / cell) * cell; y <= hi[v]; y += cell)
                buckets[key(x + 0.5 * cell, y + 0.5 * cell)].push_back(t);
    }
    std::vector<double> out;
    out.reserve(feet.size());
    for (const Eigen::Vector2d& f : feet) {
        double length = 0.0;
        auto it = buckets.find(key(f.x(), f.y()));
        if (it != buckets.end()) {
            for (std::size_t t : it->second) {
                const Vector3d p[3] = {vertex(b, t), vertex(b, t + 1), vertex(b, t + 2)};
                // Barycentric coordinates of the foot in the projected triangle.
                const double area = (p[1][u] - p[0][u]) * (p[2][v] - p[0][v]) - (p[2][u] - p[0][u]) * (p[1][v] - p[0][v]);
                if (area == 0.0) continue;
                double w[3];
                for (int k = 0; k < 3; ++k) {
                    const Vector3d& a = p[(k + 1) % 3];
                    const Vector3d& c = p[(k + 2) % 3];
                    w[k] = ((a[u] - f.x()) * (c[v] - f.y()) - (c[u] - f.x()) * (a[v] - f.y())) / area;
                }
                if (w[0] < 0.0 || w[1] < 0.0 || w[2] < 0.0) continue;
                const double height = w[0] * p[0][axis] + w[1] * p[1][axis] + w[2] * p[2][axis];
                const double facing = (p[1] - p[0]).cross(p[2] - p[0])[axis];
                length += facing > 0.0 ? height : -height;
            }
        }
        out.push_back(length);
    }
    return out;
}

// Triangles as sorted coordinate triples, for comparing two meshes.
inline std::vector<std::array<float, 9>> triangleSet(const modifier::TriangleBuffer& b) {
    std::vector<std::array<float, 9>> out;
    for (std::size_t t = 0; t + 2 < b.colours.size(); t += 3) {
        std::array<float, 9> tri;
        for (int k = 0; k < 9; ++k) tri[k] = b.vertices[9 * (t / 3) + k];
        out.push_back(tri);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace meshcheck
