#pragma once
// The polygon as convex decomposition sees it: one record per vertex and the
// undirected edges of its constrained Delaunay triangulation, which are the
// only segments a decomposition may cut along.

#include <cstddef>
#include <memory>
#include <vector>

namespace parametric {
class PointList;
}

namespace deconcav {

// One polygon vertex.
struct Point {
    bool reflex = false;
    float x = 0.0f;
    float y = 0.0f;
    unsigned short index = 0;             // position in the polygon
    std::vector<unsigned short> visible;  // vertices this one can see
};

// An undirected edge between two vertex numbers.
struct Couple {
    unsigned short first;
    unsigned short second;
};

using PointRecords = std::vector<std::unique_ptr<Point>>;

class DelaunayTriangulator {
public:
    // Vertex numbers are 16-bit: the largest polygon that can be numbered.
    static constexpr std::size_t MAX_POINTS = 65535;

    DelaunayTriangulator() = default;
    ~DelaunayTriangulator() = default;
    DelaunayTriangulator(const DelaunayTriangulator&) = delete;
    DelaunayTriangulator& operator=(const DelaunayTriangulator&) = delete;

    // Appends one record per polygon point and the edges of the polygon's
    // constrained Delaunay triangulation (over its convex hull, every side a
    // constraint). False, with nothing appended, when the triangulation fails
    // (for instance when sides cross) or the polygon has more than MAX_POINTS.
    bool build(const parametric::PointList& polygon);
    // Appends one record per polygon point and no edge.
    void copy(const parametric::PointList& polygon);
    // Deletes every record and every edge.
    void clear();

    // Adds the unordered pair unless it is there already or |a - b| <= 1.
    void insertEdge(unsigned short a, unsigned short b);
    bool validDiag(unsigned short a, unsigned short b) const;
    // Position of the first record at exactly (x, y); 0 when there is none.
    unsigned getIndex(float x, float y) const;

    PointRecords points;  // record k has index k
    std::vector<std::unique_ptr<Couple>> edges;
};

}  // namespace deconcav
