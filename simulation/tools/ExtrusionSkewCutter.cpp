/*
 * Cuts dexel rays with an extruded profile by intersecting each ray with convex polygon parts and
 * with one circular segment per arc. Building orients the profile's outline, splits its chord
 * polygon, and assembles both kinds of piece around a common anchor. setDirection must run before
 * any cut, because the pieces keep per-direction values that their ray tests read. cut, cutRow and
 * cutPieces all end in cutRay, which gathers crossings in the shared mutable list solutions, so
 * one cutter can serve only one ray at a time, even through its const methods.
 */
#include "simulation/tools/ExtrusionSkewCutter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/Numeric.h"
#include "geometry/PointList.h"
#include "geometry/deconcav/ConcaveSplitter.h"
#include "simulation/DexelData.h"
#include "simulation/tools/CutterNodes.h"
#include "simulation/tools/ExtrusionOutline.h"

namespace modifier {

using parametric::J2DPoint;
using parametric::PointList;

void splitPoly(const PointList& outline, std::vector<std::unique_ptr<PointList>>& parts, bool symmetric) {
    deconcav::ConcaveSplitter splitter(outline);
    if (symmetric)
        splitter.simmetricDeconcavize();
    else
        splitter.deconcavize();
    const unsigned count = splitter.getPolygonCount();
    for (unsigned i = 0; i < count; ++i) {
        auto part = std::make_unique<PointList>();
        splitter.getPolygon(i, *part);
        parts.push_back(std::move(part));
    }
}

// partLists must be in the same frame as outline. Parts and arcs are shifted by the same anchor,
// so a chord keeps matching the polygon edge it replaces.
std::unique_ptr<ExtrusionSkewCutter> ExtrusionSkewCutter::assemble(
    const ExtrusionOutline& outline, const std::vector<std::unique_ptr<PointList>>& partLists, float height) {
    std::unique_ptr<ExtrusionSkewCutter> cutter(new ExtrusionSkewCutter);
    cutter->height = height;

    // Rays are evaluated near the tool, relative to the middle of the
    // outline's bounds: far from it, plane values lose the digits that tell
    // neighbouring pieces' boundaries apart.
    float lo[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    float hi[2] = {-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    // An arc counts with its whole disc, so the bounds may exceed the outline but never cut off a
    // bulge.
    const auto extend = [&](const J2DPoint& p, float r) {
        lo[0] = std::min(lo[0], p.x - r);
        lo[1] = std::min(lo[1], p.y - r);
        hi[0] = std::max(hi[0], p.x + r);
        hi[1] = std::max(hi[1], p.y + r);
    };
    for (int i = 0; i < static_cast<int>(outline.points.number()); ++i) extend(*outline.points.p(i), 0.0f);
    for (const OutlineArc& arc : outline.arcs) extend(arc.centre, std::fabs(arc.rho));
    // With no points and no arcs the bounds are still inverted; they collapse to the origin.
    if (!(lo[0] <= hi[0])) lo[0] = hi[0] = lo[1] = hi[1] = 0.0f;
    // The anchor is a multiple of a power of two about the outline's size,
    // so that moving the corners to it is exact for the usual coordinates:
    // edges that are exactly parallel to a ray family stay so.
    const float size = std::max(hi[0] - lo[0], hi[1] - lo[1]);
    // Bounds of 0..100 by 0..40 give size 100 and step 64; the middle (50, 20) then rounds to the
    // anchor (64, 0). A zero size has no usable exponent, hence the fallback to 1.
    const float step = size > 0.0f && std::isfinite(size) ? std::ldexp(1.0f, std::ilogb(size)) : 1.0f;
    cutter->anchor = Eigen::Vector2f(step * std::round(0.5f * (lo[0] + hi[0]) / step),
                                     step * std::round(0.5f * (lo[1] + hi[1]) / step));
    // The anchor is at most half a step from the middle and a step is no larger than the size, so
    // along either axis no corner lies further from it than this.
    cutter->planeScale = std::max({1.0f, hi[0] - lo[0], hi[1] - lo[1]});

    const J2DPoint a(cutter->anchor[0], cutter->anchor[1]);
    const auto local = [&](const J2DPoint& p) { return J2DPoint(p.x - a.x, p.y - a.y); };
    for (const auto& part : partLists) {
        PointList shifted;
        for (int i = 0; i < static_cast<int>(part->number()); ++i) shifted.add(local(*part->p(i)));
        cutter->parts.push_back(ExtrusionPolygon::build(&shifted));
        cutter->parts.back()->setCover(outline.partCover);
    }
    for (const OutlineArc& arc : outline.arcs)
        cutter->ears.push_back(ExtrusionHear::build(arc.rho, local(arc.p0), local(arc.p1), local(arc.centre)));
    return cutter;
}

std::unique_ptr<ExtrusionSkewCutter> ExtrusionSkewCutter::build(const parametric::J2DProfileList& profile,
                                                                float height, std::string* why) {
    const auto refuse = [&](const std::string& reason) -> std::unique_ptr<ExtrusionSkewCutter> {
        if (why) *why = reason;
        return nullptr;
    };
    // The negated comparison also refuses NaN.
    if (!(height > 0.0f) || !std::isfinite(height)) return refuse("height not positive");
    ExtrusionOutline outline;
    const std::string reason = makeOutline(profile, outline);
    if (!reason.empty()) return refuse(reason);
    std::vector<std::unique_ptr<PointList>> parts;
    // A disc of two arcs has only two points: it gets no parts, and its segments alone make the
    // solid.
    if (outline.points.number() >= 3) {
        splitPoly(outline.points, parts, false);
        if (parts.empty()) return refuse("no convex decomposition");
    }
    return assemble(outline, parts, height);
}

std::unique_ptr<ExtrusionSkewCutter> ExtrusionSkewCutter::buildSimmetric(const parametric::J2DProfileList& profile) {
    ExtrusionOutline outline;
    extractProfiles(profile, outline);
    // A profile listed top down mirrors into a clockwise outline; turning
    // it keeps each point's mirror image where the decomposition expects it.
    outline.orient(outline.points.number() > 0 && std::fabs(outline.points.p(0)->x) < geom::EPS16);
    std::vector<std::unique_ptr<PointList>> parts;
    if (outline.points.number() >= 3) splitPoly(outline.points, parts, true);
    // The mirror axis x = 0 serves the decomposition only; then everything
    // moves into the sweep frame.
    outline.quarterTurn();
    // This must stay the same map as quarterTurn, or parts and segments would separate: (3, 5)
    // goes to (5, -3). Being a rotation, it keeps the parts counterclockwise, as their outward
    // normals require.
    for (auto& part : parts) {
        for (int i = 0; i < static_cast<int>(part->number()); ++i) {
            J2DPoint& p = *part->p(i);
            p = J2DPoint(p.y, -p.x);
        }
    }
    return assemble(outline, parts, 1.0f);
}

// u must have unit length, since cutRay projects onto it without dividing by its square.
void ExtrusionSkewCutter::setDirection(const Eigen::Vector3f& u) {
    direction = u;
    upward = u[2] > 0.0f;
    for (auto& part : parts) part->setDirection(u[0], u[1]);
    for (auto& ear : ears) ear->setDirection(u[0], u[1]);
}

// Holds only for the current direction and height, so it is worked out anew for each call, row or
// batch of pieces.
ExtrusionSkewCutter::RayFrame ExtrusionSkewCutter::rayFrame() const {
    RayFrame frame;
    frame.centre = Eigen::Vector3f(anchor[0], anchor[1], 0.5f * height);
    frame.half = 0.5f * height;
    frame.sign = upward ? 1.0f : -1.0f;
    frame.tolerance = geom::EPS16 * std::max(planeScale, height);
    return frame;
}

[[gnu::always_inline]] inline bool ExtrusionSkewCutter::cutRay(const RayFrame& frame, Dexel& dexel, const Eigen::Vector3f& o) const {
    dexel.data->prefetch();  // fetched while the pieces are tested
    // The ray is re-based at its point nearest the middle of the tool;
    // heights below are measured from there.
    const Eigen::Vector3f d = o - frame.centre;
    // Height t from p is height base + t from o. For u = (0, 0, 1) and o 1000 below the centre,
    // base is 1000 and p is the centre itself; a tool of height 10 then gives t from -5 to 5,
    // which is 995 to 1005 from o.
    const float base = -d.dot(direction);
    const Eigen::Vector3f p = d + base * direction;

    const float half = frame.half;
    const float uz = direction[2];
    float tmin, tmax;
    if (uz != 0.0f) {
        const float t0 = (-half - p[2]) / uz;
        const float t1 = (half - p[2]) / uz;
        // A falling ray meets the top first, so the two heights swap to keep tmin below tmax.
        tmin = upward ? t0 : t1;
        tmax = upward ? t1 : t0;
    } else {
        // A ray level with the caps never crosses them: it misses, or starts unbounded and is
        // clipped by the pieces alone.
        if (p[2] < -half || p[2] > half) return false;
        tmin = -std::numeric_limits<float>::max();
        tmax = std::numeric_limits<float>::max();
    }
    // Crossings left from the previous ray would otherwise count for this one.
    solutions.clear();
    for (const auto& part : parts) part->test(p[0], p[1], tmin, tmax, solutions, frame.sign);
    // Covers only make sense once every piece has added its own: where a removing segment overlaps
    // a part, +1 and -1 cancel.
    for (const auto& ear : ears) ear->test(p[0], p[1], tmin, tmax, solutions, frame.sign);
    if (solutions.empty()) return false;
    return solutions.updateDexel(dexel, base, frame.tolerance);
}

bool ExtrusionSkewCutter::cut(Dexel& dexel, const Eigen::Vector3f& o) const {
    return cutRay(rayFrame(), dexel, o);
}

RowCut ExtrusionSkewCutter::cutRow(Dexel& dexel, const Eigen::Vector3f& start, const Eigen::Vector3f& step,
                                   const Eigen::Vector3f& originStep, DexelData* rays, std::size_t count) const {
    const RayFrame frame = rayFrame();
    return walkRow(dexel, originStep, rays, count, start, step,
                   [&](const Eigen::Vector3f& o) { return cutRay(frame, dexel, o); });
}

void ExtrusionSkewCutter::cutPieces(Dexel& dexel, const Eigen::Vector3f& step, const Eigen::Vector3f& originStep,
                                    RowPiece* pieces, std::size_t count) const {
    const RayFrame frame = rayFrame();
    // Each piece brings its own origin, start and rays; the steps and the frame are common to all
    // of them.
    cutEachPiece(dexel, pieces, count, [&](const RowPiece& piece) {
        return walkRow(dexel, piece.origin, originStep, piece.rays, piece.count, piece.start, step,
                       [&](const Eigen::Vector3f& o) { return cutRay(frame, dexel, o); });
    });
}

}  // namespace modifier
