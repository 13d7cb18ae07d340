/*
 * Splits a piece by a plane in stages: findLimits finds for each axis the band of lattice indices
 * the plane can cross, split turns the bands into two overlapping index windows, and fill walks
 * the ray families to hand the far side's material to the new piece. The stages share side,
 * axisFlags, kept, newStart and newEnd, so findLimits must succeed before a ray is filled. The old
 * piece is resized last, because fill still addresses its rays by the old counts. Every refusal
 * comes before the first change to the piece.
 */
#include "splitting/SplitterPlane.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <ostream>

#include "geometry/DiagnosticLog.h"
#include "geometry/Numeric.h"
#include "splitting/SplitSupport.h"

namespace modifier {

namespace {

// A coefficient that converts to a finite float.
bool usable(double v) { return std::isfinite(v) && std::fabs(v) <= static_cast<double>(FLT_MAX); }

// The flag covers the plane as a whole, so one unusable coefficient zeroes all four. It also keeps
// an out-of-range double from being cast to float, which C++ leaves undefined.
float toFloat(double v, bool ok) { return ok ? static_cast<float>(v) : 0.0f; }

}  // namespace

SplitterPlane::SplitterPlane(double a_, double b_, double c_, double d_, WorkPiece* p)
    : piece(p), origin(p->gridOrigin), delta(p->m_delta), accepted(acceptsPlane(a_, b_, c_, d_)) {
    a = toFloat(a_, accepted);
    b = toFloat(b_, accepted);
    c = toFloat(c_, accepted);
    d = toFloat(d_, accepted);
    // Scaling by a power of two is exact: the plane heights and signs worked
    // out below do not change, but a large normal no longer overflows them.
    const float largest = std::max({std::fabs(a), std::fabs(b), std::fabs(c)});
    // frexp writes largest as m * 2^e with m in [0.5, 1), so the largest component ends in that
    // range. For the normal (3, 4, 0) with d = 10, e is 3 and the plane becomes (0.375, 0.5, 0)
    // with d = 1.25. The offset has to be scaled along with the normal, or the plane would move.
    if (largest > 1.0f) {
        int e = 0;
        std::frexp(largest, &e);
        a = std::ldexp(a, -e);
        b = std::ldexp(b, -e);
        c = std::ldexp(c, -e);
        d = std::ldexp(d, -e);
    }
    na = -a;
    nb = -b;
    nc = -c;
    // The faces a cut makes carry the unit normal (in double: a tiny normal
    // would lose its length to underflow in single precision).
    const double len = std::sqrt(double(a) * a + double(b) * b + double(c) * c);
    // A zero normal leaves unitNormal at its zero default rather than dividing by zero.
    if (len > 0.0) unitNormal = Eigen::Vector3f(float(a / len), float(b / len), float(c / len));
}

bool SplitterPlane::acceptsPlane(double a, double b, double c, double d) {
    return usable(a) && usable(b) && usable(c) && usable(d);
}

float SplitterPlane::coefficient(std::size_t axis) const { return axis == 0 ? a : axis == 1 ? b : c; }

// The && chain stops at the first axis whose band misses the lattice and leaves the later ones
// uncomputed, so limits may be read only after a true result. side and axisFlags are set in either
// case.
bool SplitterPlane::findLimits() {
    const std::size_t* n = piece->counts;
    for (int j = 0; j < 3; ++j) extent[j] = static_cast<float>(n[j] - 1) * delta[j];
    side = ((origin[0] * a + origin[1] * b) + origin[2] * c) + d > 0.0f;
    for (int j = 0; j < 3; ++j) {
        const float nj = coefficient(j);
        // With the origin at 0 and the plane z - 5 = 0, side is false and the z coefficient is
        // positive: the value grows with z, so the far side lies upward and the flag is true. An
        // axis the plane runs along also counts as true; its band is the whole axis, so both
        // pieces keep it all.
        axisFlags[j] = std::fabs(nj) < geom::EPS16 || ((nj < 0.0f) == side);
    }
    return findT(a, b, c, n[2], tripleZ, limits[2][0], limits[2][1]) &&
           findT(a, c, b, n[1], tripleY, limits[1][0], limits[1][1]) &&
           findT(b, c, a, n[0], tripleX, limits[0][0], limits[0][1]);
}

// The plane's height above the origin along k is linear in the other two coordinates, so its
// extremes over the lattice lie at corners. Only those two heights are computed, then widened
// outward to multiples of 8 indices. ni, nj and nk must come in the order of the triple.
bool SplitterPlane::findT(float ni, float nj, float nk, std::size_t count, const std::size_t triple[3],
                          std::size_t& lo, std::size_t& hi) {
    const std::size_t i = triple[0], j = triple[1], k = triple[2];
    const float oi = origin[i], oj = origin[j], ok = origin[k];
    float tMax;
    if (std::fabs(nk) < geom::EPS16) {
        lo = 0;
        tMax = FLT_MAX;
    } else {
        // A term whose sign matches nk lowers the height as its coordinate grows, so the minimum
        // takes the far end there and the maximum the near end. For x + z - 10 = 0 with origin 0
        // and an x extent of 4, tMin is 6 and tMax is 10.
        const float Ai = nk * ni >= 0.0f ? extent[i] : 0.0f;
        const float Aj = nk * nj >= 0.0f ? extent[j] : 0.0f;
        const float tMin = -ok - ((d + (oi + Ai) * ni) + (oj + Aj) * nj) / nk;
        const float Bi = nk * ni < 0.0f ? extent[i] : 0.0f;
        const float Bj = nk * nj < 0.0f ? extent[j] : 0.0f;
        tMax = -ok - (((oi + Bi) * ni + d) + (oj + Bj) * nj) / nk;
        // Overflowing terms can cancel as infinity minus infinity. NaN would fail every comparison
        // below and then be cast to an index, so it ends as a miss.
        if (std::isnan(tMin) || std::isnan(tMax)) {
            lo = hi = 0;
            return false;
        }
        if (tMin < 0.0f) {
            lo = 0;
        } else if (tMin > extent[k]) {
            lo = count;
            return false;
        } else {
            // A quotient of 10.3 gives 8 here.
            lo = 8 * (static_cast<std::size_t>(std::floor(tMin / delta[k])) / 8);
        }
    }
    if (tMax < 0.0f) {
        hi = 0;
        return false;
    }
    if (tMax > extent[k]) {
        hi = count;
        return true;
    }
    const float q = tMax / delta[k];
    const auto m = static_cast<std::size_t>(std::ceil(q));
    // The band is half open, so the rounded index itself needs the extra 1: q = 10.3 gives n1 =
    // 11, M = 16 and hi = 17.
    const std::size_t M = 8 * static_cast<std::size_t>(std::ceil(static_cast<float>(m) * 0.125f));
    geom::diagnosticLog() << "tMax)/(delta_k: " << q << ",   n1 " << m << ",   nMax " << M << "," << std::endl;
    // Rounding may put q a hair past the last index: the band stays in the lattice.
    hi = std::min(M + 1, count);
    return true;
}

// Divides by the coefficient along the ray, so callers must first rule out a plane parallel to the
// family.
float SplitterPlane::heightOn(const std::size_t triple[3], std::size_t r, std::size_t s, float ok) const {
    const std::size_t i = triple[0], j = triple[1], k = triple[2];
    const float xi = origin[i] + static_cast<float>(r) * delta[i];
    const float xj = origin[j] + static_cast<float>(s) * delta[j];
    return -ok - ((coefficient(i) * xi + d) + coefficient(j) * xj) / coefficient(k);
}

bool SplitterPlane::overlapsDexel(const DexelData* rays, const std::size_t triple[3], float ok) const {
    // A plane along these rays has no single height on them; crossings are then left to the other
    // families to find.
    if (std::fabs(coefficient(triple[2])) < geom::EPS16) return false;
    const std::size_t ni = piece->counts[triple[0]], nj = piece->counts[triple[1]];
    for (std::size_t r = 0; r < ni; ++r)
        for (std::size_t s = 0; s < nj; ++s)
            if (rays[r * nj + s].overlaps(heightOn(triple, r, s, ok))) return true;
    return false;
}

bool SplitterPlane::overlapsPiece() const {
    return overlapsDexel(piece->dexelsX.get(), tripleX, origin[0]) ||
           overlapsDexel(piece->dexelsY.get(), tripleY, origin[1]) ||
           overlapsDexel(piece->dexelsZ.get(), tripleZ, origin[2]);
}

void SplitterPlane::createAndModifyDexelData(DexelData* rays, DexelData* out, const std::size_t triple[3],
                                             float ok, float shiftK) const {
    fill(rays, out, triple, ok, shiftK, Division::Whole);
}

void SplitterPlane::createAndModifyDexelDataCut(DexelData* rays, DexelData* out, const std::size_t triple[3],
                                                float ok, float shiftK) const {
    fill(rays, out, triple, ok, shiftK, Division::Cut);
}

// Visits only the rays of the new piece's window, in the order its rays are stored, so slot must
// advance once per ray on every path, the early exits included. Rays outside the window lie wholly
// on the near side and stay untouched.
void SplitterPlane::fill(DexelData* rays, DexelData* out, const std::size_t triple[3], float ok, float shiftK,
                         Division division) const {
    const std::size_t i = triple[0], j = triple[1], k = triple[2];
    const std::size_t nj = piece->counts[j];
    const float ni_ = coefficient(i), nj_ = coefficient(j), nk_ = coefficient(k);
    const bool parallel = std::fabs(nk_) < geom::EPS16;
    const Eigen::Vector3f axis = axisVector(static_cast<int>(k));
    DexelData* slot = out;
    for (std::size_t r = newStart[i]; r < newEnd[i]; ++r) {
        DexelData* row = rays + r * nj;
        // Copying without shiftK is enough: where a whole ray is beyond the plane, the plane's
        // height on it is not above 0, so the band along k starts at index 0 and the shift is
        // zero.
        if (r >= kept[i]) {  // wholly on the far side; the resize drops it from the piece
            for (std::size_t s = newStart[j]; s < newEnd[j]; ++s) (slot++)->copy(row[s]);
            continue;
        }
        for (std::size_t s = newStart[j]; s < newEnd[j]; ++s) {
            DexelData& ray = row[s];
            DexelData& to = *slot++;
            if (s >= kept[j]) {
                to.copy(ray);
                continue;
            }
            if (parallel) {
                // The plane runs along the ray: the ray goes whole to its side,
                // and a ray lying in the plane goes with the positive side.
                const float xi = origin[i] + static_cast<float>(r) * delta[i];
                const float xj = origin[j] + static_cast<float>(s) * delta[j];
                const float v = (nj_ * xj + ni_ * xi) + d;
                // The slot starts empty, so the swap also clears the ray in the old piece.
                if ((v >= 0.0f) != side) to.swap(ray);
                continue;
            }
            const float t = heightOn(triple, r, s, ok);
            // The one-step nudge keeps a segment that starts on t above the split height in the
            // upward case, and one that ends on t below it in the downward case.
            if (division == Division::Whole) {
                // No segment crosses t: one that ends on it goes to the side
                // its material lies on.
                if (axisFlags[k])
                    ray.splitDexel(std::nextafter(t, -INFINITY), shiftK, axis, &to);
                else
                    ray.splitDexelLow(std::nextafter(t, INFINITY), &to);
                continue;
            }
            // Cut faces measure their offsets from the grid origin, through
            // the ray's own foot.
            Eigen::Vector3f foot = Eigen::Vector3f::Zero();
            // The foot uses the old piece's indices, with 0 along the ray; split later passes the
            // new origin's offset to rebaseAcross.
            foot[i] = static_cast<float>(r) * delta[i];
            foot[j] = static_cast<float>(s) * delta[j];
            const bool upward = nk_ > 0.0f;
            // The low form takes no shift: when the far side lies downward, newStart along the ray
            // is 0 and the heights keep their origin.
            if (axisFlags[k])
                ray.splitDexel(t, shiftK, axis, &to, foot, upward, unitNormal, -unitNormal);
            else
                ray.splitDexelLow(t, axis, &to, foot, upward, unitNormal, -unitNormal);
        }
    }
}

std::unique_ptr<WorkPiece> SplitterPlane::split(bool cut) {
    if (!accepted) {
        geom::diagnosticLog() << "Split plane refused: its coefficients are not finite single-precision values" << std::endl;
        return nullptr;
    }
    if (!findLimits()) {
        geom::diagnosticLog() << "NON e' da dividere. toSplit= " << false << std::endl;
        return nullptr;
    }
    if (!cut && overlapsPiece()) {
        geom::diagnosticLog() << "NON posso dividere perche' overlapsPiece " << std::endl;
        return nullptr;
    }
    const std::size_t* n = piece->counts;
    // With 33 points and the band [8, 17), a far side toward higher indices leaves the piece
    // points 0 to 16 and gives the new one 8 to 32, shifted by 8. Toward lower indices the piece
    // keeps all 33 and the new one takes 0 to 16 unshifted. The windows share the band, since both
    // parts may hold material there.
    for (int j = 0; j < 3; ++j) {
        const std::size_t lo = limits[j][0], hi = limits[j][1];
        if (axisFlags[j]) {
            kept[j] = std::min(n[j], hi);
            newStart[j] = lo;
            newEnd[j] = n[j];
        } else {
            kept[j] = n[j];
            newStart[j] = 0;
            newEnd[j] = hi;
        }
        newCounts[j] = newEnd[j] - newStart[j];
        shift[j] = newStart[j];
    }

    Eigen::Vector3f half;
    // The box is first laid out from the old origin and moved by offset after filling: 25 points
    // spaced 0.5 give a half size of 6, and a shift of 8 moves it by 4.
    for (int j = 0; j < 3; ++j) half[j] = static_cast<float>(newCounts[j] - 1) * delta[j] / 2.0f;
    std::unique_ptr<WorkPiece> made = newSplitPiece(matrix::JOBB(origin + half, half), newCounts, *piece);
    DexelData* rx = made->dexelsX.get();
    DexelData* ry = made->dexelsY.get();
    DexelData* rz = made->dexelsZ.get();

    const auto build = cut ? &SplitterPlane::createAndModifyDexelDataCut : &SplitterPlane::createAndModifyDexelData;
    (this->*build)(piece->dexelsX.get(), rx, tripleX, origin[0], static_cast<float>(shift[0]) * delta[0]);
    (this->*build)(piece->dexelsY.get(), ry, tripleY, origin[1], static_cast<float>(shift[1]) * delta[1]);
    (this->*build)(piece->dexelsZ.get(), rz, tripleZ, origin[2], static_cast<float>(shift[2]) * delta[2]);

    for (int j = 0; j < 3; ++j) offset[j] = static_cast<float>(shift[j]) * delta[j];
    made->gridOrigin += offset;
    made->obb.orCenter += offset;
    made->obb.center += offset;
    rebaseAcross(*made, offset);
    // Drops the rays fill merely copied, so it must follow all three families.
    piece->resizeOriginalPiece(kept[0], kept[1], kept[2]);
    return made;
}

bool SplitterPlane::split(WorkPiece*& first, WorkPiece*& second, bool cut) {
    WorkPiece* made = split(cut).release();
    // side is read only after the split, which sets it. For a plane refused at construction it is
    // still false, so the untouched piece lands in first and second is null.
    if (side) {
        first = made;
        second = piece;
    } else {
        first = piece;
        second = made;
    }
    return side;
}

}  // namespace modifier
