#pragma once
// Ray cutters of the cylinder x^2 + y^2 <= r^2, bottom <= z <= height in the
// cutter's frame: one for rays across the axis, one for rays along it, one
// for every other direction. The z range is rewritten by the tool before
// each cut (a sweep cuts a cylinder as long as its travel).

#include <Eigen/Core>

#include "geometry/Numeric.h"
#include "simulation/tools/AxisSweep.h"
#include "simulation/tools/Cutter.h"
#include "simulation/tools/CutterNodes.h"

namespace modifier {

class CylinderPerpCutter : public Cutter {
public:
    CylinderPerpCutter(float r, float h) : r(r), r2(r * r), height(h) {}
    bool cut(Dexel& dexel, const Eigen::Vector3f& o) const override;
    // A row along the axis keeps its distance from the axis: it misses when
    // its first ray does.
    bool missesRow(const Eigen::Vector3f& start, const Eigen::Vector3f& step) const override;
    // A row along the axis shares its chord and wall normals: worked out
    // once, then each ray's height is checked against the z range.
    RowCut cutRow(Dexel& dexel, const Eigen::Vector3f& start, const Eigen::Vector3f& step,
                  const Eigen::Vector3f& originStep, DexelData* rays, std::size_t count) const override;
    // The pieces of a row along the axis share the chord as well.
    void cutPieces(Dexel& dexel, const Eigen::Vector3f& step, const Eigen::Vector3f& originStep, RowPiece* pieces,
                   std::size_t count) const override;
    // Keeps ux and uy; the ray is taken as lying across the axis.
    void setDirection(const Eigen::Vector3f& u) override {
        ux = u[0];
        uy = u[1];
    }
    // A row along the axis whose start misses the wall misses it with every
    // ray (see missesRow).
    const AxisReach* rowReach(const Eigen::Vector3f& step) const override;

    float r, r2;
    float bottom = 0.0f, height;
    float ux = 1.0f, uy = 0.0f;

private:
    // r^2 minus the squared distance of the ray from o to the axis: the ray
    // crosses the wall only where it is positive.
    float chordSquare(const Eigen::Vector3f& o) const { return AxisReach{ux, uy, r2}.chordSquare(o); }
    // What rowReach hands out, as of its last call.
    mutable AxisReach reach;
    // The chord of a row along the axis, when it has one, and its wall nodes
    // once worked out.
    struct RowChord {
        bool hit = false, nodes = false;
        float t1 = 0.0f, t2 = 0.0f;
        RowEnds wall;
        void moveTo(const CylinderPerpCutter& cutter, const Eigen::Vector3f& start);
    };
    // The piece's rays, its start keeping its x and y along the row (see
    // rowKeepsXY), with the chord placed at that start. The cursor is
    // written only for the rays handed to the update.
    RowCut cutAlongAxis(Dexel& dexel, const RowPiece& piece, float stepZ, const Eigen::Vector3f& originStep,
                        RowChord& chord) const;
};

class CylinderParallelCutter : public Cutter {
public:
    CylinderParallelCutter(float r, float h) : r2(r * r), height(h) {}
    bool cut(Dexel& dexel, const Eigen::Vector3f& o) const override;
    // A row along y whose x alone puts it outside the radius misses.
    bool missesRow(const Eigen::Vector3f& start, const Eigen::Vector3f& step) const override;
    // A row along y shares its chord: each ray is only checked against the
    // radius.
    RowCut cutRow(Dexel& dexel, const Eigen::Vector3f& start, const Eigen::Vector3f& step,
                  const Eigen::Vector3f& originStep, DexelData* rays, std::size_t count) const override;
    void cutPieces(Dexel& dexel, const Eigen::Vector3f& step, const Eigen::Vector3f& originStep, RowPiece* pieces,
                   std::size_t count) const override;
    void setDirection(const Eigen::Vector3f& u) override { upward = u[2] > 0.0f; }
    // A row along y whose x alone puts it outside the radius misses with
    // every ray (see missesRow): the closed reach of the line x = const.
    const AxisReach* rowReach(const Eigen::Vector3f& step) const override;

    float r2;
    float bottom = 0.0f, height;
    bool upward = true;

private:
    // What rowReach hands out, as of its last call.
    mutable AxisReach reach;
    // Whether a row along y lies outside the radius by its x alone (see
    // missesRow).
    bool rowOutside(const Eigen::Vector3f& start, const Eigen::Vector3f& step) const;
    // The heights at which a ray starting at height oz enters and leaves the
    // slab between base and top, in the ray's direction.
    void heightsAt(float oz, float& lowT, float& highT) const;
    // The base-to-top interval of a ray starting at height oz, in the ray's
    // direction.
    IntervalNodes nodesAt(float oz) const;
    // The ends of the rays starting at height z, built for the first ray
    // that would lose material and kept while z keeps its bits (the pieces
    // of a row share them).
    struct RowNodes {
        bool built = false;
        float z = 0.0f;
        RowEnds ends;
        // Whether the ends for height oz are at hand.
        bool holds(float oz) const { return built && geom::sameBits(z, oz); }
        void build(const CylinderParallelCutter& cutter, float oz, const Dexel& dexel);
    };
    // The piece's rays, its start not outside the radius by its x alone
    // (see rowOutside).
    RowCut cutAlongY(Dexel& dexel, const RowPiece& piece, const Eigen::Vector3f& step,
                     const Eigen::Vector3f& originStep, RowNodes& row) const;
};

class CylinderSkewCutter : public Cutter {
public:
    CylinderSkewCutter(float r, float h) : r(r), r2(r * r), height(h) {}
    bool cut(Dexel& dexel, const Eigen::Vector3f& o) const override;
    void setDirection(const Eigen::Vector3f& d) override {
        u = d;
        a = d[0] * d[0] + d[1] * d[1];
    }

    float r, r2;
    float bottom = 0.0f, height;
    Eigen::Vector3f u = Eigen::Vector3f::UnitZ();
    float a = 0.0f;  // ux^2 + uy^2
};

// The three cylinder cutters of one radius, as a tool owns them.
struct CylinderCutterSet {
    CylinderCutterSet(float r, float h) : perpendicular(r, h), parallel(r, h), skew(r, h) {}

    // The cutters for a cylinder whose axis is `axis` in the piece frame
    // (see chooseCutters), each handed out with the z range [bottom, top].
    void fill(Cutter* out[3], const Eigen::Vector3f& axis, float bottom, float top);

    CylinderPerpCutter perpendicular;
    CylinderParallelCutter parallel;
    CylinderSkewCutter skew;

private:
    CutterChoice choice;
};

}  // namespace modifier
