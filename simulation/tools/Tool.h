#pragma once
// The abstract tool: a work item that removes from a piece the material it
// occupies, at its pose or along its motion since the previous step.

#include <memory>

#include "geometry/Transform.h"
#include "simulation/Tolerances.h"
#include "simulation/WorkItem.h"

namespace parametric {
class JParametric;
}

namespace modifier {

class WorkPiece;

class Tool : public WorkItem {
public:
    // The tool of the shape's kind with the work-item
    // defaults; null for a null shape or a kind that has no tool. The shape
    // may be disposed afterwards.
    static std::unique_ptr<Tool> build(const parametric::JParametric* shape, float precision);

    // Removes the tool's material from the piece. rel is the tool's pose in
    // the piece's frame; motion is inverse(previous rel) * rel, the identity
    // when nothing moved (or when the previous pose was never cut).
    virtual void cut(WorkPiece& piece, const matrix::Transform& rel, const matrix::Transform& motion) = 0;

    // Below this, a component of a pure-translation motion counts as zero
    // when the tool picks the axis it sweeps along.
    float sweptGap = SWEPT_GAP;

    // The rounding the current step's motion may carry (see motionSlack),
    // set by the work space from the magnitude of the poses the motion was
    // computed from; the tool adds it to sweptGap. 0 when the tool is cut
    // directly.
    float motionSlack = 0.0f;

protected:
    // sweptGap widened by motionSlack; a gap of 0 (never sweep) stays 0.
    float widenedGap() const { return sweptGap > 0.0f ? sweptGap + motionSlack : sweptGap; }

    Tool() = default;
    explicit Tool(const matrix::JOBB& box) : WorkItem(box) {}
};

}  // namespace modifier
