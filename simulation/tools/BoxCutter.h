#pragma once
// Ray cutter of an axis-aligned box in the cutter's frame.

#include <Eigen/Core>

#include "simulation/tools/Cutter.h"

namespace modifier {

class BoxCutter : public Cutter {
public:
    BoxCutter(float xmin, float xmax, float ymin, float ymax, float zmin, float zmax)
        : xmin(xmin), xmax(xmax), ymin(ymin), ymax(ymax), zmin(zmin), zmax(zmax) {}

    // Subtracts the interval in which the ray lies inside the box.
    bool cut(Dexel& dexel, const Eigen::Vector3f& o) const override;
    // A row along one axis that the rays run across shares one interval.
    RowCut cutRow(Dexel& dexel, const Eigen::Vector3f& start, const Eigen::Vector3f& step,
                  const Eigen::Vector3f& originStep, DexelData* rays, std::size_t count) const override;
    void cutPieces(Dexel& dexel, const Eigen::Vector3f& step, const Eigen::Vector3f& originStep, RowPiece* pieces,
                   std::size_t count) const override;
    void setDirection(const Eigen::Vector3f& d) override { direction = d; }

    void setBounds(float x0, float x1, float y0, float y1, float z0, float z1) {
        xmin = x0;
        xmax = x1;
        ymin = y0;
        ymax = y1;
        zmin = z0;
        zmax = z1;
    }

    Eigen::Vector3f direction = Eigen::Vector3f::UnitZ();
    float xmin, xmax, ymin, ymax, zmin, zmax;

private:
    // What the rays of a row along axis k share: the clip of the two other
    // axes, worked out for the first piece and kept while their coordinates
    // keep their bits (the pieces of a row share them).
    struct RowClip {
        bool known = false, hit = false;
        int k = -1;
        float at[3] = {0.0f, 0.0f, 0.0f};
        DexelNode entry, exit;
        // The nodes' ends turned into the piece frame, once a ray of the
        // clip reaches the subtraction.
        bool placed = false;
        DexelData::PieceEnds ends;
    };
    // The one axis along which rows stepping by `step` move, when they move
    // along one only and the rays run parallel to that axis's faces; -1
    // otherwise.
    int rowAxis(const Eigen::Vector3f& step) const;
    // The piece's rays; `k`: rowAxis(step).
    RowCut cutAlong(Dexel& dexel, const RowPiece& piece, const Eigen::Vector3f& step, int k,
                    const Eigen::Vector3f& originStep, RowClip& row) const;
    // The interval of the ray from o inside the slabs of every axis but
    // `skip` (-1: all three), with the faces that bound it; false when the
    // ray misses them or the interval is unbounded.
    bool clip(const Eigen::Vector3f& o, int skip, float interval[2], unsigned char faces[2]) const;
    // The entry and exit nodes of such an interval.
    void nodes(const float interval[2], const unsigned char faces[2], DexelNode& entry, DexelNode& exit) const;
};

// One slab of the box: narrows interval (entry, exit) to the heights where
// the ray o + t*d lies between lo and hi on this axis, recording `face` as
// the entry or exit face where the slab sets it. True when the interval
// becomes empty or lies wholly behind the ray's start (nothing changed).
bool getT(float lo, float hi, float o, float d, unsigned char face, unsigned char faces[2], float interval[2]);

}  // namespace modifier
