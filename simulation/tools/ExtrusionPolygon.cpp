#include "simulation/tools/ExtrusionPolygon.h"

#include <algorithm>
#include <cmath>

#include "geometry/PointList.h"

namespace modifier {

EdgeLine edgeLine(const parametric::J2DPoint& s, const parametric::J2DPoint& e) {
    // Computed from the lexicographically smaller end, so that both
    // directions of an edge round alike.
    const bool reversed = e.x < s.x || (e.x == s.x && e.y < s.y);
    const parametric::J2DPoint& p = reversed ? e : s;
    const parametric::J2DPoint& q = reversed ? s : e;
    const float a = q.y - p.y;
    const float b = -(q.x - p.x);
    const float c = p.y * (q.x - p.x) - (q.y - p.y) * p.x;
    const Eigen::Vector3f line(a, b, c);
    // 2^-20 of the edge's length times its distance from the origin: well
    // above the rounding of a plane value, well below any feature.
    const float reach = std::max({1.0f, std::fabs(p.x), std::fabs(p.y), std::fabs(q.x), std::fabs(q.y)});
    const float slack = 9.5367431640625e-07f * std::hypot(a, b) * reach;
    EdgeLine out = reversed ? EdgeLine{-line, false, slack} : EdgeLine{line, true, slack};
    out.setDirection(0.0f, 0.0f);
    return out;
}

std::unique_ptr<ExtrusionPolygon> ExtrusionPolygon::build(const parametric::PointList* part) {
    auto polygon = std::make_unique<ExtrusionPolygon>();
    const int n = static_cast<int>(part->number());
    polygon->lines.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) polygon->lines.push_back(edgeLine(*part->p(i), *part->pn(i + 1)));
    return polygon;
}

}  // namespace modifier
