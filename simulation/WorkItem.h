#pragma once
// Common base of tools and workpieces: the pose Java sets, the flags the
// simulation step reads, a name, a bounding box and a colour id.

#include <string>

#include <Eigen/Core>

#include "geometry/Color.h"
#include "geometry/JOBB.h"
#include "geometry/Transform.h"
#include "simulation/ColorId.h"

namespace modifier {

class WorkSpace;

// Unit axes of the simulation code.
extern const Eigen::Vector3f X_VERSOR;
extern const Eigen::Vector3f Y_VERSOR;
extern const Eigen::Vector3f Z_VERSOR;

class WorkItem {
public:
    virtual ~WorkItem() = default;

    // The 16 floats of a column-major 4x4 matrix, copied unchanged; the last
    // row is expected to be 0, 0, 0, 1. Sets `moved`.
    virtual void setTransform(const float* m);
    virtual void setTransform(const matrix::Transform& t);
    // Does not touch `moved`.
    virtual void setActive(bool a);
    // Packs the colour into `colorId` (see packColor).
    virtual void setColor(const geom::Color& c);

    bool active = true;  // takes part in cutting
    bool moved = true;   // pose changed since the last simulation step
    matrix::Transform pose = matrix::Transform::Identity();  // in the world frame
    std::string name;
    matrix::JOBB obb;  // in the item's own frame
    ColorId colorId = 0;
    // The workspace that holds (and will delete) the item; null while the
    // item belongs to whoever made it.
    const WorkSpace* owner = nullptr;

    // True when a workspace owns the item, after writing the line
    // "<action> refused: the <kind> belongs to a workspace" to the log.
    bool refusedAsOwned(const char* action, const char* kind) const;

protected:
    WorkItem() = default;
    explicit WorkItem(const matrix::JOBB& box) : obb(box) {}
    WorkItem(const WorkItem&) = delete;
    WorkItem& operator=(const WorkItem&) = delete;
};

}  // namespace modifier
