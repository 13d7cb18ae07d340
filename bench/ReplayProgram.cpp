/*
 * Turns a text move list into a checked Program, builds its stock and tool, and steps the tool tip
 * along the moves. readProgram's checks carry the rest: buildTool tells only two shapes apart, and
 * walkMoves needs at least one tip. The stock is built from its size alone, so walkMoves shifts
 * the tips to match. The functions share no state beyond the Program passed in.
 */
#include "bench/ReplayProgram.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "bench/ToolShapes.h"
#include "geometry/JParametric.h"
#include "simulation/WorkPiece.h"
#include "simulation/WorkSpace.h"
#include "simulation/tools/Tool.h"

namespace replay {

using Eigen::Vector3f;

// Header lines need a blank after the "#", as in "# tool ballnose diameter 6 length 20"; other "#"
// lines are skipped as remarks. If a header line is repeated, the later values win.
Program readProgram(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    Program p;
    p.name = std::filesystem::path(path).stem().string();
    bool tool = false, stock = false, resolution = false;
    std::string line;
    for (std::size_t number = 1; std::getline(in, line); ++number) {
        // The "\r" lets blank lines with Windows line endings count as blank.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::istringstream words(line);
        // Captures by reference, so the message carries the line and number being read at the time
        // of the throw.
        const auto bad = [&] { return std::runtime_error(path + ":" + std::to_string(number) + ": cannot read \"" + line + "\""); };
        if (line[0] == '#') {
            std::string hash, key, w1, w2, w3;
            words >> hash >> key;
            if (key == "tool") {
                if (!(words >> p.toolShape >> w1 >> p.diameter >> w2 >> p.length) || w1 != "diameter" || w2 != "length")
                    throw bad();
                tool = true;
            } else if (key == "stock") {
                if (!(words >> w1 >> p.stockMin.x() >> p.stockMin.y() >> p.stockMin.z() >> w2 >> p.stockMax.x() >>
                      p.stockMax.y() >> p.stockMax.z()) ||
                    w1 != "min" || w2 != "max")
                    throw bad();
                stock = true;
            } else if (key == "resolution") {
                if (!(words >> p.resolution)) throw bad();
                resolution = true;
            }
            continue;
        }
        Vector3f tip;
        if (!(words >> tip.x() >> tip.y() >> tip.z()) || !tip.allFinite()) throw bad();
        p.tips.push_back(tip);
    }
    if (!tool || !stock || !resolution) throw std::runtime_error(path + ": the tool, stock or resolution line is missing");
    if (p.toolShape != "cylindrical" && p.toolShape != "ballnose")
        throw std::runtime_error(path + ": unknown tool shape \"" + p.toolShape + "\"");
    // The negated comparisons also refuse NaN. A ball nose needs room for its radius, so diameter
    // 6 requires a length of at least 3; the same limit applies to cylinders.
    if (!(p.diameter > 0) || !(p.length >= p.diameter / 2) || !(p.resolution > 0) ||
        !(p.stockMax.array() > p.stockMin.array()).all())
        throw std::runtime_error(path + ": unusable tool, stock or resolution");
    if (p.tips.empty()) throw std::runtime_error(path + ": no moves");
    return p;
}

std::vector<std::string> programFiles(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    // The error_code overload makes a missing folder give an empty list instead of an exception.
    if (!std::filesystem::is_directory(folder, error)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".moves") files.push_back(entry.path().string());
    // Directory iteration has no specified order; sorting makes runs repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

// Only the size survives here: min (0, 0, -10) and max (100, 60, 0) give half extents (50, 30, 5).
std::unique_ptr<modifier::WorkPiece> buildStock(const Program& p) {
    const Vector3f half = (p.stockMax - p.stockMin) / 2;
    parametric::JBox shape(half.x(), half.y(), half.z());
    return modifier::WorkPiece::build(&shape, Vector3f(p.resolution, p.resolution, p.resolution));
}

std::unique_ptr<modifier::Tool> buildTool(const Program& p, float precision) {
    const float r = p.diameter / 2;
    if (p.toolShape == "cylindrical") {
        parametric::JCylinder shape(r, p.length);
        return modifier::Tool::build(&shape, precision);
    }
    // Every shape name other than "cylindrical" lands here, so a new one needs its own branch as
    // well as a change in readProgram.
    const std::unique_ptr<parametric::JParametric> shape = benchtools::ballnoseShape(r, p.length);
    return modifier::Tool::build(shape.get(), precision);
}

const char* addToWorkSpace(const Program& p, modifier::WorkSpace& ws, modifier::WorkPiece*& piece,
                           modifier::Tool*& tool) {
    // Both parts are built before either is added, so a failure leaves the workspace, `piece` and
    // `tool` as they were.
    std::unique_ptr<modifier::WorkPiece> stock = buildStock(p);
    if (!stock) return "stock";
    std::unique_ptr<modifier::Tool> made = buildTool(p, ws.getPrecision());
    if (!made) return "tool";
    // The raw pointers are taken before release() empties the unique_ptrs.
    piece = stock.get();
    tool = made.get();
    ws.addPiece(stock.release());
    ws.addTool(made.release());
    return nullptr;
}

void placeTip(modifier::Tool& tool, const Eigen::Vector3f& tip) {
    // Starting from the identity makes the pose absolute; earlier poses do not add up.
    matrix::Transform pose = matrix::Transform::Identity();
    pose.translation() = tip;
    tool.setTransform(pose);
}

// halfSpacing must be positive, as it divides the move length. The first tip is posed without a
// moved() call, so moved() gets 1 to tips.size() - 1.
void walkMoves(const Program& p, float halfSpacing, const std::function<void(const Vector3f&)>& pose,
               const std::function<void(std::size_t)>& moved) {
    // The stock shape stands on z = 0 centred on the z axis: the tips move
    // by the stock's own offset.
    const Vector3f offset((p.stockMin.x() + p.stockMax.x()) / 2, (p.stockMin.y() + p.stockMax.y()) / 2,
                          p.stockMin.z());
    // With stock from (0, 0, -10) to (100, 60, 0) the offset is (50, 30, -10), and tip (20, 30,
    // -2) becomes (-30, 0, 8).
    Vector3f at = p.tips.front() - offset;
    pose(at);
    for (std::size_t i = 1; i < p.tips.size(); ++i) {
        const Vector3f next = p.tips[i] - offset;
        const Vector3f d = next - at;
        const bool oblique = d.z() != 0 && (d.x() != 0 || d.y() != 0);
        // A move of (3, 0, -4) has length 5, so halfSpacing 0.3 gives 17 parts. Repeated tips are
        // not oblique and still get one pose.
        const std::size_t parts =
            oblique ? std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(d.norm() / halfSpacing))) : 1;
        // Each pose is computed from the start of the move and the last is `next` itself, so
        // rounding does not build up.
        for (std::size_t k = 1; k <= parts; ++k)
            pose(k == parts ? next : at + d * (static_cast<float>(k) / static_cast<float>(parts)));
        at = next;
        moved(i);
    }
}

}  // namespace replay
