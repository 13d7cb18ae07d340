#include "simulation/tools/RevolutionArcTester.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/Numeric.h"

namespace modifier {

using Eigen::Vector3f;

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr float kTwoPiF = 6.2831855f;
constexpr float kHalfPiF = 1.5707963705062866f;
constexpr float kThreeHalfPiF = 4.71238899230957f;

// The smallest and largest sine over the angles [a, b] (radians, within a
// turn or so of [0, 2*pi)), merged into sMin and sMax.
void mergeSines(double a, double b, double& sMin, double& sMax) {
    double low = std::min(std::sin(a), std::sin(b)), high = std::max(std::sin(a), std::sin(b));
    for (int k = -2; k <= 2; ++k) {
        const double top = 0.25 * kTwoPi + kTwoPi * k, bottom = 0.75 * kTwoPi + kTwoPi * k;
        if (a <= top && top <= b) high = 1.0;
        if (a <= bottom && bottom <= b) low = -1.0;
    }
    sMin = std::min(sMin, low - 1e-9);
    sMax = std::max(sMax, high + 1e-9);
}

// The stretches of a line whose heights reach [low, high], the line's
// height at the solver's parameter s being oz + (shift + s) dz: a root
// beyond them lies at a height addSol refuses.
class HeightWindow final : public matrix::RootWindow {
public:
    HeightWindow(double oz, double shift, double dz, double low, double high)
        : oz(oz), shift(shift), dz(dz), low(low), high(high) {}
    bool mayKeep(double lo, double hi) const override {
        // A root x in [lo, hi] reaches addSol as t = float(shift +
        // float(x)), at the height float(oz + float(t uz)): that is off the
        // line's height at x by a few float roundings of the magnitudes, less
        // than 5e-7 (|oz| + (|shift| + |x|) |dz|). The margin is twenty times
        // that; the double rounding here is far below it. The line's height
        // is linear in s: beyond the margin at both ends, beyond it within.
        const double zLo = oz + (shift + lo) * dz, zHi = oz + (shift + hi) * dz;
        const double m =
            1e-5 * (1.0 + std::fabs(oz) + (std::fabs(shift) + std::max(std::fabs(lo), std::fabs(hi))) * std::fabs(dz));
        return !(std::min(zLo, zHi) > high + m || std::max(zLo, zHi) < low - m);
    }

private:
    double oz, shift, dz, low, high;
};

}  // namespace

// ---------------------------------------------------------------------------
// Angle range and polar angle

std::unique_ptr<ArcTester> ArcTester::build(float start, float swept) {
    const float end = start + swept;
    if (swept > 0.0f) {
        if (static_cast<double>(end) > kTwoPi)
            return std::make_unique<ArcTester>(start, static_cast<float>(end - kTwoPi), true);
        return std::make_unique<ArcTester>(start, end, false);
    }
    if (end < 0.0f) return std::make_unique<ArcTester>(static_cast<float>(end + kTwoPi), start, true);
    return std::make_unique<ArcTester>(end, start, false);
}

bool ArcTester::isAngleIn(float x) const {
    const float e = geom::EPS16;
    const bool aboveLo = x > lo || std::fabs(x - lo) < e;
    const bool belowHi = x < hi || std::fabs(x - hi) < e;
    if (!wrap) return aboveLo && belowHi;
    if (aboveLo && x < kTwoPiF) return true;
    if (std::fabs(x - kTwoPiF) < e) return true;
    if (x <= 0.0f && std::fabs(x) >= e) return false;
    return belowHi;
}

float getAngle(float y, float x) {
    if (std::fabs(x) < geom::EPS16) return y > 0.0f ? kHalfPiF : kThreeHalfPiF;
    if (x > 0.0f && y >= 0.0f) return std::atan(y / x);
    const double base = x > 0.0f ? kTwoPi : 3.141592653589793;
    const float a = static_cast<float>(std::atan(y / x) + base);
    // Just below the positive x axis the angle is 0 to within the tolerance
    // (and the sum may even round up to 2*pi).
    return a < kTwoPiF - geom::EPS16 ? a : 0.0f;
}

bool inCylinder(const Vector3f& o, float t, float uz, float lo, float hi) {
    const float z = o.z() + t * uz;
    return lo - geom::EPS16 < z && z < hi + geom::EPS16;
}

// ---------------------------------------------------------------------------
// The tester

std::unique_ptr<RevolutionArcTester> RevolutionArcTester::build(const parametric::J2DArc* arc) {
    return std::make_unique<RevolutionArcTester>(arc, arc->alfaStart, arc->delta, arc->ray, arc->center.x, arc->center.y);
}

RevolutionArcTester::RevolutionArcTester(const parametric::J2DArc* arc, float start, float swept, float ray, float cx,
                                         float cy)
    : RevolutionTester(arc),
      range(ArcTester::build(start, swept)),
      ray(ray),
      cx(cx),
      cy(cy),
      c2(static_cast<double>(cx) * cx),
      R2(static_cast<double>(ray) * ray),
      sphere(centreOnAxis(cx, ray)) {
    // On the outer side of its circle: a rising arc lies on one side of it,
    // the side of its chord's middle.
    const double outward = (static_cast<double>(arc->p0.x) - cx) + (static_cast<double>(arc->p1.x) - cx);
    bulgesOut = outward > 0.0 && cx > std::fabs(ray) * (1.0f + geom::EPS16) &&
                static_cast<double>(cx) * cx > 8.0 * geom::EPS16;
    radius0 = std::sqrt(static_cast<double>(x02));
    radius1 = std::sqrt(static_cast<double>(x12));

    // The heights addSol may accept a root at. Within the band, or where
    // the angle test passes: it takes the polar angle of the float point
    // (X, Y) = (sqrt(q) - cx, z - cy), with q < maxR2 + 0.01, so that |X| <=
    // xMax. Where |X| >= 2^-16, getAngle gives that point's exact angle to
    // within 1e-6 (a float atan of the float quotient, a sum with pi or
    // 2*pi rounded to float), or 0 for one within 2^-16 + 1e-6 below 2*pi;
    // the range accepts angles within 2^-16 of its ends: the exact angle
    // lies within 1e-4 of the range, its sine between sMin and sMax, and Y = rho
    // sin(angle), rho = |(X, Y)| <= |X| + |Y|. A largest sine below 1/2
    // bounds Y by sMax xMax / (1 - sMax) (and by 0 when sMax <= 0), a
    // smallest above -1/2 likewise from below. Where |X| < 2^-16 the angle
    // is pi/2 for Y > 0, else 3*pi/2: the bound goes where the range takes
    // those. z - cy has the sign of its float Y and differs from it by a
    // relative 1e-7 at most.
    const double e = 1e-4;
    double sMin = 2.0, sMax = -2.0;
    if (range->wrap) {
        mergeSines(range->lo - e, kTwoPi + e, sMin, sMax);
        mergeSines(-e, range->hi + e, sMin, sMax);
    } else {
        mergeSines(range->lo - e, range->hi + e, sMin, sMax);
    }
    if (range->isAngleIn(kHalfPiF)) sMax = 1.0;
    if (range->isAngleIn(kThreeHalfPiF)) sMin = -1.0;
    const double xMax = 1.001 * (std::sqrt(static_cast<double>(maxR2) + 0.011) + std::fabs(cx)) + 1e-6;
    const double inf = std::numeric_limits<double>::infinity();
    const double yHigh = sMax >= 0.5 ? inf : sMax <= 0.0 ? 0.0 : sMax * xMax / (1.0 - sMax);
    const double yLow = sMin <= -0.5 ? -inf : sMin >= 0.0 ? 0.0 : sMin * xMax / (1.0 + sMin);
    keepHigh = std::max(static_cast<double>(y1), cy + yHigh * (1.0 + 1e-6));
    keepLow = std::min(static_cast<double>(y0), cy + yLow * (1.0 + 1e-6));
}

void RevolutionArcTester::updateDirection() {
    inv = 1.0 / (uu * uu);
    if (!bulgesOut) return;
    // See keepsInside. The radii about an end of the band within which,
    // and the heights beyond it within which, an accepted root may lie: the
    // angle tolerance about the arc's ends, and the points of the circle
    // whose radius lies within the distance tolerance of its centre's
    // (taken for its top or bottom), or whose squared radius lies within the
    // squared tolerance of the smallest: near its top or bottom, those lie
    // within near^2 / R of its height.
    const double e = geom::EPS16, R = std::fabs(static_cast<double>(ray));
    const double near = e * (1.0 + R) + e / cx;
    const double heights = 2.0 * (near * near / R + e * R + e);
    // The ray's distance from the axis changes by at most `slope` per height.
    const double slope = std::sqrt(mm) / std::fabs(dz);
    insideMargin = 1e-5 * (1.0 + cx + R + std::max(std::fabs(y0), std::fabs(y1))) + 2.0 * near + slope * heights;
}

bool RevolutionArcTester::keepsInside(const Vector3f& o, float qEntry, float qExit) const {
    // Let the ray's line stay within r - m of the axis at the band's ends,
    // r the solid's radius there. Its distance from the axis is convex in
    // the height and the solid's radius concave: their difference stays
    // below -m over the whole band. Every root the arc's test accepts lies
    // on its circle's surface (to within the rounding of a double root, far
    // below m) at a point of the arc, or within `heights` of a band end at a
    // radius within `near` of the solid's one there (the circle's top or
    // bottom, the tolerances about the arc's ends); within `heights` of an
    // end the line's distance moves by slope times that at most. The float
    // squared distances given are those of points of the line to within a
    // few ulps of the start's magnitude and their own: the margin covers
    // all of these many times over, and no root is accepted.
    if (!bulgesOut) return false;
    const double m = insideMargin + 1e-5 * (std::fabs(o.x()) + std::fabs(o.y()) + std::fabs(o.z()));
    const double a = (upward ? radius0 : radius1) - m, b = (upward ? radius1 : radius0) - m;
    return a > 0.0 && b > 0.0 && qEntry <= a * a && qExit <= b * b;
}

bool RevolutionArcTester::endsNearTheSurface(const Vector3f& o, float hEntry, float hExit) const {
    // The crossings' heights are rounded by a few ulps of the start's height
    // and of their own, which moves them along a ray of slope uz by that
    // over |uz|; the float distances at the band's ends by a few ulps of the
    // magnitudes met. The margin covers both many times over.
    const double hz = std::fabs(static_cast<double>(o.z())) + std::fabs(hEntry) + std::fabs(hExit);
    const double margin =
        1e-5 * (1.0 + std::sqrt(static_cast<double>(maxR2)) + hz + std::fabs(o.x()) + std::fabs(o.y())) +
        1e-6 * hz / std::fabs(dz);
    auto near = [&](float h, float p2) {
        const double r = std::sqrt(static_cast<double>(p2)) + margin;
        return static_cast<double>(getAxisDistance2(o, h)) <= r * r;
    };
    const bool up = upward;
    return near(hEntry, up ? x02 : x12) && near(hExit, up ? x12 : x02);
}

bool RevolutionArcTester::centreOnAxis(float cx, float ray) {
    // The centre of an arc built from points on the axis lies there only up
    // to the rounding of its construction.
    return std::fabs(cx) <= geom::EPS16 * std::max(1.0f, std::fabs(ray));
}

void RevolutionArcTester::addSol(const Vector3f& o, CEquationSolution<4, float>& roots, float t, int& count) const {
    const float z = zAt(o, t);
    const float px = o.x() + t * ux, py = o.y() + t * uy;
    const float q = px * px + py * py;
    const float e = geom::EPS16;
    bool accept = false;
    if (y0 < z && z < y1 && (q > minR2 || std::fabs(q - minR2) < e) && (q < maxR2 || std::fabs(q - maxR2) < e)) {
        accept = true;
    } else if (q > minR2 - 0.01f && q < maxR2 + 0.01f) {
        // The polar angle about the arc's own centre, in the profile plane.
        accept = range->isAngleIn(getAngle(z - cy, std::sqrt(q) - cx));
    }
    if (accept) {
        roots.add(t);
        ++count;
    }
}

int RevolutionArcTester::crossings(const Vector3f& o, CEquationSolution<4, float>& roots, bool& clear,
                                   bool everyRoot) const {
    // The ray parameter is recentred at the ray's closest approach to the
    // centre of the circle that the arc's centre describes: every crossing
    // then lies within |cx| + radius of it, and the coefficients do not
    // cancel however far the ray starts from the tool.
    const double wx = o.x(), wy = o.y(), wz = static_cast<double>(o.z()) - cy;
    const double shift = -(wx * dx + wy * dy + wz * dz) / uu;
    const double px = wx + shift * dx, py = wy + shift * dy, pz = wz + shift * dz;

    double t[4];
    int n = 0;
    // Without a real root the quartic (the product of the terms of the
    // circle and of its mirror image, each positive outside its surface)
    // keeps along the whole line the positive sign it has far out: the line
    // passes outside the circle's surface, and within the band, whose
    // heights the circle spans, outside the element.
    clear = false;
    if (sphere) {
        // A sphere of the arc's radius about the centre: a quadratic.
        const double pu = px * dx + py * dy + pz * dz;
        const double D = pu * pu - uu * (px * px + py * py + pz * pz - R2);
        if (D < 0.0) {
            clear = true;
            return 0;
        }
        const double s = std::sqrt(D);
        t[0] = (-pu - s) / uu;
        t[1] = (-pu + s) / uu;
        n = 2;
    } else {
        const double pxy = px * px + py * py;
        const double puxy = px * dx + py * dy;
        const double g = 2.0 * (pz * dz + puxy);
        const double k = pz * pz + pxy + (c2 - R2);
        // Only the roots on stretches of the line that reach the heights
        // addSol accepts are worked out; the others (NaN) are counted.
        using Solver = matrix::EquationSolver<CEquationSolution<4, double>>;
        const double a = 2.0 * g / uu, b = (g * g + 2.0 * uu * k - 4.0 * c2 * mm) * inv,
                     c = (2.0 * g * k - 8.0 * c2 * puxy) * inv, d = (k * k - 4.0 * c2 * pxy) * inv;
        CEquationSolution<4, double> found;
        if (everyRoot)
            Solver::quartic(a, b, c, d, found);
        else
            Solver::quartic(a, b, c, d, HeightWindow(o.z(), shift, dz, keepLow, keepHigh), found);
        if (found.count == 0) {
            clear = true;
            return 0;
        }
        if (found.count == 4 && ray > 0.0f && ray > std::fabs(cx)) {
            // The circle crosses the axis: two of the roots belong to its mirror.
            t[0] = cx < 0.0f ? found[1] : found[0];
            t[1] = cx < 0.0f ? found[2] : found[3];
            n = 2;
        } else {
            n = static_cast<int>(found.count);
            for (int i = 0; i < n; ++i) t[i] = found[i];
        }
    }
    int count = 0;
    for (int i = 0; i < n; ++i)
        if (!std::isnan(t[i])) addSol(o, roots, static_cast<float>(shift + t[i]), count);
    return count;
}

bool RevolutionArcTester::cylinderTest(const Vector3f& o) const {
    if (m == 0.0f) return false;
    // In double precision about the ray's closest approach to the axis, so
    // that a ray starting far away does not cancel its own terms.
    const double shift = -(o.x() * dx + o.y() * dy) / mm;
    const double px = o.x() + shift * dx, py = o.y() + shift * dy;
    const double D = -(px * px + py * py - static_cast<double>(maxR2)) * mm;
    if (D < 0.0) return false;
    const float t1 = static_cast<float>(shift - std::sqrt(D) / mm), t2 = static_cast<float>(shift + std::sqrt(D) / mm);
    return inCylinder(o, t1, uz, y0, y1) && inCylinder(o, t2, uz, y0, y1);
}

bool RevolutionArcTester::sphereAbout(double& centreHeight, double& radius) const {
    // crossings() then solves the sphere of radius |ray| about (0, 0, cy).
    centreHeight = cy;
    radius = std::fabs(static_cast<double>(ray));
    return sphere;
}

void RevolutionArcTester::crossingHeights(float& low, float& high) const {
    low = std::min(y0, cy - std::fabs(ray));
    high = std::max(y1, cy + std::fabs(ray));
}

bool RevolutionArcTester::preCheck(std::vector<DexelNode>& nodes, const Vector3f& o, float qEntry, float qExit,
                                   float pExit, float hEntry, float hExit, ray_state& state) const {
    if (qEntry < minR2 && qExit < minR2) {
        if (state == ray_state::outside) openAtEntry(nodes, o, hEntry);
        state = ray_state::inside;
        return false;
    }
    if (qEntry > maxR2 && qExit > maxR2) {
        if (cylinderTest(o)) {
            esternoEsterno(nodes, o, pExit, hEntry, hExit, state);
        } else {
            if (state == ray_state::inside) closeAtEntry(nodes, o, hEntry);
            state = ray_state::outside;
        }
        return false;
    }
    return true;
}

void RevolutionArcTester::insideWithoutCrossing(std::vector<DexelNode>& nodes, const Vector3f& o, float hEntry,
                                                float hExit, ray_state& state) const {
    BandCase b(*this, nodes, o, hEntry, hExit, state, sign());
    if (b.mid(hEntry, hExit)) {
        if (b.w) openAtEntry(nodes, o, hEntry);
        state = ray_state::inside;
    } else {
        b.emitNone(false, false);
    }
}

// ---------------------------------------------------------------------------
// Case tables. n is the number of accepted roots r[0] < r[1] < ...

void RevolutionArcTester::internoInterno(std::vector<DexelNode>& nodes, const Vector3f& o, float, float hEntry,
                                         float hExit, ray_state& state) const {
    // Inside by a margin at both ends: no crossing to solve for.
    if (bulgesOut && keepsInside(o, getAxisDistance2(o, hEntry), getAxisDistance2(o, hExit)))
        return insideWithoutCrossing(nodes, o, hEntry, hExit, state);
    CEquationSolution<4, float> r;
    const int n = profileTest(o, r);
    BandCase b(*this, nodes, o, hEntry, hExit, state, sign());
    const float E = hEntry, X = hExit;
    if (n == 4) {
        if (b.w) openAtEntry(nodes, o, E);
        for (int i = 0; i < 4; ++i) addDexelNode(nodes, o, r[i]);
        state = ray_state::inside;
    } else if (n == 3) {
        const float z0 = zAt(o, r[0]), z2 = zAt(o, r[2]);
        if (b.mid(z0, zAt(o, r[1]))) {
            if (BandCase::near(z0, E))
                b.emit<2>(r.roots + 1, true, true);
            else
                b.emit<3>(r.roots, false, true);
        } else if (BandCase::near(z2, X)) {
            b.emit<2>(r.roots, true, true);
        } else {
            b.emit<3>(r.roots, true, false);
        }
    } else if (n == 2) {
        const float z0 = zAt(o, r[0]), z1 = zAt(o, r[1]);
        const bool u = BandCase::near(z0, E), v = BandCase::near(z1, X);
        if (b.mid(z0, z1)) {
            if (u && v)
                b.emitNone(true, true);
            else if (u)
                b.emit<1>(r.roots + 1, true, false);
            else if (v)
                b.emit<1>(r.roots, false, true);
            else
                b.emit<2>(r.roots, false, false);
        } else if (u && v) {
            b.emitNone(false, false);
        } else if (u) {
            b.emit<1>(r.roots + 1, false, true);
        } else if (v) {
            b.emit<1>(r.roots, true, false);
        } else {
            if (b.w) openAtEntry(nodes, o, E);
            addDexelNode(nodes, o, r[0]);
            addDexelNode(nodes, o, r[1]);
            state = ray_state::inside;
        }
    } else if (n == 1) {
        const float z0 = zAt(o, r[0]);
        const bool i1 = b.mid(E, z0), i2 = b.mid(z0, X);
        if (BandCase::near(z0, E)) {
            b.emitNone(i2, i2);
        } else if (BandCase::near(z0, X)) {
            if (i1)
                b.emitNone(true, true);
            else
                b.emitNone(false, false);
        } else if (i1 && i2) {
            b.nothing();
        } else if (i1) {
            b.emit<1>(r.roots, true, false);
        } else if (i2) {
            b.emit<1>(r.roots, false, true);
        } else {
            b.nothing();
        }
    } else {
        insideWithoutCrossing(nodes, o, E, X, state);
    }
}

void RevolutionArcTester::internoEsterno(std::vector<DexelNode>& nodes, const Vector3f& o, float, float hEntry,
                                         float hExit, ray_state& state) const {
    CEquationSolution<4, float> r;
    const int n = profileTest(o, r);
    BandCase b(*this, nodes, o, hEntry, hExit, state, sign());
    const float E = hEntry, X = hExit;
    if (n == 4) {
        b.emit<3>(r.roots, true, false);
    } else if (n == 3) {
        if (!b.mid(zAt(o, r[0]), zAt(o, r[1]))) {
            if (b.w) openAtEntry(nodes, o, E);
            for (int i = 0; i < 3; ++i) addDexelNode(nodes, o, r[i]);
            state = ray_state::outside;
        } else {
            b.emit<2>(r.roots, false, false);
        }
    } else if (n == 2) {
        const float z0 = zAt(o, r[0]), z1 = zAt(o, r[1]);
        if (b.mid(z0, z1)) {
            if (BandCase::near(z0, E))
                b.emit<1>(r.roots + 1, true, false);
            else
                b.emit<2>(r.roots, false, false);
        } else if (BandCase::near(z1, X) || !b.mid(z1, X)) {  // a grazing pair unless inside after it
            b.emit<1>(r.roots, true, false);
        } else {
            b.emit<2>(r.roots, true, true);
        }
    } else if (n == 1) {
        const float z0 = zAt(o, r[0]);
        const bool i1 = b.mid(E, z0), i2 = b.mid(z0, X);
        if (i1 && i2 && BandCase::near(z0, E) && !BandCase::near(z0, X) && endsNearTheSurface(o, E, X)) {
            // Inside after a root at the entry (a ray through a ball's pole
            // and its band's other end circle, where its pair was lost):
            // the whole band.
            b.emitNone(true, true);
        } else if (i1 || !i2) {
            if (b.w) openAtEntry(nodes, o, E);
            addDexelNode(nodes, o, r[0]);
            state = ray_state::outside;
        } else if (BandCase::near(z0, E)) {
            b.emitNone(true, true);
        } else if (BandCase::near(z0, X)) {
            b.emitNone(false, false);
        } else {
            b.emit<1>(r.roots, false, true);
        }
    } else {
        const bool f = b.mid(E, X);
        b.emitNone(f, f);
    }
}

void RevolutionArcTester::esternoInterno(std::vector<DexelNode>& nodes, const Vector3f& o, float, float hEntry,
                                         float hExit, ray_state& state) const {
    CEquationSolution<4, float> r;
    const int n = profileTest(o, r);
    BandCase b(*this, nodes, o, hEntry, hExit, state, sign());
    const float E = hEntry, X = hExit;
    // Two roots p[0] < p[1].
    auto pair = [&](const float* p) {
        const float z0 = zAt(o, p[0]), z1 = zAt(o, p[1]);
        if (b.mid(z0, z1)) {
            if (BandCase::near(z1, X))
                b.emit<1>(p, false, true);
            else
                b.emit<2>(p, false, false);
        } else if (BandCase::near(z0, E) || !b.mid(E, z0)) {  // a grazing pair unless inside before it
            b.emit<1>(p + 1, false, true);
        } else {
            b.emit<2>(p, true, true);
        }
    };
    if (n == 4) {
        b.emit<3>(r.roots + 1, false, true);
    } else if (n == 3) {
        const float z0 = zAt(o, r[0]);
        if (b.mid(z0, zAt(o, r[1]))) {
            if (!b.w) closeAtEntry(nodes, o, E);
            for (int i = 0; i < 3; ++i) addDexelNode(nodes, o, r[i]);
            state = ray_state::inside;
        } else if (BandCase::near(z0, E)) {
            // Outside from the first root to the second: the first only
            // touches the surface at the band's entry (an arc curving
            // inwards, met near its end circle), and the others settle the
            // band as a pair would.
            pair(r.roots + 1);
        } else {
            b.emit<2>(r.roots, false, false);
        }
    } else if (n == 2) {
        pair(r.roots);
    } else if (n == 1) {
        const float z0 = zAt(o, r[0]);
        const bool i1 = b.mid(E, z0), i2 = b.mid(z0, X);
        if (i1 && i2 && BandCase::near(z0, X) && !BandCase::near(z0, E) && endsNearTheSurface(o, E, X)) {
            // Inside before a root at the exit (a ray through a ball's pole
            // and its band's other end circle, where its pair was lost):
            // the whole band.
            b.emitNone(true, true);
        } else if (!i1 || i2) {
            if (!b.w) closeAtEntry(nodes, o, E);
            addDexelNode(nodes, o, r[0]);
            state = ray_state::inside;
        } else if (BandCase::near(z0, E)) {
            b.emitNone(false, false);
        } else if (BandCase::near(z0, X)) {
            b.emitNone(true, true);
        } else {
            b.emit<1>(r.roots, true, false);
        }
    } else {
        const bool f = b.mid(E, X);
        b.emitNone(f, f);
    }
}

void RevolutionArcTester::esternoEsterno(std::vector<DexelNode>& nodes, const Vector3f& o, float, float hEntry,
                                         float hExit, ray_state& state) const {
    CEquationSolution<4, float> r;
    bool clear = false;
    const int n = profileTest(o, r, clear);
    BandCase b(*this, nodes, o, hEntry, hExit, state, sign());
    const float E = hEntry, X = hExit;
    if (n == 4) {
        b.emit<2>(r.roots + 1, false, false);
    } else if (n == 3) {
        if (b.mid(zAt(o, r[0]), zAt(o, r[1])))
            b.emit<2>(r.roots, false, false);
        else
            b.emit<2>(r.roots + 1, false, false);
    } else if (n == 2) {
        const float z0 = zAt(o, r[0]), z1 = zAt(o, r[1]);
        const bool u = BandCase::near(z0, E), v = BandCase::near(z1, X);
        if (b.mid(z0, z1)) {
            if (!b.w) closeAtEntry(nodes, o, E);
            addDexelNode(nodes, o, r[0]);
            addDexelNode(nodes, o, r[1]);
            state = ray_state::outside;
        } else if (u && v) {
            b.emitNone(false, false);
        } else if (u && b.mid(z1, X)) {  // the root near an end is taken for a lost one
            b.emit<1>(r.roots + 1, false, true);
        } else if (v && b.mid(E, z0)) {
            b.emit<1>(r.roots, true, false);
        } else if (u || v) {  // a pair grazing the surface: outside on every side
            b.emitNone(false, false);
        } else {
            b.nothing();
        }
    } else if (n == 1) {
        const float z0 = zAt(o, r[0]);
        const bool nearE = BandCase::near(z0, E), nearX = BandCase::near(z0, X);
        if (nearE && nearX) {
            b.nothing();
        } else if (nearE) {
            const bool d = b.mid(z0, X);
            b.emitNone(d, d);
        } else if (nearX) {
            const bool d = b.mid(E, z0);
            b.emitNone(d, d);
        } else {
            const bool d = b.mid(z0, X);
            if (d || b.mid(E, z0))
                b.emit<1>(r.roots, !d, d);
            else  // a grazing root, as for a line
                b.emitNone(false, false);
        }
    } else if (!clear && b.mid(E, X) && endsNearTheSurface(o, E, X)) {
        // As for a line: roots lost to the rounding at the band's ends, not
        // a ray that only grazes the surface. A root of the torus elsewhere
        // (on its part beyond the arc, or of its mirror circle) says nothing
        // of the band's ends: a ray touching an arc that curves inwards at
        // the band's middle, where the midpoint test may round inside,
        // leaves the band far outside the tool at both ends.
        b.emitNone(true, true);
    } else {
        if (!b.w) closeAtEntry(nodes, o, E);
        state = ray_state::outside;
    }
}

}  // namespace modifier
