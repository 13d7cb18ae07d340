#pragma once
// The ray cutters of a tool of revolution at its pose, by the ray's angle
// with the tool axis: perpendicular, parallel, or skew (walking the profile
// testers band by band). The solid spans heights 0 to H, its base on z = 0;
// at each height it is the full disc out to the profile's radius there.

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/J2DProfileList.h"
#include "simulation/tools/Cutter.h"
#include "simulation/tools/RevolutionProfile.h"
#include "simulation/tools/RevolutionTester.h"

namespace modifier {

// Subtracts [t1, t2] from the cursor's ray with the entry and exit normals
// (tool frame). An empty or zero-length interval changes nothing.
bool subtractInterval(Dexel& dexel, float t1, const Eigen::Vector3f& n1, float t2, const Eigen::Vector3f& n2);
// As above, walking the ray from `start` when the interval lies within its span.
bool subtractInterval(Dexel& dexel, float t1, const Eigen::Vector3f& n1, float t2, const Eigen::Vector3f& n2,
                      DexelData::SpanStart& start);

// Rays perpendicular to the axis: the disc at the ray's height.
class RevolutionPerpCutter : public Cutter {
public:
    RevolutionPerpCutter(const parametric::J2DProfileList& profile, float height);
    bool cut(Dexel& dexel, const Eigen::Vector3f& o) const override;
    // A row along the axis keeps its distance from the axis: its rays share
    // a chord, and its nodes, wherever the profile's radius and normal are
    // those of the previous ray (along a straight wall).
    RowCut cutRow(Dexel& dexel, const Eigen::Vector3f& start, const Eigen::Vector3f& step,
                  const Eigen::Vector3f& originStep, DexelData* rays, std::size_t count) const override;
    // The pieces of a row along the axis share the chord as well.
    void cutPieces(Dexel& dexel, const Eigen::Vector3f& step, const Eigen::Vector3f& originStep, RowPiece* pieces,
                   std::size_t count) const override;
    void setDirection(const Eigen::Vector3f& u) override;

private:
    // cut(), for the row walks too.
    bool cutRay(Dexel& dexel, const Eigen::Vector3f& o) const;
    // A row that does not keep its x and y: as Cutter::cutRow walks it (this
    // cutter passes no row over), its rays cut without a call through the
    // vtable apiece.
    RowCut cutRayByRay(Dexel& dexel, const Eigen::Vector3f& start, const Eigen::Vector3f& step,
                       const Eigen::Vector3f& originStep, DexelData* rays, std::size_t count) const;
    // What the last ray of a row along the axis gave: the row's distance c
    // from the axis and the foot b of that distance on the ray; the radius
    // and normal asked; the chord [t1, t2] and whether it holds material to
    // remove. (The walk keeps the chord's ends as written into the rays
    // apart, and forgets them when aim() works out a new chord.)
    struct Chord {
        float c = 0.0f, b = 0.0f;
        bool known = false, hit = false;
        // The chord is the one of the profile's straight wall.
        bool onWall = false;
        float r = 0.0f, t1 = 0.0f, t2 = 0.0f;
        Normal2D n;
        // Works the chord out for the radius and normal m, unless it already
        // holds them bit for bit; true when it did.
        bool aim(float radius, const Normal2D& m);
    };
    // Cuts pieces[0], and each piece after it that starts at its x and y
    // (bit for bit), from its start's height on, stepping stepZ: the pieces
    // share the chord's distance c. Returns how many pieces it cut.
    std::size_t cutAlongAxis(Dexel& dexel, float stepZ, const Eigen::Vector3f& originStep, RowPiece* pieces,
                             std::size_t count) const;

    const parametric::J2DProfileList& profile;
    float height;
    float ux = 1.0f, uy = 0.0f;
    ProfileRadii radii;
    // The heights (wallLow, wallHigh] lie within [0, height] and on the
    // profile's straight wall: a ray there takes the wall's chord as it is.
    float wallLow, wallHigh;
};

// Rays parallel to the axis: the crossings of the profile at the ray's
// distance from the axis.
class RevolutionParallelCutter : public Cutter {
public:
    RevolutionParallelCutter(const parametric::J2DProfileList& profile, float height, float widestRadius,
                             float narrowestRadius);
    bool cut(Dexel& dexel, const Eigen::Vector3f& o) const override;
    // A row along y whose x alone puts it clearly beyond the widest radius
    // misses.
    bool missesRow(const Eigen::Vector3f& start, const Eigen::Vector3f& step) const override;
    // Each piece as cutRow does, its rays cut without a call through the
    // vtable apiece.
    void cutPieces(Dexel& dexel, const Eigen::Vector3f& step, const Eigen::Vector3f& originStep, RowPiece* pieces,
                   std::size_t count) const override;
    void setDirection(const Eigen::Vector3f& u) override;

private:
    // cut(), for the walks of both: the checks that settle most rays, then
    // cutAt() for the rays they leave.
    bool cutRay(Dexel& dexel, const Eigen::Vector3f& o) const;
    // s: ox * ox + oy * oy in double.
    bool cutAt(Dexel& dexel, float ox, float oy, float oz, double s) const;
    // cutPieces() by cutRay() when the bands are there, for rays up or down
    // the axis: what the pieces share is read once, and the cursor is
    // written only for the rays that reach cutAt() and at each piece's end.
    template <bool Upward>
    void cutBanded(Dexel& dexel, const Eigen::Vector3f& step, const Eigen::Vector3f& originStep, RowPiece* pieces,
                   std::size_t count) const;

    ProfileCrossings profileCrossings;
    CrossingSpans spans;
    float height, widest, narrowest;
    static constexpr std::size_t kBands = CrossingSpans::kBands;
    // The profile crossings of the ray being cut: working storage, room for
    // as many as any ray gives, kept between rays so that a ray allocates
    // nothing.
    mutable std::vector<Solution> crossings;
    bool upward = true;
};

// Every other ray: the profile testers of the rising elements, walked in the
// order the ray passes their bands.
class RevolutionSkewCutter : public Cutter {
public:
    static std::unique_ptr<RevolutionSkewCutter> build(const parametric::J2DProfileList& profile, float height,
                                                       float narrowestRadius, float precision);
    RevolutionSkewCutter(float height, float narrowestRadius2, std::vector<std::unique_ptr<RevolutionTester>> testers);
    bool cut(Dexel& dexel, const Eigen::Vector3f& o) const override;
    // Checks the spans of every ray of the row first, then cuts the rays
    // whose span would change them, each from its own span's place.
    void cutPieces(Dexel& dexel, const Eigen::Vector3f& step, const Eigen::Vector3f& originStep, RowPiece* pieces,
                   std::size_t count) const override;
    void setDirection(const Eigen::Vector3f& u) override;
    // Whether the line of the ray from `o` keeps so far from the axis that
    // no band can change the ray: cut() then passes it over untouched.
    bool passesBy(const Eigen::Vector3f& o) const {
        if (!(lineMM > 0.0)) return false;
        const double x = o.x(), y = o.y(), z = o.z();
        const double across = x * lineDY - y * lineDX;
        const double r = passRadius + passGrowth * (passBase + std::fabs(x) + std::fabs(y) + std::fabs(z));
        return across * across > r * r * lineMM;
    }
    // The cut without that shortcut, every ray walked through the bands:
    // what passesBy and reachSettles must agree with.
    bool cutEveryBand(Dexel& dexel, const Eigen::Vector3f& o) const;
    // Whether the ray from `o` holds no material where any node of its cut
    // can lie, so that the walk through the bands would leave it as it is.
    bool reachSettles(DexelData& ray, const Eigen::Vector3f& o) const {
        DexelData::SpanStart start;
        return !spanChanges(ray, o, start) || reachSettles(ray, o, start);
    }

private:
    // Whether the span of heights every node of the ray from `o` lies in
    // would change the ray; if so, `start` is set at its place.
    bool spanChanges(DexelData& ray, const Eigen::Vector3f& o, DexelData::SpanStart& start) const;
    // Reads every segment of the rays of the row whose span checks are to
    // come (the span check and the cut that may follow walk each list to
    // its end), several lists at a time; changes nothing.
    void readLists(const RowPiece* pieces, std::size_t count) const;
    // As reachSettles, for a ray whose span changes it, from the span's place.
    bool reachSettles(DexelData& ray, const Eigen::Vector3f& o, DexelData::SpanStart& span) const {
        return tipRadius >= 0.0 ? reachSettlesFor<true>(ray, o, span) : reachSettlesFor<false>(ray, o, span);
    }
    // The same, for a tool with a sphere at its tip (tipRadius set) or without.
    template <bool kTip>
    bool reachSettlesFor(DexelData& ray, const Eigen::Vector3f& o, DexelData::SpanStart& span) const;
    // The cut of a ray whose span changes it, from the span's place.
    bool cutSpan(Dexel& dexel, const Eigen::Vector3f& o, DexelData::SpanStart& start) const;

    float ux = 0.0f, uy = 0.0f, uz = 1.0f, invUz = 1.0f;
    bool upward = true;
    float height, narrowest2;
    std::vector<std::unique_ptr<RevolutionTester>> testers;
    // joined[i]: tester i's band starts at the very height (bit for bit) at
    // which tester i - 1's ends, so that a ray's squared distance from the
    // axis there, the same float expression for both, is worked out once.
    std::vector<char> joined;
    // Every node of a ray lies between the heights zLow and zHigh, to within
    // the rounding of the ray arithmetic and of the roots: zMargin, plus a
    // part proportional to the ray start's height, covers it many times over.
    float zLow = 0.0f, zHigh = 0.0f, zMargin = 0.0f;
    // passesBy: the direction across the axis in double and its squared
    // length; beyond passRadius plus passGrowth times (passBase plus the
    // start's magnitude) no band reaches.
    double lineDX = 0.0, lineDY = 0.0, lineMM = 0.0;
    double passRadius = 0.0, passGrowth = 0.0, passBase = 0.0;
    // reachSettles: every node lies within nodeRadius plus nodeGrowth times
    // (passBase plus the start's magnitude) of the axis; bandsJoined: every
    // band starts where the one below it ends.
    double nodeRadius = 0.0, nodeGrowth = 0.0, invLineMM = 0.0, invAbsUz = 1.0, invLineUU = 1.0;
    bool bandsJoined = true;
    // Per band: for a cylinder, 0.9 times its smallest radius squared, the
    // largest squared distance of a line from the axis that reachSettles
    // takes for one crossing it (see there); -1 for any other band.
    std::vector<double> wallInner2;
    // When the lowest band is a sphere's (and no stretch of the ray is taken
    // whole): the sphere's centre height and radius, and the lowest height
    // at which a root of another band is accepted; tipRadius is -1 for any
    // other tool.
    double tipCentre = 0.0, tipRadius = -1.0, tipClear = 0.0;
    // The nodes of the ray being cut: working storage kept between rays so
    // that a ray allocates nothing.
    mutable std::vector<DexelNode> nodes;
    // The span checks of the row being cut, one per ray: working storage
    // kept between rows.
    struct RaySpan {
        bool changes = false;
        DexelData::SpanStart start;
    };
    mutable std::vector<RaySpan> rowSpans;
};

}  // namespace modifier
