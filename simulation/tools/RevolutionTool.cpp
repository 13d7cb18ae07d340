/*
 * Makes a solid of revolution from a profile and removes it from a workpiece. Building clones the
 * profile, measures it and creates the cutters for the directions rays can take. A cut removes
 * either the tool at its current pose or, for a translation across the axis, a prism along the
 * travel and then the leading half at the new pose. A sweep rewrites the sweep frame and cutter
 * lengths held in the tool, so calls on one tool must not overlap.
 */
#include "simulation/tools/RevolutionTool.h"

#include <algorithm>
#include <cmath>

#include "geometry/JParametric.h"
#include "geometry/Numeric.h"
#include "simulation/WorkPiece.h"
#include "simulation/tools/Motion.h"

namespace modifier {

using Eigen::Vector3f;

std::unique_ptr<RevolutionTool> RevolutionTool::build(const parametric::JRevolution& shape, float precision) {
    const parametric::J2DProfileList& source = shape.profile;
    const float height = source.empty() ? 0.0f : source.back()->p1.y;
    float widest = 0.0f, narrowest = 3.4028235e38f;
    bool rising = false;
    for (const parametric::JA2DProfile* e : source) {
        // Both radii come from rising elements alone: two that span x from 2 to 5 and from 3 to 8
        // give narrowest 2 and widest 8.
        if (!isRising(*e)) continue;
        rising = true;
        widest = std::max(widest, e->getXMax());
        narrowest = std::min(narrowest, e->getXMin());
    }
    auto tool = std::make_unique<RevolutionTool>(*shape.obb, height, widest, source);
    tool->narrowestRadius = narrowest;
    tool->hasSolid = rising;
    // The cutters get the tool's own clones, so they do not depend on the shape's list.
    const parametric::J2DProfileList& own = tool->profile;
    tool->perpCutter = std::make_unique<RevolutionPerpCutter>(own, height);
    tool->parallelCutter = std::make_unique<RevolutionParallelCutter>(own, height, widest, narrowest);
    tool->skewCutter = RevolutionSkewCutter::build(own, height, narrowest, precision);
    tool->xCutter = std::make_unique<XCutter>(own, height, widest, narrowest);
    tool->yCutter = std::make_unique<YCutter>(own, height);
    tool->zCutter = std::make_unique<ZCutter>(own, height);
    tool->xzCutter = std::make_unique<XZCutter>(own, height, widest, narrowest);
    tool->yzCutter = std::make_unique<YZCutter>(own, height);
    tool->generalCutter = ExtrusionSkewCutter::buildSimmetric(own);
    return tool;
}

std::unique_ptr<Tool> RevolutionTool::fromShape(const parametric::JRevolution& shape, float precision) {
    return build(shape, precision);
}

RevolutionTool::RevolutionTool(const matrix::JOBB& box, float height, float widestRadius,
                               const parametric::J2DProfileList& source)
    : Tool(box), height(height), widestRadius(widestRadius), sweepFrame(matrix::Transform::Identity()) {
    profile.appendClones(source);
    // Only the first column, the tool axis, is lasting; cut overwrites the other two before a
    // sweep uses them.
    sweepFrame.linear() << 0, 0, 0,  //
        0, 1, 0,                     //
        1, 0, 0;
}

void RevolutionTool::fillCutters(Cutter** out, float ax, float ay, float az) const {
    const float e = geom::EPS16;
    Cutter* perp = perpCutter.get();
    Cutter* parallel = parallelCutter.get();
    const float x = std::fabs(ax), y = std::fabs(ay), z = std::fabs(az);
    if (std::fabs(x - 1.0f) < e && y < e && z < e) {
        out[0] = parallel;
        out[1] = out[2] = perp;
    } else if (std::fabs(y - 1.0f) < e && x < e && z < e) {
        out[1] = parallel;
        out[0] = out[2] = perp;
    } else if (std::fabs(z - 1.0f) < e && x < e && y < e) {
        out[2] = parallel;
        out[0] = out[1] = perp;
    } else {
        // Each component is the cosine between the tool axis and one ray family: (0, 0.6, 0.8)
        // gives X rays perp, while Y and Z share the skew cutter.
        const float axis[3] = {x, y, z};
        for (int f = 0; f < 3; ++f) out[f] = axis[f] < e ? perp : static_cast<Cutter*>(skewCutter.get());
    }
}

Cutter* RevolutionTool::getCutter(float a, float b, float c, float length) {
    const float e = geom::EPS16;
    RevolutionSweptCutter* chosen = nullptr;
    // Single-axis directions must be tested first: (0, 0, 1) also has a zero first component and
    // would otherwise go to yzCutter. (0.6, 0.8, 0) matches none of the five and reaches
    // generalCutter.
    if (std::fabs(std::fabs(c) - 1.0f) < e)
        chosen = zCutter.get();
    else if (std::fabs(std::fabs(b) - 1.0f) < e)
        chosen = yCutter.get();
    else if (std::fabs(std::fabs(a) - 1.0f) < e)
        chosen = xCutter.get();
    else if (std::fabs(a) < e)
        chosen = yzCutter.get();
    else if (std::fabs(b) < e)
        chosen = xzCutter.get();
    if (chosen) {
        chosen->setLength(length);
        return chosen;
    }
    if (!generalCutter) return nullptr;
    generalCutter->setHeight(length);
    return generalCutter.get();
}

void RevolutionTool::cut(WorkPiece& piece, const matrix::Transform& rel, const matrix::Transform& motion) {
    // A profile without a rising element bounds no solid and removes nothing.
    if (!hasSolid) return;
    const float e = geom::EPS16;
    matrix::JOBB box = obb;
    const Eigen::Matrix3f axes = rel.linear();
    const Vector3f t = motion.translation();
    // A sideways sweep: a pure translation with almost no axial part, and a
    // lateral travel long enough to give the sweep frame its directions.
    const float lateral = std::sqrt(t[0] * t[0] + t[1] * t[1]);
    const bool swept =
        isPureTranslation(motion, motionSlack) && widenedGap() > std::fabs(t[2]) && lateral > e;

    Cutter* cutters[3];
    if (swept) {
        // For t = (3, 4, 0) lateral is 5 and the columns become (-0.8, 0.6, 0) and (-0.6, -0.8,
        // 0), right-handed with the axis.
        sweepFrame.linear().col(1) = Vector3f(-t[1] / lateral, t[0] / lateral, 0.0f);
        sweepFrame.linear().col(2) = Vector3f(-t[0] / lateral, -t[1] / lateral, 0.0f);
        const matrix::Transform T = rel * sweepFrame;
        const Eigen::Matrix3f R = T.linear();
        // With rel a rigid pose, row f of R is piece axis f written in the sweep frame.
        for (int f = 0; f < 3; ++f) cutters[f] = getCutter(R(f, 0), R(f, 1), R(f, 2), lateral);
        // A single null cutter abandons the sweep, and the tool is cut only at its pose below.
        if (cutters[0] && cutters[1] && cutters[2]) {
            box.orCenter[0] = height / 2;
            box.semiExt[0] = height / 2;
            box.orCenter[2] = lateral / 2;
            box.semiExt[2] = lateral / 2;
            box.transform(T);
            piece.cut(box, cutters, colorId, T);

            // The leading half of the tool, ahead of its axis.
            box.orCenter[2] = -widestRadius / 2;
            box.semiExt[2] = widestRadius / 2;
            box.transform(T);
            // The box was placed through T, but these cutters work in the tool's own frame, so
            // they go with rel.
            fillCutters(cutters, axes(0, 2), axes(1, 2), axes(2, 2));
            piece.cut(box, cutters, colorId, rel);
            return;
        }
    }
    box = obb;
    box.transform(rel);
    fillCutters(cutters, axes(0, 2), axes(1, 2), axes(2, 2));
    piece.cut(box, cutters, colorId, rel);
}

}  // namespace modifier
