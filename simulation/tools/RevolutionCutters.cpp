#include "simulation/tools/RevolutionCutters.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "geometry/J2DArc.h"
#include "geometry/J2DLine.h"
#include "geometry/Numeric.h"
#include "simulation/tools/CutterNodes.h"
#include "simulation/tools/RevolutionArcTester.h"
#include "simulation/tools/RevolutionProfile.h"

namespace modifier {

using Eigen::Matrix3f;
using Eigen::Vector3f;
using parametric::J2DArc;
using parametric::J2DLine;

namespace {

constexpr float kHalfPi = 1.5707963705062866f;
constexpr float kThreeHalfPi = 4.71238899230957f;

// The node normal of a crossing of the profile at the point (px, py) of the
// ray, at the distance rho from the axis: the outward profile normal turned
// to the point's radial direction, reversed. On the axis the radial
// direction is undefined; only the axial part is kept.
Vector3f crossingNormal(double px, double py, double rho, float nr, float nz) {
    if (!(rho > 0.0)) return Vector3f(0.0f, 0.0f, -nz);
    return Vector3f(static_cast<float>(-(px / rho) * nr), static_cast<float>(-(py / rho) * nr), -nz);
}
// As above, rho being sqrt(px * px + py * py), worked out here.
Vector3f crossingNormal(double px, double py, float nr, float nz) {
    return crossingNormal(px, py, std::sqrt(px * px + py * py), nr, nz);
}

// Whether an arc rises along its whole length, judged at its two ends.
bool risesThroughout(const J2DArc& arc) {
    const float e = geom::EPS16;
    const float s = arc.alfaStart, d = arc.delta, end = s + d;
    if (std::fabs(s - kHalfPi) < e) return false;  // starts at the top of its circle
    if (!(std::fabs(s - kThreeHalfPi) < e)) {
        const float c = std::cos(s) * d;
        if (!(c > 0.0f || std::fabs(c) < e)) return false;
    }
    if (std::fabs(end - kThreeHalfPi) < e) return false;  // ends at the bottom of its circle
    if (std::fabs(end - kHalfPi) < e) return true;
    const float c = std::cos(end) * d;
    return c > 0.0f || std::fabs(c) < e;
}

}  // namespace

bool subtractInterval(Dexel& dexel, float t1, const Vector3f& n1, float t2, const Vector3f& n2) {
    DexelData::SpanStart head;
    return subtractInterval(dexel, t1, n1, t2, n2, head);
}

bool subtractInterval(Dexel& dexel, float t1, const Vector3f& n1, float t2, const Vector3f& n2,
                      DexelData::SpanStart& start) {
    if (!(t2 > t1)) return false;
    DexelNode entry, exit;
    entry.height = t1;
    entry.normal = n1;
    exit.height = t2;
    exit.normal = n2;
    return dexel.data->update(entry, exit, dexel, start);
}

// ---------------------------------------------------------------------------

RevolutionPerpCutter::RevolutionPerpCutter(const parametric::J2DProfileList& profile, float height)
    : profile(profile), height(height), radii(profile) {
    // oz >= 0 holds exactly when oz lies above the negative number nearest 0.
    const ProfileRadii::Wall wall = radii.wall();
    wallLow = std::max(wall.low, -std::numeric_limits<float>::denorm_min());
    wallHigh = std::min(wall.high, height);
}

void RevolutionPerpCutter::setDirection(const Vector3f& u) {
    ux = u.x();
    uy = u.y();
}

bool RevolutionPerpCutter::cut(Dexel& dexel, const Vector3f& o) const { return cutRay(dexel, o); }

inline bool RevolutionPerpCutter::cutRay(Dexel& dexel, const Vector3f& o) const {
    const float ox = o.x(), oy = o.y(), oz = o.z();
    if (oz < 0.0f || oz > height) return false;
    const float c = oy * ux - ox * uy;  // the ray's signed distance from the axis
    Normal2D n;
    const float r = radii.at(oz, n);
    const float D = r * r - c * c;
    if (!(D > 0.0f)) return false;  // a tangent ray removes nothing
    const float b = -(ox * ux + oy * uy);
    const float t1 = b - std::sqrt(D), t2 = b + std::sqrt(D);
    // Most rays lose nothing: settle those before working out the normals.
    if (!(t2 > t1) || !dexel.data->wouldChange(t1, t2)) return false;
    auto normalAt = [&](float t) { return crossingNormal(ox + t * ux, oy + t * uy, n.nr, n.nz); };
    return subtractInterval(dexel, t1, normalAt(t1), t2, normalAt(t2));
}

inline bool RevolutionPerpCutter::Chord::aim(float radius, const Normal2D& m) {
    if (known && geom::sameBits(radius, r) && geom::sameBits(m.nr, n.nr) && geom::sameBits(m.nz, n.nz)) return false;
    known = true;
    onWall = false;
    r = radius;
    n = m;
    const float D = radius * radius - c * c;
    hit = D > 0.0f;
    if (hit) {
        t1 = b - std::sqrt(D);
        t2 = b + std::sqrt(D);
        hit = t2 > t1;
    }
    return true;
}

RowCut RevolutionPerpCutter::cutRow(Dexel& dexel, const Vector3f& start, const Vector3f& step,
                                    const Vector3f& originStep, DexelData* rays, std::size_t count) const {
    if (!rowKeepsXY(start, step)) return cutRayByRay(dexel, start, step, originStep, rays, count);
    RowPiece row{start, dexel.origin, rays, count, RowCut{}};
    cutAlongAxis(dexel, step.z(), originStep, &row, 1);
    return row.result;
}

inline RowCut RevolutionPerpCutter::cutRayByRay(Dexel& dexel, const Vector3f& start, const Vector3f& step,
                                                const Vector3f& originStep, DexelData* rays, std::size_t count) const {
    return walkRow(dexel, originStep, rays, count, start, step, [&](const Vector3f& o) { return cutRay(dexel, o); });
}

void RevolutionPerpCutter::cutPieces(Dexel& dexel, const Vector3f& step, const Vector3f& originStep,
                                     RowPiece* pieces, std::size_t count) const {
    for (std::size_t p = 0; p < count;) {
        RowPiece& first = pieces[p];
        if (rowKeepsXY(first.start, step)) {
            p += cutAlongAxis(dexel, step.z(), originStep, pieces + p, count - p);
            continue;
        }
        dexel.origin = first.origin;
        first.result = cutRayByRay(dexel, first.start, step, originStep, first.rays, first.count);
        ++p;
    }
}

std::size_t RevolutionPerpCutter::cutAlongAxis(Dexel& dexel, float stepZ, const Vector3f& originStep,
                                               RowPiece* pieces, std::size_t count) const {
    // The pieces after the first with its x and y bits keep them along the
    // row as it does (they share the step): they share its chord.
    const float ox = pieces[0].start.x(), oy = pieces[0].start.y();
    auto sharesChord = [&](const RowPiece& piece) {
        return geom::sameBits(piece.start[0], ox) && geom::sameBits(piece.start[1], oy);
    };
    // The walk stores into the cursor and the rays' lists, any of which the
    // compiler must take as possibly changing this cutter's fields: the walk
    // works on copies of them, which stay in registers from the first piece
    // to the last.
    const float low = wallLow, high = wallHigh, top = height, dirX = ux, dirY = uy, reach = radii.reach();
    const float wallRadius = radii.wall().radius;
    Chord chord;
    chord.c = oy * dirX - ox * dirY;
    chord.b = -(ox * dirX + oy * dirY);
    std::size_t p = 0;
    // Every radius r has r * r < reach * reach < c * c: each ray's
    // r * r - c * c is negative and the ray is passed over.
    if (chord.c * chord.c > reach * reach) {
        do pieces[p].result = RowCut{};
        while (++p < count && sharesChord(pieces[p]));
        return p;
    }
    // The chord's ends as the rays that share it write them, each worked
    // out when first written (see ChordEnds) and forgotten when the chord
    // changes.
    struct Faces {
        EndFace low, high;
        bool lowKnown = false, highKnown = false;
    } faces;
    auto aim = [&](float radius, const Normal2D& m) {
        if (chord.aim(radius, m)) faces.lowKnown = faces.highKnown = false;
    };
    // The ray is cut with the chord as it stands; the cursor is left to the
    // update (see ChordEnds).
    auto cutWithChord = [&](DexelData& ray, const Vector3f& at) {
        // The chord holds t1 < t2: the subtraction is never empty. The rays
        // that share it share its ends: each end's normal is worked out the
        // first time the update writes that end. A trim in place writes the
        // end with the ray's origin and no store into the cursor; for a
        // rewrite the cursor's origin is set with the normals: the update asks
        // for one before it writes any node, and most rays it leaves as they
        // are.
        // The chord's values are copies: the chord itself is never addressed
        // and stays in registers.
        struct ChordEnds {
            Faces& faces;
            Dexel& dexel;
            Vector3f at;
            float t1, t2, nr, nz, ox, oy, dirX, dirY;
            // The end at t with its normal in the piece frame, worked out
            // unless `known`.
            const EndFace& end(bool& known, EndFace& face, float t) {
                if (!known) {
                    face.aim(t, turnToPiece(dexel.rotation, crossingNormal(ox + t * dirX, oy + t * dirY, nr, nz)),
                             dexel.direction);
                    known = true;
                }
                return face;
            }
            const EndFace& lowEnd() { return end(faces.lowKnown, faces.low, t1); }
            const EndFace& highEnd() { return end(faces.highKnown, faces.high, t2); }
            const Vector3f& entry() {
                dexel.origin = at;
                return lowEnd().normal;
            }
            const Vector3f& exit() {
                dexel.origin = at;
                return highEnd().normal;
            }
            void upper(DexelNode& to) { lowEnd().place(to, at, dexel.color); }
            void lower(DexelNode& to) { highEnd().place(to, at, dexel.color); }
        };
        ChordEnds ends{faces, dexel, at, chord.t1, chord.t2, chord.n.nr, chord.n.nz, ox, oy, dirX, dirY};
        return ray.update(chord.t1, chord.t2, ends, ends, dexel);
    };
    // Each piece as walkRow walks it, with no store into the cursor for the
    // rays the update leaves as they are: most of them. Along the wall every
    // ray shares one chord: a run of such rays is walked with no lookup and
    // no compare of the chord.
    const float dz = stepZ;
    const Vector3f cursorStep = originStep;
    do {
        RowPiece& piece = pieces[p];
        DexelData* ray = piece.rays;
        DexelData* const end = ray + piece.count;
        float oz = piece.start.z();
        Vector3f at = piece.origin;
        bool any = false, last = false;
        auto onWall = [&]() { return oz > low && oz <= high; };
        while (ray != end) {
            if (onWall()) {
                if (!chord.onWall) {
                    aim(wallRadius, Normal2D{1.0f, 0.0f});
                    chord.onWall = true;
                }
                if (!chord.hit) {
                    do {
                        ++ray;
                        oz += dz;
                        at += cursorStep;
                    } while (ray != end && onWall());
                    last = false;
                    continue;
                }
                do {
                    const bool changed = !ray->isEmpty() && cutWithChord(*ray, at);
                    any |= changed;
                    last = changed;
                    ++ray;
                    oz += dz;
                    at += cursorStep;
                } while (ray != end && onWall());
                continue;
            }
            bool changed = false;
            if (!ray->isEmpty() && !(oz < 0.0f || oz > top)) {
                Normal2D m;
                aim(radii.at(oz, m), m);
                changed = chord.hit && cutWithChord(*ray, at);
            }
            any |= changed;
            last = changed;
            ++ray;
            oz += dz;
            at += cursorStep;
        }
        dexel.origin = at;
        piece.result = RowCut{any, last};
    } while (++p < count && sharesChord(pieces[p]));
    return p;
}

// ---------------------------------------------------------------------------

RevolutionParallelCutter::RevolutionParallelCutter(const parametric::J2DProfileList& profile, float height,
                                                   float widestRadius, float narrowestRadius)
    : profileCrossings(profile),
      spans(profile, profileCrossings, height, widestRadius, narrowestRadius),
      height(height),
      widest(widestRadius),
      narrowest(narrowestRadius) {
    crossings.resize(profileCrossings.capacity());
}

void RevolutionParallelCutter::setDirection(const Vector3f& u) { upward = u.z() > 0.0f; }

inline bool RevolutionParallelCutter::missesRow(const Vector3f& start, const Vector3f& step) const {
    // Every ray of the row lies at |x| from the axis or further; the margin
    // covers the rounding of the distance each ray works out (a hypot within
    // an ulp or so), so no ray the row walk passes over would have cut.
    if (step[0] != 0.0f) return false;
    return std::fabs(start[0]) > widest * 1.0001f;
}

inline bool RevolutionParallelCutter::cutRay(Dexel& dexel, const Vector3f& o) const {
    const float ox = o.x(), oy = o.y(), oz = o.z();
    // Squares of floats are exact in double: a ray this far out has a
    // hypot beyond the widest radius and would be passed over below. Rows
    // cross the tool's circle in runs, so this test is settled in runs too.
    const double x = ox, y = oy;
    const double s = x * x + y * y;
    if (s > spans.beyondSquared) return false;
    // Every interval below lies within the span of the crossing heights
    // (rounding is monotonic), from the lowest of the ray's band of
    // distances up, and one that changes the ray implies that the span
    // changes it: most rays lose nothing and are settled here, before any
    // crossing is worked out.
    if (spans.known) {
        float low = spans.zLow;
        if (s <= spans.bandTop) low = spans.bandLow[std::min(static_cast<std::size_t>(s * spans.bandScale), kBands - 1)];
        const float lowT = upward ? low - oz : oz - spans.zHigh;
        const float highT = upward ? spans.zHigh - oz : oz - low;
        if (!dexel.data->wouldChange(lowT, highT)) return false;
    }
    return cutAt(dexel, ox, oy, oz, s);
}

bool RevolutionParallelCutter::cutAt(Dexel& dexel, float ox, float oy, float oz, double s) const {
    // The ray's distance from the axis in double, for its normals too.
    const double root = std::sqrt(s);
    const float rho = axisDistance(ox, oy, s, root);
    if (!(widest > rho)) return false;
    if (narrowest > rho) {
        const Vector3f up(0.0f, 0.0f, 1.0f);
        if (upward) return subtractInterval(dexel, -oz, up, height - oz, -up);
        return subtractInterval(dexel, oz - height, -up, oz, up);
    }
    Solution* const first = crossings.data();
    const std::size_t n = static_cast<std::size_t>(profileCrossings.at(rho, first) - first);
    if (n == 0 || n % 2 != 0) return false;
    // The node normals of the crossings a and b, each worked out and turned
    // into the piece frame when asked.
    struct CrossingNormals {
        const Matrix3f& rotation;
        float ox, oy;
        double rho;
        const Solution &a, &b;
        Vector3f entry() const { return turnToPiece(rotation, crossingNormal(ox, oy, rho, a.nr, a.nz)); }
        Vector3f exit() const { return turnToPiece(rotation, crossingNormal(ox, oy, rho, b.nr, b.nz)); }
    };
    // Most intervals remove nothing, and the others mostly trim the ray's
    // last segment in place at one end: the update works out only the
    // normals it writes.
    auto remove = [&](float t1, const Solution& a, float t2, const Solution& b) {
        if (!(t2 > t1)) return false;
        return dexel.data->update(t1, t2, CrossingNormals{dexel.rotation, ox, oy, root, a, b}, dexel);
    };
    // The crossings' heights are read one by one: the crossings were just
    // stored that way, and a read of two heights at once would span two
    // stores and wait for both to reach the cache. (The empty asm pins each
    // height in an SSE register of its own; targets without SSE, such as
    // 32-bit Windows, keep the plain read.)
    auto height = [](const Solution& c) {
        float z = c.z;
#if defined(__SSE__) && (defined(__GNUC__) || defined(__clang__))
        asm("" : "+x"(z));
#endif
        return z;
    };
    bool changed = false;
    for (std::size_t i = 0; i < n; i += 2) {
        if (upward) {
            const Solution &a = crossings[i], &b = crossings[i + 1];
            changed |= remove(height(a) - oz, a, height(b) - oz, b);
        } else {
            const Solution &a = crossings[n - 1 - i], &b = crossings[n - 2 - i];
            changed |= remove(oz - height(a), a, oz - height(b), b);
        }
    }
    return changed;
}

bool RevolutionParallelCutter::cut(Dexel& dexel, const Vector3f& o) const { return cutRay(dexel, o); }

template <bool Upward>
void RevolutionParallelCutter::cutBanded(Dexel& dexel, const Vector3f& step, const Vector3f& originStep,
                                         RowPiece* pieces, std::size_t count) const {
    // Locals: the stores into the cursor, the pieces and the rays' lists
    // could otherwise be taken as changing them.
    const double beyond = spans.beyondSquared, scale = spans.bandScale;
    const float top = spans.zHigh;
    const float* const bands = spans.bandLow.data();
    const Vector3f alongStep = step, cursorStep = originStep;
    for (std::size_t p = 0; p < count; ++p) {
        RowPiece& piece = pieces[p];
        if (RevolutionParallelCutter::missesRow(piece.start, alongStep)) {
            dexel.origin = piece.origin;
            piece.result = RowCut{};
            continue;
        }
        piece.result = walkPieceLazily(dexel, piece, alongStep, cursorStep,
                                       [&](DexelData& ray, const Vector3f& o, const Vector3f& origin) {
            const float ox = o.x(), oy = o.y(), oz = o.z();
            const double x = ox, y = oy;
            const double s = x * x + y * y;
            // As cutRay: a ray beyond the widest radius, or one whose
            // distance is not a number (cutAt would leave it too), is passed
            // over; any other lies within bandTop (which is beyondSquared),
            // its band below kBands but for the rounding of the product.
            if (!(s <= beyond)) return false;
            const float low = bands[std::min(static_cast<int>(s * scale), static_cast<int>(kBands) - 1)];
            const float lowT = Upward ? low - oz : oz - top;
            const float highT = Upward ? top - oz : oz - low;
            if (!ray.wouldChange(lowT, highT)) return false;
            dexel.data = &ray;
            dexel.origin = origin;
            return cutAt(dexel, ox, oy, oz, s);
        });
    }
}

void RevolutionParallelCutter::cutPieces(Dexel& dexel, const Vector3f& step, const Vector3f& originStep,
                                         RowPiece* pieces, std::size_t count) const {
    if (spans.bandTop >= 0.0) {
        // The bands hold for every ray up to beyondSquared, which bandTop is.
        if (upward)
            cutBanded<true>(dexel, step, originStep, pieces, count);
        else
            cutBanded<false>(dexel, step, originStep, pieces, count);
        return;
    }
    cutEachPiece(dexel, pieces, count, [&](const RowPiece& piece) {
        if (missesRow(piece.start, step)) return RowCut{};
        return walkRow(dexel, piece.origin, originStep, piece.rays, piece.count, piece.start, step,
                       [&](const Vector3f& o) { return cutRay(dexel, o); });
    });
}

// ---------------------------------------------------------------------------

std::unique_ptr<RevolutionSkewCutter> RevolutionSkewCutter::build(const parametric::J2DProfileList& profile,
                                                                  float height, float narrowestRadius,
                                                                  float /*precision*/) {
    std::vector<std::unique_ptr<RevolutionTester>> testers;
    for (const parametric::JA2DProfile* e : profile) {
        if (!isRising(*e)) continue;
        if (typeid(*e) == typeid(J2DLine)) {
            testers.push_back(RevolutionLinearTester::build(static_cast<const J2DLine*>(e)));
        } else if (typeid(*e) == typeid(J2DArc)) {
            const auto* arc = static_cast<const J2DArc*>(e);
            if (risesThroughout(*arc)) testers.push_back(RevolutionArcTester::build(arc));
        }
    }
    return std::make_unique<RevolutionSkewCutter>(height, narrowestRadius * narrowestRadius, std::move(testers));
}

RevolutionSkewCutter::RevolutionSkewCutter(float height, float narrowestRadius2,
                                           std::vector<std::unique_ptr<RevolutionTester>> testerList)
    : height(height), narrowest2(narrowestRadius2), testers(std::move(testerList)), zLow(0.0f), zHigh(height) {
    joined.assign(testers.size(), 0);
    for (std::size_t i = 1; i < testers.size(); ++i) {
        const float end = testers[i - 1]->endHeight(), start = testers[i]->startHeight();
        joined[i] = end == start && std::signbit(end) == std::signbit(start);
    }
    float reach = 0.0f;
    for (const auto& t : testers) {
        float low = 0.0f, high = 0.0f;
        t->crossingHeights(low, high);
        zLow = std::min(zLow, low);
        zHigh = std::max(zHigh, high);
        reach = std::max(reach, t->reach());
    }
    // Far above the float rounding of a node's distance, and above the
    // error of a root of a nearly degenerate torus.
    zMargin = 4e-3f * (1.0f + (zHigh - zLow) + reach);

    // Why passesBy may pass a ray over: let its line keep a distance d from
    // the axis, beyond r = the largest passRadius() (and the narrowest
    // radius) by the margin m = g * (b + |ox| + |oy| + |oz|), b = 1 + r plus
    // the largest crossing height, g = 1e-5 plus 1e-3 s (1 + s) for the
    // steepest cone slope s.
    // - Every squared distance the cut works out in float, at a height h
    //   (band ends, midpoints of stretches within a band, the cut's base and
    //   top) is that of a point o + t u of the line, t rounded, with x and y
    //   rounded by a few ulps of |ox|, |oy| and of the point's own distance
    //   (|t ux| <= |ox| + |x|): it stays above (d (1 - 1e-6) - 1e-6 (|ox| +
    //   |oy|))^2 > r^2, as g >= 1e-5 is over a hundred float roundings. So
    //   the cut never takes the whole stretch from base to top, every band
    //   finds the ray outside at both of its ends (its end radii are at most
    //   its largest one), and every midpoint test says outside.
    // - An arc band outside at both ends is settled by its cylinderTest:
    //   worked out in double about the closest approach to the axis, the
    //   line's squared distance exceeds maxR2 by 2 r m, which no double
    //   rounding reaches; the band stays outside with no node.
    // - A line band outside at both ends solves its surface in double. A
    //   cylinder of radius r0 <= r: the discriminant r0^2 - d^2 (times the
    //   direction's squared length) stays negative, no root. A cone: its
    //   crossings lie where |r0 + k z| equals the distance to the axis, at
    //   least d, while within the band |r0 + k z| <= r: their heights lie
    //   beyond the band by m / |k| >= 1e-3 (1 + s) (b + |o|), while a root's
    //   height is off by at most about 1e-5 of the magnitudes (1 + |k|)(b +
    //   |o|) even for a nearly double root (the square root of the double
    //   coefficients' rounding over a leading coefficient >= 2^-16): neither
    //   root is accepted. Without a root the case table leaves the ray
    //   outside with no node (a midpoint test outside), as it would with
    //   one.
    // The ray is outside after every band: no node at all, nothing changes.
    passRadius = std::sqrt(static_cast<double>(narrowest2));
    double slope = 0.0;
    for (const auto& t : testers) {
        passRadius = std::max(passRadius, t->passRadius());
        slope = std::max(slope, t->passSlope());
    }
    passGrowth = 1e-5 + 1e-3 * slope * (1.0 + slope);
    passBase = 1.0 + passRadius + std::max(std::fabs(static_cast<double>(zLow)), std::fabs(static_cast<double>(zHigh)));

    // reachSettles: an arc accepts a root whose float point lies within
    // sqrt(maxR2 + 0.01) of the axis; a line's roots lie on its surface
    // within passRadius, to within the root errors bounded above; the
    // margin is a hundred times passesBy's.
    nodeRadius = passRadius;
    for (const auto& t : testers) {
        const double r = t->reach();
        nodeRadius = std::max(nodeRadius, std::sqrt(r * r + 0.02));
    }
    nodeGrowth = 100.0 * passGrowth;
    for (std::size_t i = 1; i < testers.size(); ++i) bandsJoined = bandsJoined && joined[i];
    for (const auto& t : testers)
        wallInner2.push_back(t->isCylinder() ? 0.9 * static_cast<double>(t->innerRadius2()) : -1.0);
    // reachSettles: the sphere at the tip and the lowest height of the
    // other bands' roots, which lie within their ranges or beyond.
    if (!testers.empty() && narrowest2 == 0.0f && testers.front()->sphereAbout(tipCentre, tipRadius)) {
        tipClear = std::numeric_limits<double>::infinity();
        for (std::size_t i = 1; i < testers.size(); ++i) {
            double low = 0.0, high = 0.0;
            testers[i]->rootHeights(low, high);
            tipClear = std::min(tipClear, low);
        }
    } else {
        tipRadius = -1.0;
    }
}

template <bool kTip>
bool RevolutionSkewCutter::reachSettlesFor(DexelData& ray, const Vector3f& o, DexelData::SpanStart& span) const {
    // Every node of the cut lies within the window W of the ray's distances
    // where its line keeps within nodeRadius (with a margin) of the axis, or
    // in the distance range of a band that meets W:
    // - a root node: an arc's is accepted only when its float point lies
    //   within sqrt(maxR2 + 0.01) of the axis, a line's lies on its surface
    //   within passRadius, off by a root error far below the margin;
    // - a plane node at a band's end lies in that band's range; the node
    //   that closes the ray at the tool's top (or base) follows a band that
    //   leaves the ray inside, which is the last one it passes;
    // - the whole stretch from base to top lies within the narrowest radius.
    // A band whose range lies outside W finds the ray beyond its largest
    // radius at both ends and at its middle: an arc's cylinder test meets
    // the cylinder of its largest radius within W, away from the band's
    // heights by far more than its tolerance, and a line's roots lie within
    // W: the band is settled outside, adding at most the node that closes
    // the ray at its entry, the exit of the band before it (joined bands),
    // and it leaves the ray outside. So every node, and every interval the
    // cut subtracts, lies within the hull of W and the ranges of the bands
    // meeting it (and within the span spanChanges checks): where that holds
    // no material, the cut changes nothing.
    // A cylinder band that the walk enters beyond W (the band's smaller
    // distance below wLow: the walk meets it first) adds no node at its
    // entry:
    // - a band leaves the ray inside only where it is not outside at its
    //   exit (the two cases outside at the exit, and the arc's shortcut for
    //   a band outside at both ends, always leave it outside), that is where
    //   the float squared distance there is at most the band's largest
    //   radius squared; at the entry, beyond the radius r of W, it lies far
    //   above every band's: the band before left the ray outside, and the
    //   band is outside at its entry (no close at the entry, no case inside
    //   at the entry).
    // - The line's distance from the axis changes by at most sqrt(lineMM)
    //   per unit of t: the crossings of the cylinder (of a radius within
    //   passRadius) lie within r of the axis, in height at least W's margin
    //   mt |uz| = zMargin + nodeGrowth (passBase + |o|) from the entry: over
    //   0.001, and over 1e-3 times the start's magnitude, a thousand times
    //   the rounding of a crossing's height. No root is near the entry, and
    //   none is lost or gained at it.
    // Two cases follow:
    // - Its exit beyond W as well (on the other side, as the band meets W):
    //   outside at both ends, the crossings both within the band or (no
    //   real root) none; two root nodes within W, or none and the ray left
    //   outside. The single-root cases never arise, no node lies beyond W,
    //   and as the ray leaves the band outside, neither the band after it
    //   nor the close at the tool's end adds one: the band adds nothing.
    // - Its exit within W, and the line crossing the cylinder well inside
    //   (its squared distance from the axis at most 0.9 times the smallest
    //   squared radius): the line's distance falls at the first crossing c
    //   at a rate of at least sqrt(0.1 lineMM), so at a point halfway
    //   between the entry and c or a point before c, its distance exceeds
    //   the cylinder's by at least 0.15 (r - nodeRadius) >= 1.5e-4 (passBase
    //   + |o|), ten times the 2^-16 slope of a line solved as a cylinder
    //   over the band's heights and far above the float rounding:
    //   every midpoint test between the entry and a root or the exit that
    //   lie at or before c says outside. In the two cases outside at the
    //   entry that leaves every node at the exit (within W) or at a root:
    //   the band adds nothing beyond W but the close at the tool's end.
    // A sphere at the tool's tip (the lowest band, no stretch taken whole)
    // that the line keeps off by more than m = 2e-4 (passBase + |o|), R its
    // radius (passBase > 1 + R), adds no node but the close at its entry,
    // and leaves the ray outside:
    // - at each end of its band the line's point lies beyond the sphere by m,
    //   and the sphere's radius there is the end's radius (the arc's ends
    //   lie on it to within a float rounding of its centre and radius, and
    //   of a centre within 2^-16 of the axis, solved as on it): the
    //   float squared distance from the axis, off by a few float roundings
    //   of the start's and the point's magnitudes and by the rounding of the
    //   height at the end's distance (under 1e-6 of them in all), exceeds
    //   the end's squared radius by at least 2 R m + m^2 > 4e-4 R (passBase
    //   + |o|) less those and less the centre's offset (under 4e-5 R (1 +
    //   R)): outside at entry and exit, and no case inside at either (minR2
    //   is at most the end radii squared);
    // - the sphere's quadratic, in double about the line's closest approach
    //   to the centre, has a discriminant of -uu (d^2 - R^2) to within a
    //   double rounding of the squared magnitudes: negative, no root. Both
    //   the band's case outside at both ends and the shortcut for a band
    //   beyond its largest radius then close the ray at the entry when it
    //   was inside, and leave it outside.
    // Its entry is the exit of the band above it (the walk down) or the
    // tool's base (the walk up, the ray outside there): a node in that
    // band's range. Every other node lies at or above the heights where the
    // other bands accept roots or have their ranges (tipClear) to within the
    // rounding of a node's height, far below m: the ray's stretch below
    // tipClear - m holds none.
    if (!(lineMM > 0.0) || !bandsJoined || testers.empty()) return false;
    const double x = o.x(), y = o.y(), z = o.z();
    const double size = passBase + std::fabs(x) + std::fabs(y) + std::fabs(z);
    const double r = nodeRadius + nodeGrowth * size;
    const double across = x * lineDY - y * lineDX;
    const double reach2 = r * r - across * across * invLineMM;
    const float margin = zMargin + 1e-5f * std::fabs(o.z());
    const float tA = (zLow - margin - o.z()) * invUz, tZ = (zHigh + margin - o.z()) * invUz;
    double spanLow = std::min(tA, tZ), spanHigh = std::max(tA, tZ);
    if (!(reach2 > 0.0)) return false;
    const double heightMargin = static_cast<double>(zMargin) + nodeGrowth * size;
    // A line that keeps off the sphere at the tool's tip (see above): no
    // node lies below the heights of the other bands.
    bool tipMissed = false;
    if (kTip) {
        const double tipMargin = 2e-4 * size;
        // The squared distance from the centre less that along the line:
        // its double rounding, about 1e-15 of the squared magnitudes, lies
        // far below m^2.
        const double wz = z - tipCentre;
        const double along = x * lineDX + y * lineDY + wz * static_cast<double>(uz);
        const double off = tipRadius + tipMargin;
        tipMissed = x * x + y * y + wz * wz - along * along * invLineUU > off * off;
        if (tipMissed) {
            const double clear = (tipClear - tipMargin - z) * (upward ? invAbsUz : -invAbsUz);
            if (upward)
                spanLow = std::max(spanLow, clear);
            else
                spanHigh = std::min(spanHigh, clear);
        }
    }
    const double mt = heightMargin * invAbsUz;
    const double t0 = -(x * lineDX + y * lineDY) * invLineMM, w = std::sqrt(reach2 * invLineMM) + mt;
    const double wLow = t0 - w, wHigh = t0 + w;
    const double lineDistance2 = across * across * invLineMM;
    double low = wLow, high = wHigh;
    // The bands join end to end: a band's start distance is the one worked
    // out at the end of the band before, as in cutSpan.
    double previousEnd = 0.0;
    for (std::size_t i = 0; i < testers.size(); ++i) {
        const RevolutionTester& t = *testers[i];
        double a = i > 0 ? previousEnd : t.distanceAt(o, t.startHeight());
        double b = t.distanceAt(o, t.endHeight());
        previousEnd = b;
        if (a > b) std::swap(a, b);
        if (a > wHigh || b < wLow || (kTip && i == 0 && tipMissed)) continue;
        // A cylinder band entered beyond W (see above).
        const bool wallBeyond = a < wLow && wallInner2[i] >= 0.0;
        if (wallBeyond && b > wHigh) continue;
        if (!(wallBeyond && lineDistance2 <= wallInner2[i])) {
            low = std::min(low, a);
            high = std::max(high, b);
        }
        // The node closing the ray after the last band it passes.
        const bool last = upward ? i + 1 == testers.size() : i == 0;
        if (last) {
            const double close = upward ? (height - o.z()) * invUz : -o.z() * invUz;
            low = std::min(low, close);
            high = std::max(high, close);
        }
    }
    low = std::max(low, spanLow);
    high = std::min(high, spanHigh);
    // Within the span, the walk begins at its place.
    DexelData::SpanStart at;
    return low > high || !ray.wouldChange(static_cast<float>(low), static_cast<float>(high), span, at);
}

template bool RevolutionSkewCutter::reachSettlesFor<true>(DexelData&, const Vector3f&, DexelData::SpanStart&) const;
template bool RevolutionSkewCutter::reachSettlesFor<false>(DexelData&, const Vector3f&, DexelData::SpanStart&) const;

void RevolutionSkewCutter::setDirection(const Vector3f& u) {
    ux = u.x();
    uy = u.y();
    uz = u.z();
    invUz = 1.0f / uz;
    upward = uz > 0.0f;
    for (auto& t : testers) t->setDirection(u);
    lineDX = ux;
    lineDY = uy;
    lineMM = lineDX * lineDX + lineDY * lineDY;
    invLineMM = 1.0 / lineMM;
    invAbsUz = 1.0 / std::fabs(static_cast<double>(uz));
    invLineUU = 1.0 / (lineMM + static_cast<double>(uz) * uz);
}

bool RevolutionSkewCutter::spanChanges(DexelData& ray, const Vector3f& o, DexelData::SpanStart& start) const {
    // Most rays the tool passes hold no material where it passes: settle
    // those before solving any band. Every interval cutSpan could subtract
    // lies within [tA, tZ] (or [tZ, tA]), and one that changes the ray
    // implies that the whole span changes it.
    const float margin = zMargin + 1e-5f * std::fabs(o.z());
    const float tA = (zLow - margin - o.z()) * invUz, tZ = (zHigh + margin - o.z()) * invUz;
    return ray.wouldChange(std::min(tA, tZ), std::max(tA, tZ), start);
}

bool RevolutionSkewCutter::cut(Dexel& dexel, const Vector3f& o) const {
    if (passesBy(o)) return false;
    DexelData::SpanStart start;
    return spanChanges(*dexel.data, o, start) && !reachSettles(*dexel.data, o, start) && cutSpan(dexel, o, start);
}

bool RevolutionSkewCutter::cutEveryBand(Dexel& dexel, const Vector3f& o) const {
    DexelData::SpanStart start;
    return spanChanges(*dexel.data, o, start) && cutSpan(dexel, o, start);
}

void RevolutionSkewCutter::readLists(const RowPiece* pieces, std::size_t count) const {
    // Each list is a chain of dependent loads, and a walk ends on a branch
    // taken at a length the processor cannot foresee: lists read one after
    // the other wait on memory one segment at a time. Read in step, a
    // segment from each of several lists in turn, their loads are in flight
    // together.
    constexpr std::size_t kLanes = 8;
    DexelData::const_iterator lanes[kLanes];
    std::size_t used = 0;
    float sum = 0.0f;
    auto drain = [&]() {
        for (bool more = used > 0; more;) {
            more = false;
            for (std::size_t k = 0; k < used; ++k)
                if (lanes[k] != DexelData::const_iterator()) {
                    sum += lanes[k]->m_lower.height + lanes[k]->m_upper.height;
                    ++lanes[k];
                    more = true;
                }
        }
        used = 0;
    };
    const RaySpan* span = rowSpans.data();
    for (std::size_t p = 0; p < count; ++p)
        for (std::size_t i = 0; i < pieces[p].count; ++i, ++span) {
            if (!span->changes) continue;
            lanes[used++] = static_cast<const DexelData&>(pieces[p].rays[i]).begin();
            if (used == kLanes) drain();
        }
    drain();
    // The sum keeps the reads; nothing uses it.
    asm volatile("" : : "g"(sum));
}

void RevolutionSkewCutter::cutPieces(Dexel& dexel, const Vector3f& step, const Vector3f& originStep,
                                     RowPiece* pieces, std::size_t count) const {
    // A span check walks its ray's list from memory, and the cut that may
    // follow takes long enough that the next ray's walk cannot overlap it.
    // Asked for all at once and checked one after the other, the lists of
    // different rays are fetched together. The pieces of a row hold distinct
    // rays and each ray's cut touches its own list only, so the places the
    // checks found stay valid, and the rays are cut in the order and with the
    // starts and origins of the walk ray by ray.
    std::size_t total = 0;
    for (std::size_t p = 0; p < count; ++p) total += pieces[p].count;
    if (rowSpans.size() < total) rowSpans.resize(total);
    // A ray whose line passes the tool by is settled without reading its
    // list at all. The starts the walk below reaches by adding `step` in
    // float stray from start + n step by at most n half ulps of the largest
    // coordinate met, per step: with that added to the radius, and the
    // radius's margin taken for the largest start of the piece, a ray passed
    // over here is one passesBy passes over.
    const double stepX = step.x(), stepY = step.y(), stepZ = step.z();
    const double acrossStep = stepX * lineDY - stepY * lineDX;
    RaySpan* span = rowSpans.data();
    for (std::size_t p = 0; p < count; ++p) {
        const Vector3f& first = pieces[p].start;
        const double n = static_cast<double>(pieces[p].count);
        const double x = first.x(), y = first.y(), z = first.z();
        const double farX = std::fabs(x) + n * std::fabs(stepX), farY = std::fabs(y) + n * std::fabs(stepY),
                     farZ = std::fabs(z) + n * std::fabs(stepZ);
        const double stray = n * 6.0e-8 * (farX + farY + farZ);
        const double r = passRadius + passGrowth * (passBase + farX + farY + farZ + 3.0 * stray) + 2.0 * stray;
        const double limit = lineMM > 0.0 ? r * r * lineMM : std::numeric_limits<double>::infinity();
        // The offsets are summed step by step in double: their drift, a few
        // double roundings a ray, is lost in the float one above.
        double across = x * lineDY - y * lineDX;
        for (std::size_t i = 0; i < pieces[p].count; ++i, ++span, across += acrossStep) {
            span->changes = !(across * across > limit);
            if (span->changes) pieces[p].rays[i].prefetch();
        }
    }
    readLists(pieces, count);
    span = rowSpans.data();
    for (std::size_t p = 0; p < count; ++p) {
        Vector3f along = pieces[p].start;
        for (std::size_t n = 0; n < pieces[p].count; ++n, ++span) {
            DexelData& ray = pieces[p].rays[n];
            span->changes = span->changes && !ray.isEmpty() && spanChanges(ray, along, span->start);
            along += step;
        }
    }
    // The walk for a tool with a sphere at its tip or without, chosen once.
    auto walk = [&](auto tip) {
        span = rowSpans.data();
        for (std::size_t p = 0; p < count; ++p) {
            DexelData* rays = pieces[p].rays;
            pieces[p].result =
                walkRow(dexel, pieces[p].origin, originStep, rays, pieces[p].count, pieces[p].start, step,
                        [&](const Vector3f& o) {
                            RaySpan& s = span[dexel.data - rays];
                            return s.changes && !reachSettlesFor<decltype(tip)::value>(*dexel.data, o, s.start) &&
                                   cutSpan(dexel, o, s.start);
                        });
            span += pieces[p].count;
        }
    };
    if (tipRadius >= 0.0)
        walk(std::true_type{});
    else
        walk(std::false_type{});
}

bool RevolutionSkewCutter::cutSpan(Dexel& dexel, const Vector3f& o, DexelData::SpanStart& start) const {
    const float tB = -o.z() * invUz, tT = (height - o.z()) * invUz;
    const Vector3f up(0.0f, 0.0f, 1.0f);
    auto axisDistance2 = [&](float t) {
        const float x = o.x() + t * ux, y = o.y() + t * uy;
        return x * x + y * y;
    };
    if (narrowest2 > axisDistance2(tB) && narrowest2 > axisDistance2(tT)) {
        if (upward) return subtractInterval(dexel, tB, up, tT, -up, start);
        return subtractInterval(dexel, tT, -up, tB, up, start);
    }
    nodes.clear();
    ray_state state = ray_state::outside;
    // Each band from its entry to its exit, an end shared with the band
    // before taking the squared distance worked out there.
    const std::size_t bands = testers.size();
    float qShared = 0.0f;
    if (upward) {
        for (std::size_t i = 0; i < bands; ++i) {
            const RevolutionTester& t = *testers[i];
            const float qStart = joined[i] ? qShared : t.getAxisDistance2(o, t.startHeight());
            qShared = t.getAxisDistance2(o, t.endHeight());
            t.cut(nodes, o, qStart, qShared, state);
        }
    } else {
        for (std::size_t i = bands; i-- > 0;) {
            const RevolutionTester& t = *testers[i];
            const float qEnd = i + 1 < bands && joined[i + 1] ? qShared : t.getAxisDistance2(o, t.endHeight());
            qShared = t.getAxisDistance2(o, t.startHeight());
            t.cut(nodes, o, qShared, qEnd, state);
        }
    }
    if (state == ray_state::inside) {
        DexelNode close;
        close.height = upward ? tT : tB;
        close.normal = upward ? Vector3f(-up) : up;
        nodes.push_back(close);
    }
    if (nodes.empty() || nodes.size() % 2 != 0) return false;
    bool changed = false;
    for (std::size_t i = 0; i < nodes.size(); i += 2)
        changed |= subtractInterval(dexel, nodes[i].height, nodes[i].normal, nodes[i + 1].height, nodes[i + 1].normal,
                                    start);
    return changed;
}

}  // namespace modifier
