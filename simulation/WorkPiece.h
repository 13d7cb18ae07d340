#pragma once
// The tri-dexel workpiece.

#include "simulation/WorkItem.h"

namespace modifier {

class WorkPiece : public WorkItem {
public:
    explicit WorkPiece(const matrix::JOBB& box) : WorkItem(box) {}
};

}  // namespace modifier
