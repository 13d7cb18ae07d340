/*
 * Turns a polygon into vertex records and a list of undirected edges that cuts may follow.
 * Building triangulates the points, then passes the three sides of each triangle through a filter
 * that drops repeats and neighbouring numbers; copying makes the records alone. Both append and
 * number from 0, so clear must run before a refill or record k no longer has index k.
 */
#include "geometry/deconcav/DelaunayTriangulator.h"

#include <string>
#include <utility>

#include "geometry/PointList.h"
#include "geometry/deconcav/Delaunay.h"

namespace deconcav {

void DelaunayTriangulator::clear() {
    edges.clear();
    points.clear();
}

bool DelaunayTriangulator::build(const parametric::PointList& polygon) {
    const std::size_t n = polygon.number();
    if (n > MAX_POINTS) return false;
    std::vector<tpp::Delaunay::Point> input;
    input.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const parametric::J2DPoint* q = polygon.p(static_cast<int>(i));
        input.push_back({q->x, q->y});
    }

    tpp::Delaunay delaunay(input);
    // Without j, coinciding points keep their numbers, so the vertex walk meets every input point
    // and k stays equal to the polygon position.
    std::string switches = "pvzQ";
    // Both false returns come before the first append, leaving records and edges untouched.
    if (!delaunay.Triangulate(switches)) return false;

    unsigned short k = 0;
    for (tpp::Delaunay::vIterator it(&delaunay); it != delaunay.vend(); ++it, ++k) {
        auto record = std::make_unique<Point>();
        record->x = static_cast<float>((*it).x);
        record->y = static_cast<float>((*it).y);
        record->index = k;
        points.push_back(std::move(record));
    }
    for (tpp::Delaunay::fIterator it(&delaunay); it != delaunay.fend(); ++it) {
        const auto o = static_cast<unsigned short>(delaunay.Org(it));
        const auto d = static_cast<unsigned short>(delaunay.Dest(it));
        const auto a = static_cast<unsigned short>(delaunay.Apex(it));
        // An edge shared by two triangles arrives twice, once in each direction; insertEdge keeps
        // the first.
        insertEdge(o, d);
        insertEdge(d, a);
        insertEdge(a, o);
    }
    return true;
}

void DelaunayTriangulator::copy(const parametric::PointList& polygon) {
    const std::size_t n = polygon.number();
    for (std::size_t k = 0; k < n; ++k) {
        const parametric::J2DPoint* q = polygon.p(static_cast<int>(k));
        auto record = std::make_unique<Point>();
        record->x = q->x;
        record->y = q->y;
        record->index = static_cast<unsigned short>(k);
        points.push_back(std::move(record));
    }
}

void DelaunayTriangulator::insertEdge(unsigned short a, unsigned short b) {
    const int gap = static_cast<int>(b) - static_cast<int>(a);
    // For example, 3 and 4 are dropped as a polygon side, while 2 and 5 (gap 3) go on.
    if (gap >= -1 && gap <= 1) return;
    if (validDiag(a, b)) return;
    edges.push_back(std::make_unique<Couple>(Couple{a, b}));
}

bool DelaunayTriangulator::validDiag(unsigned short a, unsigned short b) const {
    for (const auto& e : edges) {
        if ((e->first == a && e->second == b) || (e->first == b && e->second == a)) return true;
    }
    return false;
}

// The comparison is exact, so pass coordinates already rounded to float as in the records.
unsigned DelaunayTriangulator::getIndex(float x, float y) const {
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (points[k]->x == x && points[k]->y == y) return static_cast<unsigned>(k);
    }
    return 0;
}

}  // namespace deconcav
