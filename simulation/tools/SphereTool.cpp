#include "simulation/tools/SphereTool.h"

#include "geometry/JParametric.h"
#include "simulation/WorkPiece.h"
#include "simulation/tools/AxisSweep.h"
#include "simulation/tools/Motion.h"
#include "simulation/tools/ToolSizes.h"

namespace modifier {

SphereTool::SphereTool(float r)
    : Tool(matrix::JOBB(Eigen::Vector3f::Zero(), Eigen::Vector3f(r, r, r))), radius(r), ball(r), swept(r, 1.0f) {}

std::unique_ptr<Tool> SphereTool::fromShape(const parametric::JSphere& shape, float /*precision*/) {
    if (!usableSizes("SphereTool", {shape.radius})) return nullptr;
    return std::make_unique<SphereTool>(shape.radius);
}

void SphereTool::cut(WorkPiece& piece, const matrix::Transform& rel, const matrix::Transform& motion) {
    Cutter* const balls[3] = {&ball, &ball, &ball};
    const float r = radius;
    // Every pure translation is swept, however short: the gap is not read.
    if (!isPureTranslation(motion, motionSlack)) {
        matrix::JOBB box = obb;
        box.transform(rel);
        piece.cut(box, balls, colorId, rel);
        return;
    }
    // The cylinder from the current centre (z' = 0) back to the previous one
    // (z' = d), then the ball, walking only the rays that meet its leading half.
    const Eigen::Vector3f travel = motion.translation();
    const float d = travel.norm();
    const matrix::Transform T = rel * sweepFrame(travel);
    Cutter* out[3];
    swept.fill(out, T.linear().col(2), 0.0f, d);
    piece.cut(placedBox(obb, {0.0f, 0.0f, d / 2}, {r, r, d / 2}, T), out, colorId, T);
    piece.cut(placedBox(obb, {0.0f, 0.0f, -r / 2}, {r, r, r / 2}, T), balls, colorId, rel);
}

}  // namespace modifier
