#pragma once
// A tool of revolution: the solid that a profile of lines and arcs (x the
// distance from the axis, y the height) sweeps turning about the tool's z
// axis, from height 0 to the end height H of the profile's last element.
// It cuts at its pose with a cutter per ray direction, and sweeps a pure
// translation across its axis as a prism plus the tool at its new pose.

#include <memory>

#include "geometry/J2DProfileList.h"
#include "geometry/JOBB.h"
#include "simulation/tools/Tool.h"
#include "simulation/tools/ExtrusionSkewCutter.h"
#include "simulation/tools/RevolutionCutters.h"
#include "simulation/tools/RevolutionSweptCutters.h"

namespace parametric {
class JRevolution;
}

namespace modifier {

class RevolutionTool : public Tool {
public:
    // The tool of the shape's profile with all its cutters; precision is not used.
    static std::unique_ptr<RevolutionTool> build(const parametric::JRevolution& shape, float precision);
    // The same, for the table of shape kinds.
    static std::unique_ptr<Tool> fromShape(const parametric::JRevolution& shape, float precision);

    // The tool with its own copy of the profile's elements; no cutters yet.
    RevolutionTool(const matrix::JOBB& box, float height, float widestRadius, const parametric::J2DProfileList& profile);

    void cut(WorkPiece& piece, const matrix::Transform& rel, const matrix::Transform& motion) override;

    // The cutters of the X, Y and Z ray families at the current pose, for the
    // tool axis (ax, ay, az) in piece coordinates.
    void fillCutters(Cutter** out, float ax, float ay, float az) const;
    // The swept cutter of a ray family whose direction in the sweep frame is
    // (a, b, c), its travel set to length: one of the five prism cutters, or
    // for other directions the extrusion cutter of the profile mirrored about
    // the axis; null when that one could not be built.
    Cutter* getCutter(float a, float b, float c, float length);

    float height;
    float widestRadius;
    float narrowestRadius = 3.4028235e38f;
    // Whether any element rises: a profile without one bounds no solid.
    bool hasSolid = false;
    parametric::J2DProfileList profile;

private:
    // The cutters refer to the profile: declared after it, they are
    // destroyed before it.
    std::unique_ptr<RevolutionPerpCutter> perpCutter;
    std::unique_ptr<RevolutionParallelCutter> parallelCutter;
    std::unique_ptr<RevolutionSkewCutter> skewCutter;
    // Columns: the tool axis (0, 0, 1), across the motion, back along it.
    matrix::Transform sweepFrame;
    std::unique_ptr<YCutter> yCutter;
    std::unique_ptr<XCutter> xCutter;
    std::unique_ptr<XZCutter> xzCutter;
    std::unique_ptr<YZCutter> yzCutter;
    std::unique_ptr<ZCutter> zCutter;
    std::unique_ptr<ExtrusionSkewCutter> generalCutter;
};

}  // namespace modifier
