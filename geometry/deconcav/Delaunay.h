#pragma once
// Constrained Delaunay triangulation of a closed ring of 2D points.
//
// The points are taken as a closed polygon (side i joins point i and point
// i + 1, the last side closes the ring). With switch "p" every side is a
// constraint edge; the triangulation always covers the convex hull and no
// triangle is ever removed. Vertices are numbered in input order; a point
// that coincides with an earlier one keeps its own number but belongs to no
// triangle (with switch "j" it takes no number at all).
//
// The triangulation library stays inside Delaunay.cpp; its failures never
// leave the wrapper as exceptions: they are written to the log and returned.
// Only running out of memory leaves as std::bad_alloc, with nothing kept.

#include <memory>
#include <string>
#include <vector>

namespace tpp {

class Delaunay {
public:
    struct Point {
        double x;
        double y;
    };

    class vIterator;
    class fIterator;

    explicit Delaunay(const std::vector<Point>& points);
    ~Delaunay();
    Delaunay(const Delaunay&) = delete;
    Delaunay& operator=(const Delaunay&) = delete;

    // Switches read: p (sides are constraints), c (hull enclosed by
    // segments), z (numbers start at 0, else at 1), j (coinciding points take
    // no number), Q (quiet), v (no effect). Other characters are ignored.
    // Returns false, with a line in the log, when the points span no
    // triangle, when sides cross or overlap, or on any other failure; the
    // wrapper then holds no triangle and no vertex. Throws std::bad_alloc,
    // in the same state, when memory runs out.
    bool Triangulate(std::string& switches);

    // Vertex walk: the numbered vertices in number order.
    class vIterator {
    public:
        explicit vIterator(Delaunay* d);
        const Point& operator*() const;
        vIterator& operator++();
        bool operator==(const vIterator& o) const { return vertex == o.vertex; }
        bool operator!=(const vIterator& o) const { return !(*this == o); }

    private:
        friend class Delaunay;
        vIterator(Delaunay* d, int v) : owner(d), vertex(v) {}
        Delaunay* owner;
        int vertex;  // position in the input, -1 at the end
    };
    vIterator vend();
    int vertexId(const vIterator& it) const;

    // Triangle walk: every triangle once; the orientation (0, 1 or 2)
    // selects the current edge, from Org to Dest.
    class fIterator {
    public:
        explicit fIterator(Delaunay* d);
        fIterator& operator++();
        // Equal when on the same triangle; the orientation is not compared.
        bool operator==(const fIterator& o) const { return triangle == o.triangle; }
        bool operator!=(const fIterator& o) const { return !(*this == o); }

    private:
        friend class Delaunay;
        fIterator(Delaunay* d, int t, int o) : owner(d), triangle(t), orient(o) {}
        Delaunay* owner;
        int triangle;  // -1 at the end
        int orient;
    };
    fIterator fend();

    // Corners of the current triangle, counterclockwise, as 0-based numbers.
    int Org(const fIterator& it) const;
    int Dest(const fIterator& it) const;
    int Apex(const fIterator& it) const;

    // Vertex of the neighbour across the edge selected by orientation i, or
    // -1 when that edge is on the hull.
    int Sym(const fIterator& it, char i) const;
    // The neighbour across the current edge, oriented on the shared edge;
    // the end iterator on the hull.
    fIterator Sym(const fIterator& it);
    // Signed area of the current triangle (positive: counterclockwise).
    double area(const fIterator& it) const;
    // A triangle whose origin is the vertex at the coordinates of vertex v;
    // the end iterator, with a line in the log, when there is none.
    fIterator locate(int vertex);
    // Triples of vertex numbers of the triangles around a vertex (see the
    // .cpp for the order); empty when the vertex cannot be located.
    void trianglesAroundVertex(int vertex, std::vector<int>& out);

    int nedges() const;
    int ntriangles() const;
    int nvertices() const;
    int hull_size() const;

    // Writes the triangulation as an OFF file; false, with a line on
    // std::cerr, before triangulation or when the file cannot be written.
    bool writeoff(std::string& fileName);

private:
    struct Mesh;

    int corner(const fIterator& it, int k) const;

    std::vector<Point> points;
    std::unique_ptr<Mesh> mesh;
    bool triangulated = false;
};

}  // namespace tpp
