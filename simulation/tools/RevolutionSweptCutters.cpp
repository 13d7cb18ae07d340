#include "simulation/tools/RevolutionSweptCutters.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/Numeric.h"
#include "simulation/tools/CutterNodes.h"
#include "simulation/tools/RevolutionCutters.h"

namespace modifier {

using Eigen::Vector3f;

namespace {

const Vector3f kBase(1.0f, 0.0f, 0.0f);  // on x = 0
const Vector3f kTop(-1.0f, 0.0f, 0.0f);  // on x = H

// The node normal of a crossing of the strip's side wall y = sigma * r(x).
Vector3f wallNormal(const Solution& s, float sigma) { return Vector3f(-s.nz, -sigma * s.nr, 0.0f); }

// The crossings of the line |y| = a of the strip, written from `out` on (room
// for as many as any line gives), their count in n, with the side of the ray.
bool stripCrossings(const ProfileCrossings& profile, float oy, Solution* out, std::size_t& n, float& sigma) {
    n = static_cast<std::size_t>(profile.at(std::fabs(oy), out) - out);
    sigma = oy > 0.0f ? 1.0f : -1.0f;
    return n != 0 && n % 2 == 0;
}

// A ray along y starting at y, through the disc of radius r about the axis:
// where it enters and leaves it, in the ray's direction (upward: along +y).
void acrossDisc(bool upward, float y, float r, float& t1, float& t2) {
    t1 = upward ? -r - y : y - r;
    t2 = upward ? r - y : y + r;
}

// The entry and exit normals of that ray, the profile's normal there being n.
void discNormals(bool upward, const Normal2D& n, Vector3f& entry, Vector3f& exit) {
    const Vector3f plus(-n.nz, n.nr, 0.0f), minus(-n.nz, -n.nr, 0.0f);
    entry = upward ? plus : minus;
    exit = upward ? minus : plus;
}

// Cutter::cutPieces of a swept cutter, its rays cut by C::cut directly.
template <typename C>
void cutPiecesDirectly(const C& cutter, Dexel& dexel, const Vector3f& step, const Vector3f& originStep,
                       RowPiece* pieces, std::size_t count) {
    cutEachPiece(dexel, pieces, count, [&](const RowPiece& piece) {
        return walkRow(dexel, piece.origin, originStep, piece.rays, piece.count, piece.start, step,
                       [&](const Vector3f& o) { return cutter.C::cut(dexel, o); });
    });
}

}  // namespace

void initCap(float& tLo, float& tHi, Vector3f& nLo, Vector3f& nHi, float o, float len, float u, bool positive) {
    if (positive) {
        tLo = -o / u;
        nLo = Vector3f(0.0f, 0.0f, 1.0f);
        tHi = (len - o) / u;
        nHi = Vector3f(0.0f, 0.0f, -1.0f);
    } else {
        tLo = (len - o) / u;
        nLo = Vector3f(0.0f, 0.0f, -1.0f);
        tHi = -o / u;
        nHi = Vector3f(0.0f, 0.0f, 1.0f);
    }
}

bool cutDexel(Dexel& dexel, float a0, float a1, const Vector3f& na0, const Vector3f& na1, float b0, float b1,
              const Vector3f& nb0, const Vector3f& nb1) {
    const bool entryA = a0 >= b0, exitA = a1 <= b1;
    return subtractInterval(dexel, entryA ? a0 : b0, entryA ? na0 : nb0, exitA ? a1 : b1, exitA ? na1 : nb1);
}

bool cutWithSolution(Dexel& dexel, float tLo, float tHi, const Vector3f& nLo, const Vector3f& nHi, float ox, float ux,
                     float sigma, const Solution& a, const Solution& b, bool& changed) {
    const float tA = (a.z - ox) / ux, tB = (b.z - ox) / ux;
    if (tA > tHi) return true;
    if (!(tB > tLo)) return false;
    changed = cutDexel(dexel, tLo, tHi, nLo, nHi, tA, tB, wallNormal(a, sigma), wallNormal(b, sigma)) || changed;
    return tB >= tHi;
}

// ---------------------------------------------------------------------------

XCutter::XCutter(const parametric::J2DProfileList& profile, float height, float widest, float narrowest)
    : RevolutionSweptCutter(profile),
      height(height),
      widest(widest),
      narrowest(narrowest),
      spans(profile, profileCrossings, height, widest, narrowest) {}

void XCutter::cutPieces(Dexel& dexel, const Vector3f& step, const Vector3f& originStep, RowPiece* pieces,
                        std::size_t count) const {
    if (!(spans.bandTop >= 0.0)) {
        cutPiecesDirectly(*this, dexel, step, originStep, pieces, count);
        return;
    }
    // The strip's crossings for |y| are those of a line parallel to the axis
    // at that distance: y * y in double is the squared distance the bands
    // take, and its root is |y| exactly. Every interval cut() subtracts lies
    // within the span from the band's lower end to zHigh (the heights of the
    // whole height's case, 0 and the top, too: the band of a ray nearer the
    // axis than the narrowest radius starts at or below 0), and one that
    // changes the ray implies that the span changes it: most rays the strip
    // passes lose nothing and are settled before any crossing is worked out.
    // A ray beyond the widest radius, or whose y is not a number, cut()
    // passes over. Locals: the stores into the cursor and the rays' lists
    // could otherwise be taken as changing them.
    const double beyond = spans.beyondSquared, scale = spans.bandScale;
    const float top = spans.zHigh, travel = length;
    const float* const bands = spans.bandLow.data();
    const int lastBand = static_cast<int>(CrossingSpans::kBands) - 1;
    const bool up = upward;
    const Vector3f alongStep = step, cursorStep = originStep;
    for (std::size_t p = 0; p < count; ++p) {
        RowPiece& piece = pieces[p];
        piece.result = walkPieceLazily(dexel, piece, alongStep, cursorStep,
                                       [&](DexelData& ray, const Vector3f& o, const Vector3f& origin) {
            if (posOutside(o.z(), travel)) return false;
            const double y = o.y();
            const double s = y * y;
            if (!(s <= beyond)) return false;
            const float low = bands[std::min(static_cast<int>(s * scale), lastBand)];
            const float ox = o.x();
            if (!ray.wouldChange(up ? low - ox : ox - top, up ? top - ox : ox - low)) return false;
            dexel.data = &ray;
            dexel.origin = origin;
            return XCutter::cut(dexel, o);
        });
    }
}

bool XCutter::cut(Dexel& dexel, const Vector3f& o) const {
    if (posOutside(o.z(), length)) return false;
    const float a = std::fabs(o.y());
    if (!(widest > a)) return false;
    if (narrowest > a) {
        if (upward) return subtractInterval(dexel, -o.x(), kBase, height - o.x(), kTop);
        return subtractInterval(dexel, o.x() - height, kTop, o.x(), kBase);
    }
    const Solution* c = crossings.data();
    std::size_t n;
    float sigma;
    if (!stripCrossings(profileCrossings, o.y(), crossings.data(), n, sigma)) return false;
    // The node normals of the crossings a and b, each worked out and turned
    // into the piece frame only when the update writes it.
    struct WallNormals {
        const Eigen::Matrix3f& rotation;
        const Solution &a, &b;
        float sigma;
        Vector3f entry() const { return turnToPiece(rotation, wallNormal(a, sigma)); }
        Vector3f exit() const { return turnToPiece(rotation, wallNormal(b, sigma)); }
    };
    auto remove = [&](float t1, const Solution& a, float t2, const Solution& b) {
        if (!(t2 > t1)) return false;
        return dexel.data->update(t1, t2, WallNormals{dexel.rotation, a, b, sigma}, dexel);
    };
    const float ox = o.x();
    bool changed = false;
    for (std::size_t i = 0; i < n; i += 2) {
        if (upward) {
            const Solution &lo = c[i], &hi = c[i + 1];
            changed |= remove(lo.z - ox, lo, hi.z - ox, hi);
        } else {
            const Solution &hi = c[n - 1 - i], &lo = c[n - 2 - i];
            changed |= remove(ox - hi.z, hi, ox - lo.z, lo);
        }
    }
    return changed;
}

YCutter::YCutter(const parametric::J2DProfileList& profile, float height)
    : RevolutionSweptCutter(profile), height(height) {}

void YCutter::cutPieces(Dexel& dexel, const Vector3f& step, const Vector3f& originStep, RowPiece* pieces,
                        std::size_t count) const {
    // As cut(), ray by ray: a ray whose y, radius and normal have the bits of
    // the previous ray's shares its interval (rows up the tool's straight
    // wall do, from piece to piece: the pieces of a row share the cursor's
    // rotation), whose ends are built once for the first ray it changes.
    const float top = height, travel = length;
    const bool up = upward;
    bool known = false, built = false;
    float y = 0.0f, r = 0.0f, t1 = 0.0f, t2 = 0.0f;
    Normal2D n;
    DexelData::PieceEnds ends;
    cutEachPiece(dexel, pieces, count, [&](const RowPiece& piece) {
        return walkRow(dexel, piece.origin, originStep, piece.rays, piece.count, piece.start, step,
                       [&](const Vector3f& o) {
                           if (posOutside(o.x(), top) || posOutside(o.z(), travel)) return false;
                           Normal2D m;
                           const float radius = radii.at(o.x(), m);
                           if (!known || !geom::sameBits(o.y(), y) || !geom::sameBits(radius, r) ||
                               !geom::sameBits(m.nr, n.nr) || !geom::sameBits(m.nz, n.nz)) {
                               known = true;
                               built = false;
                               y = o.y();
                               r = radius;
                               n = m;
                               acrossDisc(up, y, r, t1, t2);
                           }
                           if (!(t2 > t1)) return false;
                           if (!built) {
                               // Most rays lose nothing: settle those before
                               // building the ends.
                               if (!dexel.data->wouldChange(t1, t2)) return false;
                               DexelNode entry, exit;
                               entry.height = t1;
                               exit.height = t2;
                               discNormals(up, n, entry.normal, exit.normal);
                               ends = DexelData::PieceEnds(entry, exit, dexel);
                               built = true;
                           }
                           return dexel.data->update(ends, dexel);
                       });
    });
}

bool YCutter::cut(Dexel& dexel, const Vector3f& o) const {
    if (posOutside(o.x(), height) || posOutside(o.z(), length)) return false;
    Normal2D n;
    const float r = radii.at(o.x(), n);
    float t1, t2;
    acrossDisc(upward, o.y(), r, t1, t2);
    Vector3f entry, exit;
    discNormals(upward, n, entry, exit);
    return subtractInterval(dexel, t1, entry, t2, exit);
}

ZCutter::ZCutter(const parametric::J2DProfileList& profile, float height)
    : RevolutionSweptCutter(profile), height(height) {}

inline bool ZCutter::meets(const Vector3f& o) const {
    if (posOutside(o.x(), height)) return false;
    Normal2D n;
    const float r = radii.at(o.x(), n);
    // No solid at this height (radius 0): nothing to sweep.
    return r > 0.0f && !(std::fabs(o.y()) > r);
}

void ZCutter::cutPieces(Dexel& dexel, const Vector3f& step, const Vector3f& originStep, RowPiece* pieces,
                        std::size_t count) const {
    // As cut(), ray by ray: rays that share their start's z bits share the
    // travel interval, whose ends are built once, for the first ray it
    // changes among them (most rays lose nothing), and kept from piece to
    // piece: the pieces of a row share the cursor's rotation. The cursor is
    // written only for the rays updated (locals: its stores could otherwise
    // be taken as changing them).
    const Vector3f up(0.0f, 0.0f, 1.0f);
    const bool rising = upward;
    const float travel = length;
    const Vector3f alongStep = step, cursorStep = originStep;
    bool built = false;
    float builtZ = 0.0f;
    DexelData::PieceEnds ends;
    for (std::size_t p = 0; p < count; ++p) {
        RowPiece& piece = pieces[p];
        piece.result = walkPieceLazily(dexel, piece, alongStep, cursorStep,
                                       [&](DexelData& ray, const Vector3f& o, const Vector3f& origin) {
            if (!meets(o)) return false;
            const float z = o.z();
            const float t1 = rising ? -z : z - travel;
            const float t2 = rising ? travel - z : z;
            if (!(t2 > t1)) return false;
            if (!built || !geom::sameBits(z, builtZ)) {
                if (!ray.wouldChange(t1, t2)) return false;
                DexelNode entry, exit;
                entry.height = t1;
                entry.normal = rising ? up : Vector3f(-up);
                exit.height = t2;
                exit.normal = rising ? Vector3f(-up) : up;
                ends = DexelData::PieceEnds(entry, exit, dexel);
                built = true;
                builtZ = z;
            }
            dexel.data = &ray;
            dexel.origin = origin;
            return ray.update(ends, dexel);
        });
    }
}

bool ZCutter::cut(Dexel& dexel, const Vector3f& o) const {
    if (!meets(o)) return false;
    const Vector3f up(0.0f, 0.0f, 1.0f);
    if (upward) return subtractInterval(dexel, -o.z(), up, length - o.z(), -up);
    return subtractInterval(dexel, o.z() - length, -up, o.z(), up);
}

XZCutter::XZCutter(const parametric::J2DProfileList& profile, float height, float widest, float narrowest)
    : RevolutionSweptCutter(profile), height(height), widest(widest), narrowest(narrowest) {}

void XZCutter::setDirection(const Vector3f& u) {
    ux = u.x();
    uz = u.z();
    xUp = ux > 0.0f;
    zUp = uz > 0.0f;
}

void XZCutter::cutPieces(Dexel& dexel, const Vector3f& step, const Vector3f& originStep, RowPiece* pieces,
                         std::size_t count) const {
    cutPiecesDirectly(*this, dexel, step, originStep, pieces, count);
}

bool XZCutter::cut(Dexel& dexel, const Vector3f& o) const {
    const float a = std::fabs(o.y());
    if (!(widest > a)) return false;
    float tLo, tHi;
    Vector3f nLo, nHi;
    initCap(tLo, tHi, nLo, nHi, o.z(), length, uz, zUp);
    if (!(narrowest > a)) {
        const Solution* c = crossings.data();
        std::size_t n;
        float sigma;
        if (!stripCrossings(profileCrossings, o.y(), crossings.data(), n, sigma)) return false;
        bool changed = false;
        for (std::size_t i = 0; i < n; i += 2) {
            const Solution& first = xUp ? c[i] : c[n - 1 - i];
            const Solution& second = xUp ? c[i + 1] : c[n - 2 - i];
            if (cutWithSolution(dexel, tLo, tHi, nLo, nHi, o.x(), ux, sigma, first, second, changed)) break;
        }
        return changed;
    }
    // Inside the strip over the whole height: the height slab.
    float tA, tB;
    Vector3f nA, nB;
    initCap(tA, tB, nA, nB, o.x(), height, ux, xUp);
    nA = xUp ? kBase : kTop;
    nB = xUp ? kTop : kBase;
    if (tA > tHi || tB < tLo) return false;
    return cutDexel(dexel, tLo, tHi, nLo, nHi, tA, tB, nA, nB);
}

YZCutter::YZCutter(const parametric::J2DProfileList& profile, float height)
    : RevolutionSweptCutter(profile), height(height) {}

void YZCutter::setDirection(const Vector3f& u) {
    uy = u.y();
    uz = u.z();
    yUp = uy > 0.0f;
    zUp = uz > 0.0f;
}

void YZCutter::cutPieces(Dexel& dexel, const Vector3f& step, const Vector3f& originStep, RowPiece* pieces,
                         std::size_t count) const {
    cutPiecesDirectly(*this, dexel, step, originStep, pieces, count);
}

bool YZCutter::cut(Dexel& dexel, const Vector3f& o) const {
    if (posOutside(o.x(), height)) return false;
    Normal2D n;
    const float r = radii.at(o.x(), n);
    const Vector3f plus(-n.nz, n.nr, 0.0f), minus(-n.nz, -n.nr, 0.0f);
    float c, b;
    Vector3f nc, nb;
    if (yUp) {
        c = (-o.y() - r) / uy;
        nc = plus;
        b = (r - o.y()) / uy;
        nb = minus;
    } else {
        c = (r - o.y()) / uy;
        nc = minus;
        b = -(r + o.y()) / uy;
        nb = plus;
    }
    float tLo, tHi;
    Vector3f nLo, nHi;
    initCap(tLo, tHi, nLo, nHi, o.z(), length, uz, zUp);
    if (c > tHi || tLo > b) return false;
    return cutDexel(dexel, tLo, tHi, nLo, nHi, c, b, nc, nb);
}

}  // namespace modifier
