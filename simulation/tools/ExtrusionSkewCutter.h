#pragma once
// Ray cutter of a profile of lines and arcs extruded along z from 0 to a
// height: the chord polygon as convex parts plus, per arc, the circular
// segment between the arc and its chord. The same cutter, built from a
// revolution profile mirrored about its axis, serves the revolution tool's
// sweeps.

#include <memory>
#include <string>
#include <vector>

#include <Eigen/Core>

#include "simulation/tools/Cutter.h"
#include "simulation/tools/ExtrusionHear.h"
#include "simulation/tools/ExtrusionPolygon.h"
#include "simulation/tools/SolutionList.h"

namespace parametric {
class J2DProfileList;
class PointList;
}  // namespace parametric

namespace modifier {

struct ExtrusionOutline;

class ExtrusionSkewCutter final : public Cutter {
public:
    // The cutter of the profile extruded to `height`;
    // null when the profile cannot make one, with the reason in `why` (see
    // makeOutline; also "no convex decomposition" and "height not positive").
    // A clockwise profile is the same solid as its counterclockwise twin.
    static std::unique_ptr<ExtrusionSkewCutter> build(const parametric::J2DProfileList& profile, float height,
                                                      std::string* why = nullptr);

    // The swept cutter of a revolution profile (x the radius, y the height,
    // listed bottom to top); height 1 until setHeight.
    // Its frame: the first axis is the profile's height, the second lies
    // across the sweep, so that a profile point (x, y) sits at (y, -x) and
    // its mirror image at (y, x), and the third axis is the sweep, from 0 to
    // the height. Convex parts and segments live in this one frame.
    static std::unique_ptr<ExtrusionSkewCutter> buildSimmetric(const parametric::J2DProfileList& profile);

    bool cut(Dexel& dexel, const Eigen::Vector3f& o) const override;
    void setDirection(const Eigen::Vector3f& u) override;
    // The rays of a row one by one, as cut does, with what they share
    // worked out once.
    RowCut cutRow(Dexel& dexel, const Eigen::Vector3f& start, const Eigen::Vector3f& step,
                  const Eigen::Vector3f& originStep, DexelData* rays, std::size_t count) const override;
    void cutPieces(Dexel& dexel, const Eigen::Vector3f& step, const Eigen::Vector3f& originStep, RowPiece* pieces,
                   std::size_t count) const override;

    void setHeight(float h) { height = h; }
    float getHeight() const { return height; }
    const std::vector<std::unique_ptr<ExtrusionPolygon>>& getParts() const { return parts; }
    const std::vector<std::unique_ptr<ExtrusionHear>>& getEars() const { return ears; }
    // The point of the cutter's x-y plane about which rays are evaluated;
    // part and segment coordinates are relative to it.
    const Eigen::Vector2f& getAnchor() const { return anchor; }

private:
    ExtrusionSkewCutter() = default;
    // What every ray of the current direction shares.
    struct RayFrame {
        Eigen::Vector3f centre;  // the middle of the tool, where rays are re-based
        float half;              // half the height
        float sign;              // +1 for a ray rising along the extrusion
        float tolerance;         // gaps and pieces this short are closed and dropped
    };
    RayFrame rayFrame() const;
    bool cutRay(const RayFrame& frame, Dexel& dexel, const Eigen::Vector3f& o) const;

    // Parts and segments from an outline in the cutter's frame and its
    // convex parts.
    static std::unique_ptr<ExtrusionSkewCutter> assemble(
        const ExtrusionOutline& outline, const std::vector<std::unique_ptr<parametric::PointList>>& parts,
        float height);

    std::vector<std::unique_ptr<ExtrusionPolygon>> parts;
    std::vector<std::unique_ptr<ExtrusionHear>> ears;
    bool upward = true;
    Eigen::Vector3f direction = Eigen::Vector3f::UnitZ();
    float height = 1.0f;
    Eigen::Vector2f anchor = Eigen::Vector2f::Zero();
    float planeScale = 1.0f;  // largest distance of the outline from the anchor, at least 1
    mutable SolutionList solutions;
};

// The convex parts of a counterclockwise outline, appended to `parts`: the
// outline itself when convex, none when the decomposition fails. The
// symmetric decomposition expects an outline mirrored about x = 0.
void splitPoly(const parametric::PointList& outline, std::vector<std::unique_ptr<parametric::PointList>>& parts,
               bool symmetric);

}  // namespace modifier
