#include "simulation/tools/RevolutionTester.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "geometry/J2DArc.h"
#include "geometry/Numeric.h"

namespace modifier {

using Eigen::Vector3f;
using parametric::J2DArc;
using parametric::J2DLine;

RevolutionTester::RevolutionTester(const parametric::JA2DProfile* element)
    : element_(element),
      y0(element->p0.y),
      y1(element->p1.y),
      x02(element->p0.x * element->p0.x),
      x12(element->p1.x * element->p1.x),
      minR2(element->getXMin() * element->getXMin()),
      maxR2(element->getXMax() * element->getXMax()) {
    if (typeid(*element) == typeid(J2DLine)) {
        normalKind_ = NormalKind::line;
        const auto* line = static_cast<const J2DLine*>(element);
        if (line->direction.x() == 0.0f) {
            lineA_ = 1.0f;
        } else {
            lineA_ = line->direction.y();
            lineB_ = line->direction.x();
        }
    } else {
        normalKind_ = typeid(*element) == typeid(J2DArc) ? NormalKind::arc : NormalKind::none;
    }
}

void RevolutionTester::setDirection(const Vector3f& u) {
    ux = u.x();
    uy = u.y();
    uz = u.z();
    invUz = 1.0f / uz;
    upward = uz > 0.0f;
    m = ux * ux + uy * uy;
    dx = ux;
    dy = uy;
    dz = uz;
    uu = dx * dx + dy * dy + dz * dz;
    mm = dx * dx + dy * dy;
    updateDirection();
}

bool RevolutionTester::isInSegment(float h1, float h2, const Vector3f& o) const {
    const float hm = (h1 + h2) / 2.0f;
    const float q = getAxisDistance2(o, hm);
    if (q < minR2) return true;
    if (q > maxR2) return false;
    const float r = element_->getProfileRay(hm);
    return q <= r * r;
}

void RevolutionTester::addDexelNode(std::vector<DexelNode>& nodes, const Vector3f& o, float t) const {
    const float px = o.x() + t * ux, py = o.y() + t * uy;
    const double rho = std::sqrt(static_cast<double>(px) * px + static_cast<double>(py) * py);
    float a = 0.0f, b = -0.0f;
    if (normalKind_ == NormalKind::line) {
        a = lineA_;
        b = lineB_;
    } else if (normalKind_ == NormalKind::arc) {
        const auto* arc = static_cast<const J2DArc*>(element_);
        const float R = arc->radius;
        const float dz = zAt(o, t) - arc->center.y;
        const float sigma = dz * arc->ray > 0.0f ? 1.0f : -1.0f;
        a = std::sqrt(std::max(0.0f, R * R - dz * dz)) / R;
        b = -(std::fabs(dz) / R) * sigma;
    }
    DexelNode n;
    n.height = t;
    if (rho > 0.0)
        n.normal = Vector3f(static_cast<float>(-px * a / rho), static_cast<float>(-py * a / rho), b);
    else  // on the axis the radial direction is undefined: keep the axial part
        n.normal = Vector3f(0.0f, 0.0f, b);
    nodes.push_back(n);
}

void RevolutionTester::openAtEntry(std::vector<DexelNode>& nodes, const Vector3f& o, float hEntry) const {
    addSolutionError<0>(nodes, o, nullptr, hEntry, hEntry, sign(), true, true, false);
}

void RevolutionTester::closeAtEntry(std::vector<DexelNode>& nodes, const Vector3f& o, float hEntry) const {
    addSolutionError<0>(nodes, o, nullptr, hEntry, hEntry, sign(), false, false, false);
}

// ---------------------------------------------------------------------------

std::unique_ptr<RevolutionLinearTester> RevolutionLinearTester::build(const J2DLine* line) {
    const float k = (line->p1.x - line->p0.x) / (line->p1.y - line->p0.y);
    const float r0 = line->p0.x - line->p0.y * k;
    return std::make_unique<RevolutionLinearTester>(line, k, r0, k * k, k * r0, r0 * r0);
}

RevolutionLinearTester::RevolutionLinearTester(const J2DLine* line, float k, float r0, float k2, float kr0, float r02)
    : RevolutionTester(line), k(k), r0(r0), k2(k2), kr0(kr0), r02(r02),
      zMid(0.5 * (static_cast<double>(y0) + y1)) {}

void RevolutionLinearTester::updateDirection() {
    A = m - k2 * uz * uz;
    kr0uz = kr0 * uz;
    const double kk = k;
    AA = mm - kk * kk * dz * dz;
}

int RevolutionLinearTester::profileTest(const Vector3f& o, CEquationSolution<2, float>& roots, bool& clear) const {
    // Solved in double precision with the ray parameter recentred at the
    // ray's closest approach to the band's middle on the axis, so that a ray
    // starting far from the tool loses no precision.
    const double shift = -(o.x() * dx + o.y() * dy + (o.z() - zMid) * dz) / uu;
    const double ox = o.x() + shift * dx, oy = o.y() + shift * dy, oz = o.z() + shift * dz;
    int count = 0;
    auto offerPair = [&](double t1, double t2) {
        addSol(o, roots, static_cast<float>(shift + std::min(t1, t2)), count);
        addSol(o, roots, static_cast<float>(shift + std::max(t1, t2)), count);
    };
    clear = false;
    if (RevolutionLinearTester::isCylinder()) {  // a cylinder of radius r0
        if (m == 0.0f) {  // along the axis: at one distance from it throughout
            clear = true;
            return 0;
        }
        const double c = ox * dx + oy * dy;
        const double D = c * c - (ox * ox + oy * oy - static_cast<double>(r0) * r0) * mm;
        if (D >= 0.0)
            offerPair((-c - std::sqrt(D)) / mm, (std::sqrt(D) - c) / mm);
        else
            clear = true;
        return count;
    }
    // (ox + t ux)^2 + (oy + t uy)^2 = (r0 + k z)^2: A t^2 + 2 c t + C = 0.
    const double kk = k, rr = r0;
    const double C = ox * ox + oy * oy - kk * kk * oz * oz - rr * rr - 2.0 * kk * rr * oz;
    const double c = ox * dx + oy * dy - kk * kk * oz * dz - kk * rr * dz;
    if (std::fabs(A) < geom::EPS16) {  // the ray runs along a generating line
        if (std::fabs(c) >= geom::EPS16) {
            const float t = static_cast<float>(shift - C / (2.0 * c));
            const float z = zAt(o, t);
            if (y0 <= z && z <= y1) addSol(o, roots, t, count);
        } else {
            clear = true;
        }
        return count;
    }
    const double D = c * c - C * AA;
    if (D >= 0.0)
        offerPair((-c - std::sqrt(D)) / AA, (std::sqrt(D) - c) / AA);
    else  // no crossing: outside the cone everywhere, or (AA < 0) inside it
        clear = AA > 0.0;
    return count;
}

double RevolutionLinearTester::passRadius() const {
    const double reach = RevolutionTester::passRadius();
    return RevolutionLinearTester::isCylinder() ? std::max(reach, std::fabs(static_cast<double>(r0))) : reach;
}

double RevolutionLinearTester::passSlope() const { return RevolutionLinearTester::isCylinder() ? 0.0 : std::fabs(k); }

bool RevolutionLinearTester::preCheck(std::vector<DexelNode>&, const Vector3f&, float, float, float, float, float,
                                      ray_state&) const {
    return true;
}

void RevolutionLinearTester::internoInterno(std::vector<DexelNode>& nodes, const Vector3f& o, float, float hEntry,
                                            float hExit, ray_state& state) const {
    CEquationSolution<2, float> r;
    const int n = profileTest(o, r);
    BandCase b(*this, nodes, o, hEntry, hExit, state, sign());
    if (n >= 1) {
        b.emitNone(true, true);
    } else {
        if (b.w) openAtEntry(nodes, o, hEntry);
        state = ray_state::inside;
    }
}

void RevolutionLinearTester::internoEsterno(std::vector<DexelNode>& nodes, const Vector3f& o, float, float hEntry,
                                            float hExit, ray_state& state) const {
    CEquationSolution<2, float> r;
    const int n = profileTest(o, r);
    BandCase b(*this, nodes, o, hEntry, hExit, state, sign());
    if (n == 2) {
        b.emit<1>(r.roots + 1, true, false);
    } else if (n == 1) {
        if (b.mid(zAt(o, r[0]), hExit)) {
            b.emitNone(true, true);
        } else {
            if (b.w) openAtEntry(nodes, o, hEntry);
            addDexelNode(nodes, o, r[0]);
            state = ray_state::outside;
        }
    } else {
        const bool f = b.mid(hEntry, hExit);
        b.emitNone(f, f);
    }
}

void RevolutionLinearTester::esternoInterno(std::vector<DexelNode>& nodes, const Vector3f& o, float, float hEntry,
                                            float hExit, ray_state& state) const {
    CEquationSolution<2, float> r;
    const int n = profileTest(o, r);
    BandCase b(*this, nodes, o, hEntry, hExit, state, sign());
    if (n == 2) {
        // Both crossings at the band's ends (a ray through both end circles)
        // with the ray inside between them: the second was met just beyond
        // the exit, where the ray is inside.
        if (BandCase::near(zAt(o, r[1]), hExit) && b.mid(zAt(o, r[0]), zAt(o, r[1])))
            b.emit<1>(r.roots, false, true);
        else
            b.emit<1>(r.roots + 1, false, true);
    } else if (n == 1) {
        if (b.mid(hEntry, zAt(o, r[0]))) {
            b.emitNone(true, true);
        } else {
            if (!b.w) closeAtEntry(nodes, o, hEntry);
            addDexelNode(nodes, o, r[0]);
            state = ray_state::inside;
        }
    } else {
        const bool f = b.mid(hEntry, hExit);
        b.emitNone(f, f);
    }
}

void RevolutionLinearTester::esternoEsterno(std::vector<DexelNode>& nodes, const Vector3f& o, float, float hEntry,
                                            float hExit, ray_state& state) const {
    CEquationSolution<2, float> r;
    bool clear = false;
    const int n = profileTest(o, r, clear);
    BandCase b(*this, nodes, o, hEntry, hExit, state, sign());
    if (n == 2) {
        if (!b.w) closeAtEntry(nodes, o, hEntry);
        addDexelNode(nodes, o, r[0]);
        addDexelNode(nodes, o, r[1]);
        state = ray_state::outside;
    } else if (n == 1) {
        const float z0 = zAt(o, r[0]);
        if (!BandCase::near(z0, hEntry) && !BandCase::near(z0, hExit)) {
            // The root pairs with one lost at an end of the band; the side
            // taken is checked at its middle, or else the root only grazes
            // the surface and the ray is outside on both sides of it.
            const bool d = b.mid(z0, hExit);
            if (d || b.mid(hEntry, z0))
                b.emit<1>(r.roots, !d, d);
            else
                b.emitNone(false, false);
        } else if (BandCase::near(z0, hEntry) != BandCase::near(z0, hExit)) {
            // A root at one end of the band: its pair was lost at the other
            // end when the stretch between them tests inside (a ray through
            // both end circles); otherwise it only touches the surface there.
            const bool d = BandCase::near(z0, hEntry) ? b.mid(z0, hExit) : b.mid(hEntry, z0);
            b.emitNone(d, d);
        } else {
            b.emitNone(false, false);
        }
    } else if (!clear && b.mid(hEntry, hExit)) {
        // Crossings just beyond the band's ends, lost to the rounding of the
        // height test: the ray is inside over about the whole band. A ray
        // that only grazes the surface has none, and the midpoint test,
        // rounded the other way, must not take the band: for a ray nearly
        // across the axis its ends lie far outside the tool.
        b.emitNone(true, true);
    } else {
        if (!b.w) closeAtEntry(nodes, o, hEntry);
        state = ray_state::outside;
    }
}

}  // namespace modifier
