/*
 * Turns each tool pose into one box subtraction from the workpiece. A cut picks the whole box or a
 * leading slab from the motion, writes that extent into both the shared cutter and a local copy of
 * the bounding box, then places the copy with rel and hands both to the piece. The slab relies on
 * the previous step having been cut.
 */
#include "simulation/tools/BoxTool.h"

#include <cmath>

#include "geometry/JParametric.h"
#include "simulation/WorkPiece.h"
#include "simulation/tools/Motion.h"

namespace modifier {

namespace {

float tenth(float half) { return static_cast<float>(0.1 * static_cast<double>(half)); }

}  // namespace

BoxTool::BoxTool(float halfX, float halfY, float halfZ)
    : Tool(matrix::JOBB(Eigen::Vector3f(0.0f, 0.0f, halfZ), Eigen::Vector3f(halfX, halfY, halfZ))),
      halfX(halfX),
      halfY(halfY),
      fullHeight(2.0f * halfZ),
      tenthX(tenth(halfX)),
      tenthY(tenth(halfY)),
      tenthZ(tenth(halfZ)),
      cutter(-halfX, halfX, -halfY, halfY, 0.0f, 2.0f * halfZ) {}

std::unique_ptr<Tool> BoxTool::fromShape(const parametric::JBox& box, float /*precision*/) {
    return std::make_unique<BoxTool>(box.halfX, box.halfY, box.halfZ);
}

void BoxTool::cut(WorkPiece& piece, const matrix::Transform& rel, const matrix::Transform& motion) {
    matrix::JOBB box = obb;
    Cutter* const cutters[3] = {&cutter, &cutter, &cutter};
    const int axis =
        isPureTranslation(motion, motionSlack) ? sweepAxis(motion.translation(), widenedGap()) : -1;
    if (axis < 0) {
        box.transform(rel);
        // The bounds persist between calls, so a slab left by an earlier move must be overwritten
        // here.
        cutter.setBounds(-halfX, halfX, -halfY, halfY, 0.0f, fullHeight);
        piece.cut(box, cutters, colorId, rel);
        return;
    }

    // The slab at the leading face, as deep as the travel plus a tenth of
    // the half size: with the previous step's cut it covers the swept volume.
    const float m = motion.translation()[axis];
    const float tenths[3] = {tenthX, tenthY, tenthZ};
    // With halfX 10 and a move of +2 along x, depth is 2 + 1 = 3 and the slab spans x from 7 to
    // 10.
    const float depth = std::fabs(m) + tenths[axis];
    float lo[3] = {-halfX, -halfY, 0.0f};
    float hi[3] = {halfX, halfY, fullHeight};
    if (m > 0.0f)
        lo[axis] = hi[axis] - depth;
    else
        hi[axis] = lo[axis] + depth;
    // Set in the tool's own frame, so this must precede the transform by rel.
    box.orCenter[axis] = (lo[axis] + hi[axis]) * 0.5f;
    box.semiExt[axis] = depth * 0.5f;
    cutter.setBounds(lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]);
    box.transform(rel);
    piece.cut(box, cutters, colorId, rel);
}

}  // namespace modifier
