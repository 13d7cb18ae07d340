#include "simulation/tools/CylinderTool.h"

#include <cmath>

#include "geometry/JParametric.h"
#include "simulation/WorkPiece.h"
#include "simulation/tools/AxisSweep.h"
#include "simulation/tools/ToolSizes.h"

namespace modifier {

CylinderTool::CylinderTool(float r, float h)
    : Tool(matrix::JOBB(Eigen::Vector3f(0.0f, 0.0f, h / 2), Eigen::Vector3f(r, r, h / 2))),
      height(h),
      radius(r),
      overlap(static_cast<float>(0.1 * (0.5 * static_cast<double>(h)))),
      cutters(r, h),
      sweptBox(-r, r, -r, r, 0.0f, h) {}

std::unique_ptr<Tool> CylinderTool::fromShape(const parametric::JCylinder& shape, float /*precision*/) {
    if (!usableSizes("CylinderTool", {shape.radius, shape.height})) return nullptr;
    return std::make_unique<CylinderTool>(shape.radius, shape.height);
}

void CylinderTool::cut(WorkPiece& piece, const matrix::Transform& rel, const matrix::Transform& motion) {
    const Eigen::Vector3f axis = rel.linear().col(2);
    const float h = height, r = radius;
    Cutter* out[3];
    const AxisMove move = classifyAxisMove(motion, sweptGap, motionSlack);
    switch (move.kind) {
        case AxisMove::AtPose: {
            matrix::JOBB box = obb;
            box.transform(rel);
            cutters.fill(out, axis, 0.0f, h);
            piece.cut(box, out, colorId, rel);
            return;
        }
        case AxisMove::Sideways: {
            // The box between the previous and the current axis line, then the
            // cylinder, walking only the rays that meet its leading half.
            const float d = move.lateral;
            const matrix::Transform T = rel * sidewaysFrame(move.travel[0], move.travel[1]);
            sweptBox.setBounds(0.0f, h, -r, r, 0.0f, d);
            Cutter* const box3[3] = {&sweptBox, &sweptBox, &sweptBox};
            piece.cut(placedBox(obb, {h / 2, 0.0f, d / 2}, {h / 2, r, d / 2}, T), box3, colorId, T);
            cutters.fill(out, axis, 0.0f, h);
            piece.cut(placedBox(obb, {h / 2, 0.0f, -r / 2}, {h / 2, r, r / 2}, T), out, colorId, rel);
            return;
        }
        case AxisMove::Axial: {
            // Only the part of the cylinder the tool newly entered: the rest
            // was cut by earlier steps. The slice reaches a tenth of the half
            // height back into the previous step's cylinder, so that no sliver
            // is left between two cuts made in different frames.
            const float tz = move.travel[2];
            const float len = std::fabs(tz) + overlap;
            const float bottom = tz > 0.0f ? h - len : 0.0f;
            cutters.fill(out, axis, bottom, bottom + len);
            piece.cut(placedBox(obb, {0.0f, 0.0f, bottom + len / 2}, {r, r, len / 2}, rel), out, colorId, rel);
            return;
        }
    }
}

}  // namespace modifier
