#include "simulation/WorkSpace.h"

#include <algorithm>

#include "simulation/RigidTransform.h"
#include "simulation/WorkPiece.h"
#include "simulation/tools/Motion.h"
#include "simulation/tools/Tool.h"

namespace modifier {

namespace {

// The largest absolute coordinate of the translations a relative pose rel
// is computed from, and of its own: the scale of its rounding.
float poseMagnitude(const Tool& t, const WorkPiece& p, const matrix::Transform& rel) {
    return std::max({t.pose.translation().cwiseAbs().maxCoeff(), p.pose.translation().cwiseAbs().maxCoeff(),
                     rel.translation().cwiseAbs().maxCoeff()});
}

ItemPair makePair(Tool* t, WorkPiece* p) {
    ItemPair pair;
    pair.tool = t;
    pair.piece = p;
    matrix::getRelativeTransform(pair.rel, t->pose, p->pose);
    pair.relMagnitude = poseMagnitude(*t, *p, pair.rel);
    return pair;
}

// The held item `item` out of `items`, given back owned by no workspace.
template <typename T>
std::unique_ptr<T> takeOut(std::vector<std::unique_ptr<T>>& items, T* item) {
    auto it = std::find_if(items.begin(), items.end(), [item](const std::unique_ptr<T>& held) { return held.get() == item; });
    if (it == items.end()) return nullptr;
    std::unique_ptr<T> out = std::move(*it);
    items.erase(it);
    out->owner = nullptr;
    return out;
}

}  // namespace

WorkSpace::WorkSpace(float precision) : precision(precision) {}

WorkSpace::~WorkSpace() { clear(); }

void WorkSpace::clear() {
    pairs.clear();
    pieces.clear();
    tools.clear();
}

bool WorkSpace::addTool(Tool* t) {
    if (!t || t->refusedAsOwned("addTool", "tool")) return false;
    pairs.reserve(pairs.size() + pieces.size());
    tools.reserve(tools.size() + 1);
    for (const auto& p : pieces) pairs.push_back(makePair(t, p.get()));
    tools.emplace_back(t);
    t->owner = this;
    return true;
}

bool WorkSpace::addPiece(WorkPiece* p) {
    if (!p || p->refusedAsOwned("addPiece", "piece")) return false;
    pairs.reserve(pairs.size() + tools.size());
    pieces.reserve(pieces.size() + 1);
    for (const auto& t : tools) pairs.push_back(makePair(t.get(), p));
    pieces.emplace_back(p);
    p->owner = this;
    return true;
}

std::unique_ptr<Tool> WorkSpace::removeTool(Tool* t) {
    std::unique_ptr<Tool> out = takeOut(tools, t);
    if (out) pairs.erase(std::remove_if(pairs.begin(), pairs.end(), ToolCompare{t}), pairs.end());
    return out;
}

std::unique_ptr<WorkPiece> WorkSpace::removePiece(WorkPiece* p) {
    std::unique_ptr<WorkPiece> out = takeOut(pieces, p);
    if (out) pairs.erase(std::remove_if(pairs.begin(), pairs.end(), PieceCompare{p}), pairs.end());
    return out;
}

bool WorkSpace::performWork() {
    bool result = false;
    const matrix::Transform identity = matrix::Transform::Identity();
    for (ItemPair& pair : pairs) {
        Tool& tool = *pair.tool;
        WorkPiece& piece = *pair.piece;
        matrix::Transform motion = identity;
        if (tool.moved || piece.moved) {
            matrix::Transform rel;
            matrix::getRelativeTransform(rel, tool.pose, piece.pose);
            matrix::getRelativeTransform(motion, rel, pair.rel);
            // The motion carries the rounding of every pose it was computed
            // from, the previous ones included.
            const float magnitude = poseMagnitude(tool, piece, rel);
            tool.motionSlack = motionSlack(std::max(magnitude, pair.relMagnitude));
            pair.rel = rel;
            pair.relMagnitude = magnitude;
        } else {
            tool.motionSlack = 0.0f;
        }
        if (piece.active && tool.active) {
            // A stored pose that was never cut is no start of a sweep: the
            // tool cuts at its current pose only.
            tool.cut(piece, pair.rel, pair.relCut ? motion : identity);
            pair.relCut = true;
            result = true;
        } else {
            pair.relCut = false;
        }
    }
    for (const auto& t : tools) t->moved = false;
    for (const auto& p : pieces) p->moved = false;
    return result;
}

}  // namespace modifier
