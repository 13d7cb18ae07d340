#pragma once
// One point of the surface lattice of a cell.

#include <Eigen/Core>

#include "simulation/DexelData.h"

namespace modifier {

struct GridPoint {
    // Inside material as seen by at least one of the three rays through it.
    bool inside = false;
    // Grid-frame coordinates; each component is written by the ray along
    // that axis.
    Eigen::Vector3f position = Eigen::Vector3f::Zero();
    // Per axis: the node of the ray through the point nearest below / above
    // it within one lattice step, or none. They belong to the piece's rays
    // (an edge node finder may move one) and are valid during one cell
    // rebuild only.
    DexelNode* below[3] = {nullptr, nullptr, nullptr};
    DexelNode* above[3] = {nullptr, nullptr, nullptr};
};

}  // namespace modifier
