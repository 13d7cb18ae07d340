#include "simulation/WorkSpace.h"

#include <algorithm>

#include "simulation/RigidTransform.h"
#include "simulation/tools/Tool.h"
#include "simulation/WorkPiece.h"

namespace modifier {

namespace {

ItemPair makePair(Tool* t, WorkPiece* p) {
    ItemPair pair;
    pair.tool = t;
    pair.piece = p;
    matrix::getRelativeTransform(pair.rel, t->pose, p->pose);
    return pair;
}

}  // namespace

WorkSpace::WorkSpace(float precision) : precision(precision) {}

WorkSpace::~WorkSpace() { clear(); }

void WorkSpace::clear() {
    pairs.clear();
    std::for_each(pieces.begin(), pieces.end(), Delete());
    std::for_each(tools.begin(), tools.end(), Delete());
    pieces.clear();
    tools.clear();
}

void WorkSpace::addTool(Tool* t) {
    if (!t) return;
    pairs.reserve(pairs.size() + pieces.size());
    tools.reserve(tools.size() + 1);
    for (WorkPiece* p : pieces) pairs.push_back(makePair(t, p));
    tools.push_back(t);
}

void WorkSpace::addPiece(WorkPiece* p) {
    if (!p) return;
    pairs.reserve(pairs.size() + tools.size());
    pieces.reserve(pieces.size() + 1);
    for (Tool* t : tools) pairs.push_back(makePair(t, p));
    pieces.push_back(p);
}

void WorkSpace::removeTool(Tool* t) {
    auto it = std::find(tools.begin(), tools.end(), t);
    if (it == tools.end()) return;
    tools.erase(it);
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(), ToolCompare{t}), pairs.end());
}

void WorkSpace::removePiece(WorkPiece* p) {
    auto it = std::find(pieces.begin(), pieces.end(), p);
    if (it == pieces.end()) return;
    pieces.erase(it);
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(), PieceCompare{p}), pairs.end());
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
            pair.rel = rel;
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
    for (Tool* t : tools) t->moved = false;
    for (WorkPiece* p : pieces) p->moved = false;
    return result;
}

}  // namespace modifier
