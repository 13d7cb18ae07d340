#include "simulation/tools/ConeTool.h"

#include <cmath>

#include "geometry/JParametric.h"
#include "simulation/WorkPiece.h"
#include "simulation/tools/AxisSweep.h"
#include "simulation/tools/ToolSizes.h"

namespace modifier {

ConeTool::ConeTool(float r, float h)
    : Tool(matrix::JOBB(Eigen::Vector3f(0.0f, 0.0f, h / 2), Eigen::Vector3f(r, r, h / 2))),
      radius(r),
      height(h),
      cutters(r, h),
      base(r, h),
      prism(r, h, 1.0f) {}

std::unique_ptr<Tool> ConeTool::fromShape(const parametric::JCone& shape, float /*precision*/) {
    if (!usableSizes("ConeTool", {shape.radius, shape.height})) return nullptr;
    return std::make_unique<ConeTool>(shape.radius, shape.height);
}

void ConeTool::cut(WorkPiece& piece, const matrix::Transform& rel, const matrix::Transform& motion) {
    const Eigen::Vector3f axis = rel.linear().col(2);
    const float h = height, r = radius;
    Cutter* out[3];
    const AxisMove move = classifyAxisMove(motion, sweptGap, motionSlack);
    const float tz = move.travel[2];
    if (move.kind == AxisMove::Sideways) {
        // The prism between the previous and the current axis line, then the
        // cone, walking only the rays that meet its leading half.
        const float d = move.lateral;
        const matrix::Transform T = rel * sidewaysFrame(move.travel[0], move.travel[1]);
        prism.setLength(d);
        Cutter* const prisms[3] = {&prism, &prism, &prism};
        piece.cut(placedBox(obb, {h / 2, 0.0f, d / 2}, {h / 2, r, d / 2}, T), prisms, colorId, T);
        cutters.fill(out, axis);
        piece.cut(placedBox(obb, {h / 2, 0.0f, -r / 2}, {h / 2, r, r / 2}, T), out, colorId, rel);
        return;
    }
    if (move.kind == AxisMove::Axial) {
        // The cylinder that the base passed through, then the upper of the two
        // cones (the current one toward the apex, the previous one toward the
        // base): with the cylinder it holds the lower one. Both are cut in the
        // upper cone's frame and walk the same window, so that every ray
        // meets the plane they share at the same height and no sliver is left
        // between them.
        const float len = std::fabs(tz);
        matrix::Transform T = rel;
        if (tz <= 0.0f) T.translation() += axis * len;
        const matrix::JOBB both = placedBox(obb, {0.0f, 0.0f, (h - len) / 2}, {r, r, (h + len) / 2}, T);
        base.fill(out, axis, -len, 0.0f);
        piece.cut(both, out, colorId, T);
        cutters.fill(out, axis);
        piece.cut(both, out, colorId, T);
        return;
    }
    matrix::JOBB box = obb;
    box.transform(rel);
    cutters.fill(out, axis);
    piece.cut(box, out, colorId, rel);
}

}  // namespace modifier
