#pragma once
// The tools and pieces of one simulation, one pairing record per tool and
// piece, and the simulation step.

#include <memory>
#include <vector>

#include "geometry/Transform.h"

namespace modifier {

class Tool;
class WorkPiece;

struct ItemPair {
    Tool* tool = nullptr;
    WorkPiece* piece = nullptr;
    // The tool's pose in the piece's frame as of the last step that saw
    // either move, or as of the pair's creation.
    matrix::Transform rel = matrix::Transform::Identity();
    // Whether the tool was asked to cut at `rel`. A pose that was never cut
    // (a new pair, or a step where the tool or the piece was inactive) is no
    // starting point of a sweep.
    bool relCut = false;
    // The largest coordinate of the translations `rel` was computed from.
    float relMagnitude = 0.0f;
};

// Accepts the pairs of the tool being removed.
struct ToolCompare {
    const Tool* tool;
    bool operator()(const ItemPair& p) const { return p.tool == tool; }
};

// Accepts the pairs of the piece being removed.
struct PieceCompare {
    const WorkPiece* piece;
    bool operator()(const ItemPair& p) const { return p.piece == piece; }
};

class WorkSpace {
public:
    explicit WorkSpace(float precision);
    ~WorkSpace();
    WorkSpace(const WorkSpace&) = delete;
    WorkSpace& operator=(const WorkSpace&) = delete;

    // Deletes every pair, piece and tool, and empties the lists.
    void clear();

    // Takes over an item the caller owns, records this workspace as its
    // owner and pairs it with every held item of the other kind. Null is
    // ignored. An item that a workspace owns already (this one or another)
    // is refused: false, a log line, and the item is left as it was.
    bool addTool(Tool* t);
    bool addPiece(WorkPiece* p);

    // Drops the item and its pairs and gives it back to the caller, owned by
    // no workspace; null when this workspace does not hold it.
    [[nodiscard]] std::unique_ptr<Tool> removeTool(Tool* t);
    [[nodiscard]] std::unique_ptr<WorkPiece> removePiece(WorkPiece* p);

    // One simulation step: asks every active tool to cut every active piece.
    // True when at least one tool was asked to cut.
    bool performWork();

    float getPrecision() const { return precision; }
    const std::vector<std::unique_ptr<Tool>>& getTools() const { return tools; }
    const std::vector<ItemPair>& getPairs() const { return pairs; }
    const std::vector<std::unique_ptr<WorkPiece>>& getPieces() const { return pieces; }

private:
    float precision;  // handed to Tool::build for tools made in this workspace
    std::vector<std::unique_ptr<Tool>> tools;
    std::vector<ItemPair> pairs;
    std::vector<std::unique_ptr<WorkPiece>> pieces;
};

}  // namespace modifier
