// The main road of the simulation: a box stock, a cylinder end mill placed
// into it, then moved along the stock and down, one simulation step per move.
#include <iomanip>
#include <iostream>
#include <memory>

#include "geometry/Color.h"
#include "geometry/JParametric.h"
#include "simulation/tools/Tool.h"
#include "simulation/WorkPiece.h"
#include "simulation/WorkSpace.h"

namespace {

matrix::Transform at(float x, float y, float z) {
    matrix::Transform t = matrix::Transform::Identity();
    t.translation() = Eigen::Vector3f(x, y, z);
    return t;
}

std::size_t segments(const modifier::WorkPiece& p) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < p.ny * p.nz; ++i) n += p.dexelsX[i].size();
    for (std::size_t i = 0; i < p.nx * p.nz; ++i) n += p.dexelsY[i].size();
    for (std::size_t i = 0; i < p.nx * p.ny; ++i) n += p.dexelsZ[i].size();
    return n;
}

void report(const char* what, const modifier::WorkPiece& p) {
    std::size_t dirty = 0;
    for (std::size_t c = 0; c < p.cellCount(); ++c) dirty += p.cellBuffers[c].dirty ? 1 : 0;
    std::cout << what << ": " << segments(p) << " segments, " << p.getMemoryUsage() << " bytes, " << dirty
              << " of " << p.cellCount() << " cells to resurface\n";
}

}  // namespace

int main() {
    // A 60 x 40 x 20 mm block standing on z = 0, sampled every 0.25 mm.
    parametric::JBox stockShape(30, 20, 10);
    std::cout << "stock 60 x 40 x 20 mm, requested spacing 0.25 mm\n";
    std::unique_ptr<modifier::WorkPiece> stock = modifier::WorkPiece::build(&stockShape, Eigen::Vector3f(0.25f, 0.25f, 0.25f));
    modifier::WorkPiece* piece = stock.get();
    if (!stock) return 1;
    std::cout << "lattice " << piece->nx << " x " << piece->ny << " x " << piece->nz << " points, spacing "
              << piece->m_delta.transpose() << " mm, grid origin " << piece->gridOrigin.transpose() << "\n";

    modifier::WorkSpace ws(0.01f);
    piece->setColor(geom::COLOR_SILVER);
    ws.addPiece(stock.release());  // the workspace owns it from here
    // An end mill of 10 mm diameter and 30 mm length; it is made at the
    // identity like every new tool.
    parametric::JCylinder toolShape(5, 30);
    modifier::Tool* tool = modifier::Tool::build(&toolShape, ws.getPrecision()).release();
    if (!tool) return 1;
    tool->setColor(geom::COLOR_RED);
    ws.addTool(tool);
    for (std::size_t c = 0; c < piece->cellCount(); ++c) piece->cellBuffers[c].dirty = false;
    report("before cutting", *piece);

    // Placed 5 mm deep near one end: only the tool's body is cut.
    tool->setTransform(at(-20, 0, 15));
    ws.performWork();
    report("tool placed at x = -20, 5 mm deep", *piece);

    // A slot along x: 40 steps of 1 mm, each sweeping the tool across its axis.
    for (int i = 1; i <= 40; ++i) {
        tool->setTransform(at(-20.0f + static_cast<float>(i), 0, 15));
        ws.performWork();
    }
    report("swept 40 mm along x", *piece);

    // Down 3 mm at the end of the slot.
    for (int i = 1; i <= 3; ++i) {
        tool->setTransform(at(20, 0, 15.0f - static_cast<float>(i)));
        ws.performWork();
    }
    report("plunged 3 mm more", *piece);

    // A ray down the middle of the slot: material left below the tool's path.
    const modifier::DexelData& ray = piece->dexelsZ[(piece->nx / 2) * piece->ny + piece->ny / 2];
    std::cout << std::fixed << std::setprecision(3) << "ray at the stock's centre holds " << ray.size() << " segment(s):";
    for (const modifier::DexelSegment& s : ray)
        std::cout << " z " << s.m_lower.height + piece->gridOrigin[2] << " to " << s.m_upper.height + piece->gridOrigin[2];
    std::cout << "\n";
    return 0;
}
