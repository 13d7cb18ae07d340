#include "bench/RayStream.h"

#include "simulation/WorkPiece.h"

namespace benchtools {

namespace {

// The rays of family k whose indices along axes i (rows) and j lie in the window.
double streamFamily(const modifier::DexelData* family, std::size_t nj, const modifier::RayWindow& w, int i, int j) {
    double sum = 0;
    for (std::uint64_t a = w.min[i]; a < w.max[i]; ++a)
        for (std::uint64_t b = w.min[j]; b < w.max[j]; ++b)
            for (const modifier::DexelSegment& s : family[a * nj + b]) sum += s.m_lower.height + s.m_upper.height;
    return sum;
}

}  // namespace

double streamWindows(const modifier::WorkPiece& piece, const std::vector<modifier::RayWindow>& windows) {
    double sum = 0;
    for (const modifier::RayWindow& w : windows) {
        sum += streamFamily(piece.dexelsZ.get(), piece.ny, w, 0, 1);
        sum += streamFamily(piece.dexelsY.get(), piece.nz, w, 0, 2);
        sum += streamFamily(piece.dexelsX.get(), piece.nz, w, 1, 2);
    }
    return sum;
}

}  // namespace benchtools
