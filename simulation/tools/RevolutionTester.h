#pragma once
// Profile testers of the skew cutter of a tool of revolution. A ray that is
// neither parallel nor perpendicular to the tool axis passes the height
// bands of the rising profile elements one after the other; each element's
// tester finds where the ray crosses the element's surface of revolution in
// its band and, from those crossings and the inside/outside state at the
// band's two ends, appends the band's nodes to the ray's node list.
//
// Ray conventions: u is the ray direction and o the ray start, both in tool
// coordinates; t is the distance along the ray; the ray's height at t is
// oz + t * uz, never flat (|uz| >= 2^-16 here). A node's normal points from
// the material left on that side into the tool.

#include <cmath>
#include <memory>
#include <vector>

#include <Eigen/Core>

#include "geometry/J2DLine.h"
#include "geometry/JA2DProfile.h"
#include "geometry/Numeric.h"
#include "simulation/DexelData.h"
#include "simulation/EquationSolver.h"

namespace modifier {

// Whether the ray is inside the solid at the point the walk has reached.
enum class ray_state { outside, inside };

class RevolutionTester {
public:
    explicit RevolutionTester(const parametric::JA2DProfile* element);
    virtual ~RevolutionTester() = default;
    RevolutionTester(const RevolutionTester&) = delete;
    RevolutionTester& operator=(const RevolutionTester&) = delete;

    // Stores the ray direction of the family about to be cut.
    void setDirection(const Eigen::Vector3f& u);

    // The ray's passage through this element's band.
    void cut(std::vector<DexelNode>& nodes, const Eigen::Vector3f& o, ray_state& state) const {
        cut(nodes, o, getAxisDistance2(o, y0), getAxisDistance2(o, y1), state);
    }
    // The same, given the ray's squared distances from the axis at the
    // band's start and end heights (as getAxisDistance2 gives them).
    void cut(std::vector<DexelNode>& nodes, const Eigen::Vector3f& o, float qStart, float qEnd,
             ray_state& state) const {
        if (upward)
            test(nodes, o, qStart, qEnd, x02, x12, y0, y1, state);
        else
            test(nodes, o, qEnd, qStart, x12, x02, y1, y0, state);
    }
    // The band's start and end heights.
    float startHeight() const { return y0; }
    float endHeight() const { return y1; }
    // The ray's distance at height h, as the band's plane nodes take it.
    float distanceAt(const Eigen::Vector3f& o, float h) const { return tAt(o, h); }

    // The case dispatch: a shortcut first, then the case of the band's end states.
    void test(std::vector<DexelNode>& nodes, const Eigen::Vector3f& o, float qEntry, float qExit, float pEntry,
              float pExit, float hEntry, float hExit, ray_state& state) const {
        if (!preCheck(nodes, o, qEntry, qExit, pExit, hEntry, hExit, state)) return;
        const bool inAtEntry = pEntry >= qEntry;
        const bool outAtExit = qExit > pExit;
        if (inAtEntry)
            outAtExit ? internoEsterno(nodes, o, pExit, hEntry, hExit, state)
                      : internoInterno(nodes, o, pExit, hEntry, hExit, state);
        else
            outAtExit ? esternoEsterno(nodes, o, pExit, hEntry, hExit, state)
                      : esternoInterno(nodes, o, pExit, hEntry, hExit, state);
    }

    // The ray's squared distance from the axis at height h.
    float getAxisDistance2(const Eigen::Vector3f& o, float h) const {
        const float t = tAt(o, h);
        const float x = o.x() + t * ux, y = o.y() + t * uy;
        return x * x + y * y;
    }
    // Whether the ray is inside the element's solid halfway between heights h1 and h2.
    bool isInSegment(float h1, float h2, const Eigen::Vector3f& o) const;
    // Appends the node at distance t on the element's surface.
    void addDexelNode(std::vector<DexelNode>& nodes, const Eigen::Vector3f& o, float t) const;

    // The heights between which the element's surface crossings lie (before
    // the rounding of the ray arithmetic): its band, and for an element whose
    // equation admits roots beyond its band, the surface those roots lie on.
    virtual void crossingHeights(float& low, float& high) const {
        low = y0;
        high = y1;
    }
    // The largest radius of the element.
    float reach() const { return std::sqrt(maxR2); }
    // The smallest radius of the element, squared.
    float innerRadius2() const { return minR2; }
    // A ray whose line keeps farther from the axis than passRadius(), by a
    // margin far above the rounding of the ray arithmetic grown by
    // passSlope() times that margin, leaves this band outside and adds no
    // node (see RevolutionSkewCutter::passesBy).
    virtual double passRadius() const { return std::sqrt(static_cast<double>(maxR2)); }
    virtual double passSlope() const { return 0.0; }
    // Whether the element is solved as a cylinder about the axis, of a
    // radius within passRadius().
    virtual bool isCylinder() const { return false; }
    // The heights beyond which the tester accepts no root, whatever the ray
    // (as the float height of the root's point): its band, or wider.
    virtual void rootHeights(double& low, double& high) const {
        low = y0;
        high = y1;
    }
    // Whether the element's surface is a sphere about a point of the axis,
    // solved as one: its centre's height and its radius. A line that keeps
    // off that sphere gives the band no root.
    virtual bool sphereAbout(double& /*centreHeight*/, double& /*radius*/) const { return false; }

    // The emission rule: the plane node that makes the ray's state at the
    // band's entry agree with inAtEntry, a surface node per root in the
    // order given, and a closing plane node at the exit when closeAtExit.
    // s is +1 for an upward ray and -1 for a downward one.
    template <int N>
    void addSolutionError(std::vector<DexelNode>& nodes, const Eigen::Vector3f& o, const float* roots, float hEntry,
                          float hExit, float s, bool wasOutside, bool inAtEntry, bool closeAtExit) const;

protected:
    // Recomputes the values that depend on the ray direction.
    virtual void updateDirection() = 0;
    // A shortcut before the case analysis; false when it settled the band.
    virtual bool preCheck(std::vector<DexelNode>& nodes, const Eigen::Vector3f& o, float qEntry, float qExit,
                          float pExit, float hEntry, float hExit, ray_state& state) const = 0;
    // The cases by the band's end states (inside/outside at entry and exit).
    virtual void internoInterno(std::vector<DexelNode>& nodes, const Eigen::Vector3f& o, float pExit, float hEntry,
                                float hExit, ray_state& state) const = 0;
    virtual void internoEsterno(std::vector<DexelNode>& nodes, const Eigen::Vector3f& o, float pExit, float hEntry,
                                float hExit, ray_state& state) const = 0;
    virtual void esternoEsterno(std::vector<DexelNode>& nodes, const Eigen::Vector3f& o, float pExit, float hEntry,
                                float hExit, ray_state& state) const = 0;
    virtual void esternoInterno(std::vector<DexelNode>& nodes, const Eigen::Vector3f& o, float pExit, float hEntry,
                                float hExit, ray_state& state) const = 0;

    // The ray's distance at height h and height at distance t.
    float tAt(const Eigen::Vector3f& o, float h) const { return (h - o.z()) * invUz; }
    float zAt(const Eigen::Vector3f& o, float t) const { return o.z() + t * uz; }
    float sign() const { return upward ? 1.0f : -1.0f; }
    // The plane nodes of a flat step met at the band's entry.
    void openAtEntry(std::vector<DexelNode>& nodes, const Eigen::Vector3f& o, float hEntry) const;
    void closeAtEntry(std::vector<DexelNode>& nodes, const Eigen::Vector3f& o, float hEntry) const;

    const parametric::JA2DProfile* element_;  // not owned
    // The element's kind for the node normals, and a line's radial and
    // axial normal parts.
    enum class NormalKind { line, arc, none };
    NormalKind normalKind_;
    float lineA_ = 0.0f, lineB_ = -0.0f;
    float y0, y1;                              // start and end heights, y1 > y0
    float x02, x12;                            // squared radii of the start and end points
    float minR2, maxR2;                        // squared smallest and largest radius
    float ux = 0.0f, uy = 0.0f, uz = 1.0f, invUz = 1.0f;
    bool upward = true;
    float m = 0.0f;  // ux^2 + uy^2
    // The direction in double precision, as the crossing solvers work: its
    // components, squared length and squared part across the axis.
    double dx = 0.0, dy = 0.0, dz = 1.0, uu = 1.0, mm = 0.0;
};

// One band's case analysis: the emission rule with the state update of the
// case tables (EMIT(roots; in/out; close/no close) leaves the ray outside).
class BandCase {
public:
    BandCase(const RevolutionTester& tester, std::vector<DexelNode>& nodes, const Eigen::Vector3f& o, float hEntry,
             float hExit, ray_state& state, float s)
        : tester_(tester), nodes_(nodes), o_(o), E(hEntry), X(hExit), state_(state), s_(s),
          w(state == ray_state::outside) {}

    template <int N>
    void emit(const float* roots, bool in, bool close) {
        tester_.addSolutionError<N>(nodes_, o_, roots, E, X, s_, w, in, close);
        state_ = ray_state::outside;
    }
    void emitNone(bool in, bool close) { emit<0>(nullptr, in, close); }
    // "nothing": no node, the ray outside.
    void nothing() { state_ = ray_state::outside; }
    bool mid(float h1, float h2) const { return tester_.isInSegment(h1, h2, o_); }
    static bool near(float z, float h) { return std::abs(z - h) < 0.001f; }

    const RevolutionTester& tester_;
    std::vector<DexelNode>& nodes_;
    const Eigen::Vector3f& o_;
    const float E, X;
    ray_state& state_;
    const float s_;
    const bool w;  // the ray was outside before the band
};

// The tester of a line element, whose surface is the cone (or cylinder)
// r(z) = r0 + k z.
class RevolutionLinearTester : public RevolutionTester {
public:
    static std::unique_ptr<RevolutionLinearTester> build(const parametric::J2DLine* line);
    RevolutionLinearTester(const parametric::J2DLine* line, float k, float r0, float k2, float kr0, float r02);

    // The accepted crossings of the ray with the cone, strictly within the
    // band, ascending; returns their number.
    int profileTest(const Eigen::Vector3f& o, CEquationSolution<2, float>& roots) const {
        bool clear = false;
        return profileTest(o, roots, clear);
    }
    // The same; clear tells that the ray's line does not cross the cone at
    // all and is not inside it all along: the ray then stays on the side of
    // the surface its band's ends are on, however the midpoint test rounds.
    int profileTest(const Eigen::Vector3f& o, CEquationSolution<2, float>& roots, bool& clear) const;
    void addSol(const Eigen::Vector3f& o, CEquationSolution<2, float>& roots, float t, int& count) const {
        const float z = zAt(o, t);
        if (y0 < z && z < y1) {
            roots.add(t);
            ++count;
        }
    }
    // A nearly upright line is solved as the cylinder of radius r0, which
    // may lie a little beyond the element's own radii; a cone's crossings
    // beyond the band lie beyond it by the radial distance over the slope.
    double passRadius() const override;
    double passSlope() const override;
    // An element whose slope k lies within 2^-16 of 0, solved as the
    // cylinder of radius r0.
    bool isCylinder() const override { return std::fabs(k) < geom::EPS16; }

protected:
    void updateDirection() override;
    bool preCheck(std::vector<DexelNode>& nodes, const Eigen::Vector3f& o, float qEntry, float qExit, float pExit,
                  float hEntry, float hExit, ray_state& state) const override;
    void internoInterno(std::vector<DexelNode>& nodes, const Eigen::Vector3f& o, float pExit, float hEntry,
                        float hExit, ray_state& state) const override;
    void internoEsterno(std::vector<DexelNode>& nodes, const Eigen::Vector3f& o, float pExit, float hEntry,
                        float hExit, ray_state& state) const override;
    void esternoEsterno(std::vector<DexelNode>& nodes, const Eigen::Vector3f& o, float pExit, float hEntry,
                        float hExit, ray_state& state) const override;
    void esternoInterno(std::vector<DexelNode>& nodes, const Eigen::Vector3f& o, float pExit, float hEntry,
                        float hExit, ray_state& state) const override;

private:
    float k, r0, k2, kr0, r02;
    float A = 0.0f, kr0uz = 0.0f;  // set by updateDirection
    double AA = 0.0;                // the quadratic's leading coefficient in double, set by updateDirection
    double zMid;  // the band's middle height
};

template <int N>
void RevolutionTester::addSolutionError(std::vector<DexelNode>& nodes, const Eigen::Vector3f& o, const float* roots,
                                        float hEntry, float hExit, float s, bool wasOutside, bool inAtEntry,
                                        bool closeAtExit) const {
    auto plane = [&](float h, float nz) {
        DexelNode n;
        n.height = tAt(o, h);
        n.normal = Eigen::Vector3f(0.0f, 0.0f, nz);
        nodes.push_back(n);
    };
    if (inAtEntry && wasOutside) plane(hEntry, s);
    if (!inAtEntry && !wasOutside) plane(hEntry, -s);
    for (int i = 0; i < N; ++i) addDexelNode(nodes, o, roots[i]);
    if (closeAtExit) plane(hExit, -s);
}

}  // namespace modifier
