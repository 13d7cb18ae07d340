#include "simulation/tools/BoxCutter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/Numeric.h"
#include "simulation/tools/CutterNodes.h"

namespace modifier {

bool getT(float lo, float hi, float o, float d, unsigned char face, unsigned char faces[2], float interval[2]) {
    const float inv = d == 0.0f ? 0.0f : 1.0f / d;
    const float t1 = (lo - o) * inv;
    const float t2 = (hi - o) * inv;
    const float tNear = std::min(t1, t2);
    const float tFar = std::max(t1, t2);
    const float entry = tNear > interval[0] ? tNear : interval[0];
    const float exit = tFar < interval[1] ? tFar : interval[1];
    if (entry > exit || exit < 0.0f) return true;
    if (tFar < interval[1]) faces[1] = face;
    if (tNear > interval[0]) faces[0] = face;
    interval[1] = exit;
    interval[0] = entry;
    return false;
}

bool BoxCutter::clip(const Eigen::Vector3f& o, int skip, float interval[2], unsigned char faces[2]) const {
    constexpr float big = std::numeric_limits<float>::max();
    interval[0] = -big;
    interval[1] = big;
    faces[0] = faces[1] = 0;
    const float lo[3] = {xmin, ymin, zmin};
    const float hi[3] = {xmax, ymax, zmax};
    for (unsigned char axis = 0; axis < 3; ++axis) {
        if (axis == skip) continue;
        const float d = direction[axis];
        if (std::fabs(d) < geom::EPS16) {
            // Parallel to this pair of faces: inside between them or not at all.
            if (o[axis] < lo[axis] || o[axis] > hi[axis]) return false;
        } else if (getT(lo[axis], hi[axis], o[axis], d, axis, faces, interval)) {
            return false;
        }
    }
    return interval[0] != -big && interval[1] != big;
}

void BoxCutter::nodes(const float interval[2], const unsigned char faces[2], DexelNode& entry, DexelNode& exit) const {
    entry.height = interval[0];
    entry.normal = Eigen::Vector3f::Zero();
    entry.normal[faces[0]] = direction[faces[0]] >= 0.0f ? 1.0f : -1.0f;
    exit.height = interval[1];
    exit.normal = Eigen::Vector3f::Zero();
    exit.normal[faces[1]] = direction[faces[1]] >= 0.0f ? -1.0f : 1.0f;
}

bool BoxCutter::cut(Dexel& dexel, const Eigen::Vector3f& o) const {
    float interval[2];
    unsigned char faces[2];
    // An unbounded interval (a ray inside the slabs of every axis it runs
    // along) is no cut either.
    if (!clip(o, -1, interval, faces)) return false;
    DexelNode entry, exit;
    nodes(interval, faces, entry, exit);
    return dexel.data->update(entry, exit, dexel);
}

int BoxCutter::rowAxis(const Eigen::Vector3f& step) const {
    int k = -1, moving = 0;
    for (int a = 0; a < 3; ++a)
        if (step[a] != 0.0f) {
            k = a;
            ++moving;
        }
    return moving == 1 && std::fabs(direction[k]) < geom::EPS16 ? k : -1;
}

RowCut BoxCutter::cutAlong(Dexel& dexel, const RowPiece& piece, const Eigen::Vector3f& step, int k,
                           const Eigen::Vector3f& originStep, RowClip& row) const {
    const Eigen::Vector3f& start = piece.start;
    // A row that moves along one axis only, parallel to that axis's faces:
    // the other two slabs give every ray the same interval (their
    // coordinates keep their bits, a negative zero aside), and the moving
    // coordinate only decides whether a ray lies between the faces.
    // A start with the bits of the clip's own (one that passed the test
    // below) passes it too: that test is left to the other starts.
    bool same = row.known && row.k == k;
    for (int a = 0; a < 3 && same; ++a) same = a == k || geom::sameBits(start[a], row.at[a]);
    if (!same) {
        bool shared = k >= 0;
        for (int a = 0; a < 3 && shared; ++a) shared = a == k || !negativeZero(start[a]);
        if (!shared) {
            dexel.origin = piece.origin;
            return Cutter::cutRow(dexel, start, step, originStep, piece.rays, piece.count);
        }
        float interval[2];
        unsigned char faces[2];
        row.known = true;
        row.k = k;
        for (int a = 0; a < 3; ++a) row.at[a] = start[a];
        row.hit = clip(start, k, interval, faces);
        row.placed = false;
        if (row.hit) nodes(interval, faces, row.entry, row.exit);
    }
    if (!row.hit) return RowCut{};
    // The faces across the row's axis, picked once.
    const float low = k == 0 ? xmin : k == 1 ? ymin : zmin;
    const float high = k == 0 ? xmax : k == 1 ? ymax : zmax;
    return walkRow(dexel, piece.origin, originStep, piece.rays, piece.count, start[k], step[k], [&](float along) {
        if (along < low || along > high) return false;
        if (!row.placed) {
            row.ends = DexelData::PieceEnds(row.entry, row.exit, dexel);
            row.placed = true;
        }
        return dexel.data->update(row.ends, dexel);
    });
}

RowCut BoxCutter::cutRow(Dexel& dexel, const Eigen::Vector3f& start, const Eigen::Vector3f& step,
                         const Eigen::Vector3f& originStep, DexelData* rays, std::size_t count) const {
    RowClip row;
    const RowPiece piece{start, dexel.origin, rays, count, RowCut{}};
    return cutAlong(dexel, piece, step, rowAxis(step), originStep, row);
}

void BoxCutter::cutPieces(Dexel& dexel, const Eigen::Vector3f& step, const Eigen::Vector3f& originStep, RowPiece* pieces,
                   std::size_t count) const {
    RowClip row;
    const int k = rowAxis(step);
    cutEachPiece(dexel, pieces, count, [&](RowPiece& piece) {
        return cutAlong(dexel, piece, step, k, originStep, row);
    });
}

}  // namespace modifier
