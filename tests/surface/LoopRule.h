#pragma once
// Derives the loops of a lattice cube type from first principles, for the
// loop table's generator and its test:
//  - an edge is crossed when its two corners differ;
//  - on each face two crossed edges are joined by a segment; a face with four
//    crossed edges joins, at each of its outside corners, the two crossed
//    edges that meet there (its inside corners count as connected);
//  - the loops are the closed chains of segments;
//  - each loop runs so that the polygon through its edge midpoints has its
//    right-hand normal pointing from the inside corners to the outside ones.

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>

namespace looprule {

using Loop = std::vector<int>;

// Corner k sits at (k & 1, (k >> 1) & 1, (k >> 2) & 1); edges 0-3 run along
// z, 4-7 along x, 8-11 along y, from the lower corner to the upper one.
constexpr int kEdgeCorners[12][2] = {{0, 4}, {1, 5}, {2, 6}, {3, 7}, {0, 1}, {2, 3},
                                     {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}};

inline Eigen::Vector3f cornerPoint(int k) {
    return Eigen::Vector3f(float(k & 1), float((k >> 1) & 1), float((k >> 2) & 1));
}

inline Eigen::Vector3f midpoint(int e) {
    return 0.5f * (cornerPoint(kEdgeCorners[e][0]) + cornerPoint(kEdgeCorners[e][1]));
}

inline bool isInside(int type, int corner) { return ((type >> corner) & 1) != 0; }

inline bool isCrossed(int type, int e) {
    return isInside(type, kEdgeCorners[e][0]) != isInside(type, kEdgeCorners[e][1]);
}

// Face f: axis f % 3 at coordinate f / 3 (0 lower, 1 upper).
inline bool edgeOnFace(int e, int f) {
    const int axis = f % 3;
    const int side = f / 3;
    return ((kEdgeCorners[e][0] >> axis) & 1) == side && ((kEdgeCorners[e][1] >> axis) & 1) == side;
}

inline bool edgeAtCorner(int e, int c) { return kEdgeCorners[e][0] == c || kEdgeCorners[e][1] == c; }

// The face segments of a type: pairs of crossed edges.
inline std::vector<std::array<int, 2>> faceSegments(int type) {
    std::vector<std::array<int, 2>> segments;
    for (int f = 0; f < 6; ++f) {
        std::vector<int> crossed;
        for (int e = 0; e < 12; ++e)
            if (edgeOnFace(e, f) && isCrossed(type, e)) crossed.push_back(e);
        if (crossed.size() == 2) {
            segments.push_back({crossed[0], crossed[1]});
        } else if (crossed.size() == 4) {
            for (int c = 0; c < 8; ++c) {
                if (((c >> (f % 3)) & 1) != f / 3 || isInside(type, c)) continue;
                std::vector<int> atCorner;
                for (int e : crossed)
                    if (edgeAtCorner(e, c)) atCorner.push_back(e);
                segments.push_back({atCorner[0], atCorner[1]});
            }
        }
    }
    return segments;
}

// Newell normal of the polygon through the loop's edge midpoints.
inline Eigen::Vector3f midpointNormal(const Loop& loop) {
    Eigen::Vector3f n = Eigen::Vector3f::Zero();
    for (std::size_t i = 0; i < loop.size(); ++i)
        n += midpoint(loop[i]).cross(midpoint(loop[(i + 1) % loop.size()]));
    return n;
}

// Direction of edge e from its inside corner to its outside corner.
inline Eigen::Vector3f insideToOutside(int type, int e) {
    const Eigen::Vector3f d = cornerPoint(kEdgeCorners[e][1]) - cornerPoint(kEdgeCorners[e][0]);
    return isInside(type, kEdgeCorners[e][0]) ? d : Eigen::Vector3f(-d);
}

// How far the loop's normal points from its inside corners to its outside
// ones, summed over its edges: positive for a loop that runs counter-clockwise
// seen from outside. (A twisted loop may lean the other way at single edges.)
inline float outwardness(int type, const Loop& loop) {
    const Eigen::Vector3f n = midpointNormal(loop);
    float sum = 0.0f;
    for (int e : loop) sum += n.dot(insideToOutside(type, e));
    return sum;
}

// The loops of a type, each starting at its smallest edge, ordered by it.
inline std::vector<Loop> deriveLoops(int type) {
    const std::vector<std::array<int, 2>> segments = faceSegments(type);
    std::map<int, std::vector<int>> next;
    for (const auto& s : segments) {
        next[s[0]].push_back(s[1]);
        next[s[1]].push_back(s[0]);
    }
    std::vector<Loop> loops;
    std::vector<bool> used(12, false);
    for (int start = 0; start < 12; ++start) {
        if (!isCrossed(type, start) || used[start]) continue;
        Loop loop{start};
        used[start] = true;
        int prev = start;
        int cur = next[start][0];
        while (cur != start) {
            loop.push_back(cur);
            used[cur] = true;
            const std::vector<int>& n = next[cur];
            const int following = n[0] == prev ? n[1] : n[0];
            prev = cur;
            cur = following;
        }
        if (outwardness(type, loop) < 0.0f) std::reverse(loop.begin() + 1, loop.end());
        loops.push_back(loop);
    }
    return loops;
}

// The same cycle, read from its smallest edge.
inline Loop canonicalCycle(Loop loop) {
    std::rotate(loop.begin(), std::min_element(loop.begin(), loop.end()), loop.end());
    return loop;
}

// The rows whose first edges and loop order are fixed.
inline const std::map<int, std::vector<Loop>>& fixedRows() {
    static const std::map<int, std::vector<Loop>> rows = {
        {1, {{4, 8, 0}}},
        {2, {{4, 1, 9}}},
        {3, {{8, 0, 1, 9}}},
        {4, {{5, 2, 8}}},
        {5, {{4, 5, 2, 0}}},
        {6, {{4, 1, 9, 5, 2, 8}}},
        {7, {{9, 5, 2, 0, 1}}},
        {8, {{9, 3, 5}}},
        {9, {{4, 9, 3, 5, 8, 0}}},
        {15, {{0, 1, 3, 2}}},
        {16, {{10, 6, 0}}},
        {24, {{3, 5, 9}, {10, 6, 0}}},
        {25, {{4, 9, 3, 5, 8, 10, 6}}},
        {26, {{4, 0, 10, 6, 1, 3, 5}}},
        {32, {{6, 11, 1}}},
        {51, {{8, 10, 11, 9}}},
        {60, {{9, 1, 0, 8}, {2, 10, 11, 3}}},
        {64, {{2, 7, 10}}},
        {90, {{4, 0, 2, 5}, {1, 3, 7, 6}}},
        {102, {{4, 6, 10, 8}, {9, 5, 7, 11}}},
        {105, {{4, 9, 1}, {8, 2, 5}, {0, 6, 10}, {3, 7, 11}}},
        {126, {{4, 0, 8}, {3, 7, 11}}},
        {127, {{3, 7, 11}}},
        {128, {{11, 7, 3}}},
        {150, {{4, 0, 8}, {9, 5, 3}, {1, 11, 6}, {2, 10, 7}}},
        {165, {{4, 5, 3, 1}, {0, 6, 7, 2}}},
        {195, {{8, 2, 3, 9}, {0, 1, 11, 10}}},
        {231, {{9, 5, 3}, {0, 6, 10}}},
        {240, {{2, 3, 1, 0}}},
        {254, {{4, 0, 8}}},
    };
    return rows;
}

// One table row: the fixed loops where given, else the derived ones; each
// loop followed by 100, the row ended by 200 and padded with 0.
inline std::array<std::uint64_t, 20> tableRow(int type) {
    const auto fixed = fixedRows().find(type);
    const std::vector<Loop> loops = fixed != fixedRows().end() ? fixed->second : deriveLoops(type);
    std::array<std::uint64_t, 20> row{};
    std::size_t i = 0;
    for (const Loop& loop : loops) {
        for (int e : loop) row[i++] = std::uint64_t(e);
        row[i++] = 100;
    }
    if (loops.empty()) row[i++] = 100;
    row[i] = 200;
    return row;
}

}  // namespace looprule
