#pragma once
// Convex decomposition of a simple counterclockwise polygon by diagonals.
//
// General mode: each reflex vertex is resolved by one diagonal into the wedge
// where both angles it leaves are at most straight, or else by two diagonals,
// one on each side of that wedge. Diagonals run only along edges of the
// polygon's constrained Delaunay triangulation that pass a visibility test.
// Symmetric mode: a polygon mirror-symmetric about x = 0 is cut by joining
// each reflex vertex of its first half to its mirror vertex.
//
// Every part a decomposition returns is convex; when it cannot make convex
// parts it reports its error (a line in the log) and returns none. A
// decomposition that throws leaves no parts either: the splitter reports an
// error until the next decomposition.

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "geometry/deconcav/DelaunayTriangulator.h"

namespace parametric {
class PointList;
}

namespace deconcav {

// One corner of a polygon loop; walking `next` goes counterclockwise.
struct HalfEdge {
    unsigned short vertex;
    HalfEdge* next;
    HalfEdge* prev;
};

class ConcaveSplitter {
public:
    // The list is not copied and must outlive the splitter.
    explicit ConcaveSplitter(const parametric::PointList& polygon) : pointList(&polygon) {}
    ConcaveSplitter(const ConcaveSplitter&) = delete;
    ConcaveSplitter& operator=(const ConcaveSplitter&) = delete;

    // Each decomposition starts afresh: a second call gives what one call gives.
    void deconcavize();
    void simmetricDeconcavize();

    // 0 after an error; the number of parts after a decomposition that cut
    // the polygon; 1 otherwise (the polygon itself).
    unsigned getPolygonCount() const;
    // Appends copies of the points of part i to out (out is not cleared);
    // nothing after an error or for i beyond the parts.
    void getPolygon(unsigned long i, parametric::PointList& out) const;

    // The steps of a decomposition, callable one by one.
    void createFirstPolygon();
    void splitPolygons();
    void splitSimmetric();
    void findDiagonals(const HalfEdge* h, HalfEdge** out1, HalfEdge** out2) const;
    bool diagTo(const Point& p, unsigned short q) const;
    // Splits the loop of head along a-b; the two new loops are appended and
    // the entry of the old loop is left in place. False, with a line, when a
    // or b is missing from the loop or a == b. Nothing changes when it throws.
    bool insertDiagonal(unsigned short a, unsigned short b, HalfEdge* head);
    // Splits the first loop that holds a and b and replaces its entry by the
    // two new loops.
    bool insertDiagonal(unsigned short a, unsigned short b);

    DelaunayTriangulator& getTriangulator() { return triangulator; }
    const std::vector<HalfEdge*>& loops() const { return polygons; }

private:
    void reset();
    // A half-edge that lives until the next decomposition starts.
    HalfEdge* newHalfEdge(unsigned short vertex, HalfEdge* next, HalfEdge* prev);
    // Runs the steps of one decomposition; should one throw, drops what they
    // made, sets the error and passes the exception on.
    template <typename Steps>
    void decompose(Steps&& steps);
    // Writes "<caller> not a valid polygon (<reason>)" and sets the error.
    void reject(const char* caller, const std::string& reason);
    // Starts afresh; false, with the error set, for a polygon that is too
    // large to number or not counterclockwise.
    bool start(const char* caller);
    // Reports the error unless every loop is a convex part; drops the loops
    // after an error.
    void finish(const char* caller);

    const parametric::PointList* pointList;
    bool decomposed = false;
    bool error = false;
    DelaunayTriangulator triangulator;
    // Every half-edge of the current decomposition, whichever loop holds it;
    // the deque keeps them in place as it grows.
    std::deque<HalfEdge> halfEdges;
    std::vector<HalfEdge*> polygons;  // loop heads
};

// The first half-edge with vertex v walking from head, or null.
HalfEdge* findEdge(HalfEdge* head, unsigned short v);
// Tags the vertices whose next neighbour lies strictly right of the line
// from the previous one; true when any was tagged.
bool tagReflex(PointRecords& points);
// Whether the vertex of h turns strictly right within its loop.
bool polygonReflex(const HalfEdge* h, const PointRecords& points);
// Whether the diagonal p-q leaves both angles at p no wider than straight
// (h is p's half-edge).
bool resolveReflex(const Point& p, const Point& q, const HalfEdge* h, const PointRecords& points);
bool stillReflex(Point& p, const Point& q, const HalfEdge* h, const PointRecords& points);
// Clears p's tag when the diagonal p-q resolves it; returns whether it did.
bool fixReflex(Point* p, const Point& q, const HalfEdge* h, const PointRecords& points);
// Fills every vertex's list of the vertices it sees.
void initVisibility(PointRecords& points);
// Whether segment i-j crosses no polygon side that does not touch i or j.
bool disjoint(unsigned short i, unsigned short j, PointRecords& points);

}  // namespace deconcav
