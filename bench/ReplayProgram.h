#pragma once
// The shared CNC programs as move lists (see the tool-path folder's
// SOURCES.md): reading one, building its stock and tool through the
// library's shapes, and walking its moves as an application steps them.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <Eigen/Core>

namespace modifier {
class Tool;
class WorkPiece;
class WorkSpace;
}  // namespace modifier

namespace replay {

// A move list: the tool, the stock box, the resolution and the tool-tip
// positions in program order.
struct Program {
    std::string name;
    std::string toolShape;  // "cylindrical" or "ballnose"
    float diameter = 0, length = 0;
    Eigen::Vector3f stockMin = Eigen::Vector3f::Zero(), stockMax = Eigen::Vector3f::Zero();
    float resolution = 0;
    std::vector<Eigen::Vector3f> tips;
};

// Throws std::runtime_error naming the file and line on unreadable input.
Program readProgram(const std::string& path);

// The move lists of `folder`, sorted; none when it is not a folder.
std::vector<std::string> programFiles(const std::string& folder);

// The box stock at ray spacing = the resolution; null when the library
// refuses it.
std::unique_ptr<modifier::WorkPiece> buildStock(const Program& p);

// The tool through the library's own shapes, tip at the origin, axis +z:
// a cylinder, or a revolution of a quarter arc and the shank.
std::unique_ptr<modifier::Tool> buildTool(const Program& p, float precision);

// Builds the program's stock and tool and adds both to `ws`, pointing
// `piece` and `tool` at them. Returns what could not be built, "stock" or
// "tool" (nothing is added then), or null.
const char* addToWorkSpace(const Program& p, modifier::WorkSpace& ws, modifier::WorkPiece*& piece,
                           modifier::Tool*& tool);

// Poses the tool with its tip at `tip`, its axis along +z.
void placeTip(modifier::Tool& tool, const Eigen::Vector3f& tip);

// Walks the moves: pose(tip) for every tool-tip pose to cut at, in the
// stock's frame, then moved(i) after move i. Neither tool sweeps a move that
// is both axial and lateral: such a move goes in poses at most halfSpacing
// apart.
void walkMoves(const Program& p, float halfSpacing, const std::function<void(const Eigen::Vector3f&)>& pose,
               const std::function<void(std::size_t)>& moved);

}  // namespace replay
