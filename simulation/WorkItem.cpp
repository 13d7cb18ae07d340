/*
 * Setters shared by tools and workpieces, and the check that refuses an action on an owned item.
 * Both setTransform forms raise moved even when the new pose equals the old one.
 */
#include "simulation/WorkItem.h"

#include <ostream>

#include "geometry/DiagnosticLog.h"

namespace modifier {

const Eigen::Vector3f X_VERSOR(1.0f, 0.0f, 0.0f);
const Eigen::Vector3f Y_VERSOR(0.0f, 1.0f, 0.0f);
const Eigen::Vector3f Z_VERSOR(0.0f, 0.0f, 1.0f);

void WorkItem::setTransform(const float* m) {
    pose.matrix() = Eigen::Map<const Eigen::Matrix4f>(m);
    moved = true;
}

void WorkItem::setTransform(const matrix::Transform& t) {
    pose = t;
    moved = true;
}

void WorkItem::setActive(bool a) { active = a; }

void WorkItem::setColor(const geom::Color& c) { colorId = packColor(c); }

bool WorkItem::refusedAsOwned(const char* action, const char* kind) const {
    // An unowned item passes without a log line.
    if (!owner) return false;
    geom::diagnosticLog() << action << " refused: the " << kind << " belongs to a workspace" << std::endl;
    return true;
}

}  // namespace modifier
