/*
 * Cuts a counterclockwise polygon into convex parts by adding diagonals at its reflex vertices.
 * Each part is a circular list of half-edges that name vertices by index, and the polygons list
 * holds one head for each loop. The general path triangulates, tags reflex vertices, records which
 * vertices see each other and then splits loops until no tagged vertex is still reflex; the
 * symmetric path just joins mirrored vertices. Both end by testing that the loops are convex, and
 * a failure sets the error flag and drops the loops. A polygon without reflex vertices is not
 * split, and the getters then hand back the input points.
 */
#include "geometry/deconcav/ConcaveSplitter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <string>

#include "geometry/DiagnosticLog.h"
#include "geometry/Numeric.h"
#include "geometry/PointList.h"

namespace deconcav {

namespace {

constexpr float EPS = geom::EPS16;

// The directed line A->B as the coefficients of its signed distance
// function, positive on the left; NaN coefficients for a zero-length line.
struct Line {
    float a, b, c;
};

// For A = (0,0) and B = (2,0), L is 2 and the coefficients are 0, 1, 0, so the point (1,3) gets
// the distance 3, on the left.
Line lineThrough(const Point& A, const Point& B) {
    const float L = std::hypot(A.y - B.y, B.x - A.x);
    return {(A.y - B.y) / L, (B.x - A.x) / L, (A.x * B.y - A.y * B.x) / L};
}

float side(const Line& l, const Point& P) {
    return l.a * P.x + l.b * P.y + l.c;
}

float side(const Point& A, const Point& B, const Point& P) {
    return side(lineThrough(A, B), P);
}

// Not strictly right when the distance is NaN.
bool strictlyRight(const Line& l, const Point& P) {
    return side(l, P) < -EPS;
}

bool strictlyRight(const Point& A, const Point& B, const Point& P) {
    return strictlyRight(lineThrough(A, B), P);
}

// The crossing test of disjoint() with the line of every side k (from
// vertex k - 1 to vertex k) given.
bool disjointSides(std::size_t i, std::size_t j, const PointRecords& points,
                   const std::vector<Line>& sides) {
    const std::size_t n = points.size();
    const Point& P = *points[i];
    const Point& Q = *points[j];
    const Line pq = lineThrough(P, Q);
    for (std::size_t k = 0; k < n; ++k) {
        // Sides that touch P or Q meet the diagonal at its own end, which is not a crossing.
        if (k == i || k == (i + 1) % n || k == j || k == (j + 1) % n) continue;
        const Point& A = *points[(k + n - 1) % n];
        const Point& B = *points[k];
        // The two segments cross when each one's ends lie on different sides of the other's line.
        // A point within the tolerance of a line counts as not right of it.
        const bool splitsSide = strictlyRight(pq, A) != strictlyRight(pq, B);
        if (splitsSide && strictlyRight(sides[k], P) != strictlyRight(sides[k], Q)) return false;
    }
    return true;
}

std::vector<Line> sideLines(const PointRecords& points) {
    const std::size_t n = points.size();
    std::vector<Line> sides;
    sides.reserve(n);
    for (std::size_t k = 0; k < n; ++k) sides.push_back(lineThrough(*points[(k + n - 1) % n], *points[k]));
    return sides;
}

// Rank of a candidate q by its angle to the ray that leaves p in direction
// dir: the squared sine dist^2/d2 (dist the distance of q from the ray's
// line) while q lies ahead of p, 2 minus it once q lies behind, so that the
// rank grows with the angle over the whole half-turn.
float angleRank(float dist, float d2, const Point& p, const Point& q, float dirX, float dirY) {
    // A candidate 45 degrees off the ray ranks 0.5, one at 135 degrees has the same squared sine
    // but ranks 1.5. If q coincides with p the rank is NaN, which never beats a best value.
    const float sine2 = dist * dist / d2;
    const float ahead = (q.x - p.x) * dirX + (q.y - p.y) * dirY;
    return ahead >= 0.0f ? sine2 : 2.0f - sine2;
}

std::size_t loopSize(const HalfEdge* head) {
    std::size_t n = 0;
    const HalfEdge* e = head;
    do {
        ++n;
        e = e->next;
    } while (e != head);
    return n;
}

// A loop is a convex part when it has three vertices at least, turns
// strictly right nowhere, winds once counterclockwise and is wider than the
// tolerance (twice its area above the tolerance times its perimeter).
bool convexLoop(const HalfEdge* head, const PointRecords& points) {
    // Rejecting short loops first matters because a loop of two vertices encloses no area.
    if (loopSize(head) < 3) return false;
    double twiceArea = 0.0;
    double perimeter = 0.0;
    double turning = 0.0;
    const HalfEdge* e = head;
    do {
        if (polygonReflex(e, points)) return false;
        const Point& a = *points[e->prev->vertex];
        const Point& b = *points[e->vertex];
        const Point& c = *points[e->next->vertex];
        const double ux = double(b.x) - a.x, uy = double(b.y) - a.y;
        const double vx = double(c.x) - b.x, vy = double(c.y) - b.y;
        twiceArea += double(b.x) * c.y - double(c.x) * b.y;
        perimeter += std::hypot(vx, vy);
        // Adds the signed turn at b. A loop that winds once counterclockwise sums to 2 pi, and one
        // that winds twice to 4 pi.
        turning += std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        e = e->next;
    } while (e != head);
    const double pi = 3.14159265358979323846;
    // The wide limits of pi and 3 pi absorb rounding yet still tell one winding from none or two.
    // The area test drops slivers: a strip 10 long and w wide has twice the area 20w and a
    // perimeter near 20, so it passes once w exceeds about 2^-16.
    return turning > pi && turning < 3.0 * pi && twiceArea > EPS * perimeter;
}

// Room for `more` loop heads, grown as push_back grows it, so that the
// pushes that follow cannot throw.
void makeRoom(std::vector<HalfEdge*>& heads, std::size_t more) {
    // Taking at least double the capacity avoids a reallocation on every split: with capacity 4,
    // size 3 and 2 more wanted, it reserves 8 rather than 5.
    if (heads.capacity() - heads.size() < more) heads.reserve(std::max(2 * heads.capacity(), heads.size() + more));
}

}  // namespace

// --- free functions ---

HalfEdge* findEdge(HalfEdge* head, unsigned short v) {
    HalfEdge* e = head;
    do {
        if (e->vertex == v) return e;
        e = e->next;
    } while (e != head);
    return nullptr;
}

// Sets flags but never clears one, so it relies on points whose flags start out false. A straight
// vertex is not tagged. The result tells the caller whether there is anything to split.
bool tagReflex(PointRecords& points) {
    const std::size_t n = points.size();
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
        const Point& prev = *points[(i + n - 1) % n];
        const Point& next = *points[(i + 1) % n];
        if (strictlyRight(prev, *points[i], next)) {
            points[i]->reflex = true;
            any = true;
        }
    }
    return any;
}

// Judges the vertex by its neighbours in the loop of h, not in the input polygon, so a vertex that
// was reflex at first may be convex in a part that a diagonal has cut off.
bool polygonReflex(const HalfEdge* h, const PointRecords& points) {
    return strictlyRight(*points[h->prev->vertex], *points[h->vertex], *points[h->next->vertex]);
}

// Tells whether a single diagonal from p to q is enough: q must not lie right of the incoming side
// or of the outgoing side, so that the angles on both sides of the diagonal stay within 180
// degrees.
bool resolveReflex(const Point& p, const Point& q, const HalfEdge* h, const PointRecords& points) {
    const Point& u = *points[h->prev->vertex];
    const Point& w = *points[h->next->vertex];
    return !strictlyRight(u, p, q) && !strictlyRight(p, w, q);
}

bool stillReflex(Point& p, const Point& q, const HalfEdge* h, const PointRecords& points) {
    return p.reflex && polygonReflex(h, points) && resolveReflex(p, q, h, points);
}

bool fixReflex(Point* p, const Point& q, const HalfEdge* h, const PointRecords& points) {
    const bool still = stillReflex(*p, q, h, points);
    // With the flag gone, splitPolygons does not stop at this vertex again to look for a diagonal
    // it no longer needs.
    if (still) p->reflex = false;
    return still;
}

// Fills the visible lists that diagTo searches. It reads the reflex flags to choose the cone test,
// so it has to run after tagReflex and before splitPolygons starts clearing them.
void initVisibility(PointRecords& points) {
    const std::size_t n = points.size();
    // The side lines are computed once here, because every pair of vertices is tested against the
    // whole outline.
    const std::vector<Line> sides = sideLines(points);
    for (std::size_t i = 0; i < n; ++i) {
        Point& p = *points[i];
        const Line& in = sides[i];
        const Line& out = sides[(i + 1) % n];
        for (std::size_t j = i + 2; j < n; ++j) {
            // Vertices 0 and n - 1 are neighbours across the closing side; the other neighbours
            // are left out by starting at i + 2.
            if (i == 0 && j == n - 1) continue;
            Point& q = *points[j];
            const bool rightIn = strictlyRight(in, q);
            const bool rightOut = strictlyRight(out, q);
            // At a convex vertex the interior is where both side lines have q on their inner side;
            // at a reflex one the interior angle exceeds 180 degrees, so either is enough.
            const bool inCone = p.reflex ? (!rightIn || !rightOut) : (!rightIn && !rightOut);
            if (!inCone || !disjointSides(i, j, points, sides)) continue;
            p.visible.push_back(static_cast<unsigned short>(j));
            q.visible.push_back(static_cast<unsigned short>(i));
        }
    }
}

bool disjoint(unsigned short i, unsigned short j, PointRecords& points) {
    if (points.empty()) return true;
    // Builds the side lines anew on each call; a caller with many pairs to test should build them
    // once, as initVisibility does.
    return disjointSides(i, j, points, sideLines(points));
}

// --- ConcaveSplitter ---

void ConcaveSplitter::reset() {
    // The heads point into halfEdges, so both lists are emptied together and no head is left
    // dangling.
    polygons.clear();
    halfEdges.clear();
    triangulator.clear();
    decomposed = false;
    error = false;
}

HalfEdge* ConcaveSplitter::newHalfEdge(unsigned short vertex, HalfEdge* next, HalfEdge* prev) {
    halfEdges.push_back(HalfEdge{vertex, next, prev});
    // Loops are linked through these addresses, so an element must not move when later ones are
    // appended.
    return &halfEdges.back();
}

template <typename Steps>
void ConcaveSplitter::decompose(Steps&& steps) {
    try {
        steps();
    } catch (...) {
        // Half-split loops are no result: drop them with their half-edges.
        reset();
        // This has to follow reset(), which sets error to false.
        error = true;
        throw;
    }
}

void ConcaveSplitter::reject(const char* caller, const std::string& reason) {
    geom::diagnosticLog() << caller << " not a valid polygon (" << reason << ")" << std::endl;
    error = true;
}

// Clears the last result before any test, so a rejected polygon leaves nothing of the previous one
// behind. The direction test also turns away lists of fewer than three points.
bool ConcaveSplitter::start(const char* caller) {
    reset();
    if (pointList->number() > DelaunayTriangulator::MAX_POINTS) {
        reject(caller, "more than " + std::to_string(DelaunayTriangulator::MAX_POINTS) + " points");
        return false;
    }
    if (!pointList->isCCWPolygon()) {
        reject(caller, "maybe CW order");
        return false;
    }
    return true;
}

// The last check for both paths. One bad loop discards the whole result, so a caller gets either a
// full set of convex parts or none.
void ConcaveSplitter::finish(const char* caller) {
    for (const HalfEdge* head : polygons) {
        if (error) break;
        if (!convexLoop(head, triangulator.points)) {
            geom::diagnosticLog() << caller << " ERROR: unable to make convex parts" << std::endl;
            error = true;
        }
    }
    if (error) {
        polygons.clear();
        halfEdges.clear();
    }
}

// The order of the steps matters: the crossing test comes before the triangulation, the tags
// before the visibility lists that depend on them, and the first loop before the splitting that
// consumes it.
void ConcaveSplitter::deconcavize() {
    decompose([this] {
        const char* caller = "ConcaveSplitter::deconcavize";
        if (!start(caller)) return;
        if (pointList->isSelfCrossingPolygon()) {
            reject(caller, "maybe self crossing");
            return;
        }
        if (!triangulator.build(*pointList)) {
            reject(caller, "triangulation failed");
            return;
        }
        decomposed = tagReflex(triangulator.points);
        // No reflex vertex means the polygon is convex already; with decomposed false the getters
        // treat the input as the one part.
        if (!decomposed) return;
        createFirstPolygon();
        initVisibility(triangulator.points);
        splitPolygons();
        finish(caller);
    });
}

// Expects an outline that mirrors itself about the y axis. It copies the points without
// triangulating and tests neither visibility nor self-crossing, so the check in finish is what
// catches diagonals that do not give convex parts.
void ConcaveSplitter::simmetricDeconcavize() {
    decompose([this] {
        const char* caller = "ConcaveSplitter::simmetricDeconcavize";
        if (!start(caller)) return;
        triangulator.copy(*pointList);
        decomposed = tagReflex(triangulator.points);
        if (!decomposed) return;
        createFirstPolygon();
        splitSimmetric();
        finish(caller);
    });
}

unsigned ConcaveSplitter::getPolygonCount() const {
    if (error) return 0;
    if (decomposed) return static_cast<unsigned>(polygons.size());
    return 1;
}

// Appends to out without clearing it, and leaves it unchanged after an error. The loops hold
// indices and the coordinates come from pointList, so that list must still be as it was when it
// was decomposed.
void ConcaveSplitter::getPolygon(unsigned long i, parametric::PointList& out) const {
    if (error) return;
    if (decomposed) {
        if (i >= polygons.size()) return;
        const HalfEdge* head = polygons[i];
        const HalfEdge* e = head;
        do {
            out.add(*pointList->p(e->vertex));
            e = e->next;
        } while (e != head);
        return;
    }
    const std::size_t n = pointList->number();
    for (std::size_t k = 0; k < n; ++k) out.add(*pointList->p(static_cast<int>(k)));
}

// Links vertices 0 to n - 1 into one loop in input order; the splitting starts from this loop.
void ConcaveSplitter::createFirstPolygon() {
    const std::size_t n = pointList->number();
    if (n == 0) return;
    makeRoom(polygons, 1);
    HalfEdge* head = newHalfEdge(0, nullptr, nullptr);
    HalfEdge* last = head;
    for (std::size_t i = 1; i < n; ++i) {
        HalfEdge* e = newHalfEdge(static_cast<unsigned short>(i), nullptr, last);
        last->next = e;
        last = e;
    }
    last->next = head;
    head->prev = last;
    polygons.push_back(head);
}

// A diagonal has to pass both filters, the triangulator's own test and the visibility found by
// initVisibility.
bool ConcaveSplitter::diagTo(const Point& p, unsigned short q) const {
    if (!triangulator.validDiag(p.index, q)) return false;
    for (unsigned short v : p.visible) {
        if (v == q) return true;
    }
    return false;
}

// Looks through the loop of h for vertices to join to the reflex vertex p. A vertex in the wedge
// between the two extended sides cures p with one diagonal and goes to out1. Without one, out1
// takes the best vertex beyond the incoming side and out2 the best beyond the outgoing side, since
// two diagonals are then needed. Both stay null when no vertex qualifies.
void ConcaveSplitter::findDiagonals(const HalfEdge* h, HalfEdge** out1, HalfEdge** out2) const {
    *out1 = nullptr;
    *out2 = nullptr;
    const PointRecords& points = triangulator.points;
    const Point& p = *points[h->vertex];
    const Point& u = *points[h->prev->vertex];
    const Point& w = *points[h->next->vertex];
    // The index of p stands for none found yet, as the walk never visits p itself.
    unsigned short mutual = p.index;
    unsigned short single = p.index;
    float bestMutual = FLT_MAX;
    float bestSingle = FLT_MAX;
    float bestIn = FLT_MAX;
    float bestOut = FLT_MAX;

    // Runs from the vertex after p to the one before it; the exit is at the bottom so that h->prev
    // is examined too.
    for (HalfEdge* g = h->next;; g = g->next) {
        Point& q = *points[g->vertex];
        if (diagTo(p, q.index)) {
            const float dx = q.x - p.x;
            const float dy = q.y - p.y;
            const float d2 = dx * dx + dy * dy;
            const float a = side(u, p, q);
            const float c = side(p, w, q);
            // Vertices beyond a side are considered only until a wedge vertex turns up.
            const bool sideOpen = mutual == p.index && single == p.index;
            if (a < -EPS) {
                // Beyond the incoming side: rank by the angle to the ray
                // that continues the incoming side past p.
                const float rank = angleRank(a, d2, p, q, p.x - u.x, p.y - u.y);
                // A low rank keeps the diagonal close to the extended side. That keeps the angle
                // between the two diagonals small, which must stay below 180 degrees for the
                // middle part to be convex at p.
                if (sideOpen && rank < bestIn) {
                    *out1 = g;
                    bestIn = rank;
                }
            } else if (c < -EPS) {
                // Beyond the outgoing side: rank by the angle to the ray
                // that continues the outgoing side backwards past p.
                const float rank = angleRank(c, d2, p, q, p.x - w.x, p.y - w.y);
                if (sideOpen && rank < bestOut) {
                    *out2 = g;
                    bestOut = rank;
                }
            } else if (stillReflex(q, p, g, points)) {
                // Compared only with other vertices of this kind: one at squared distance 100
                // still replaces a plain wedge vertex at 4.
                if (d2 < bestMutual) {
                    *out1 = g;
                    mutual = q.index;
                    bestMutual = d2;
                }
            } else if (mutual == p.index && d2 < bestSingle) {
                *out1 = g;
                single = q.index;
                bestSingle = d2;
            }
        }
        if (g == h->prev) break;
    }
}

// Splits the loop by doubling both ends of the diagonal. Joining 0 and 2 in the loop 0, 1, 2, 3
// gives 0, 1, 2 headed by e1 and 2, 3, 0 headed by e2. Both heads are appended, while the old head
// stays in the list for the caller to erase.
bool ConcaveSplitter::insertDiagonal(unsigned short a, unsigned short b, HalfEdge* head) {
    HalfEdge* ea = findEdge(head, a);
    HalfEdge* eb = findEdge(head, b);
    if (ea == nullptr || eb == nullptr || ea == eb) {
        geom::diagnosticLog() << "Unable to insert diagonal " << a << " -- " << b << std::endl;
        return false;
    }
    // Everything that can throw comes before the first link changes.
    makeRoom(polygons, 2);
    // Both successors are read before relinking, because eb->next and ea->next are overwritten
    // below.
    HalfEdge* afterA = ea->next;
    HalfEdge* afterB = eb->next;
    HalfEdge* e1 = newHalfEdge(a, afterA, eb);
    HalfEdge* e2 = newHalfEdge(b, afterB, ea);
    afterA->prev = e1;
    eb->next = e1;
    afterB->prev = e2;
    ea->next = e2;
    polygons.push_back(e1);
    polygons.push_back(e2);
    return true;
}

// Finds the loop that holds both vertices by itself, for callers that do not know it after earlier
// splits, and replaces its entry with the two halves.
bool ConcaveSplitter::insertDiagonal(unsigned short a, unsigned short b) {
    for (std::size_t k = 0; k < polygons.size(); ++k) {
        HalfEdge* head = polygons[k];
        if (a != b && findEdge(head, a) != nullptr && findEdge(head, b) != nullptr) {
            insertDiagonal(a, b, head);
            // Erased by position, because the insertion may have reallocated the list; the new
            // heads went to the end, so k still names the old loop.
            polygons.erase(polygons.begin() + static_cast<std::ptrdiff_t>(k));
            return true;
        }
    }
    geom::diagnosticLog() << "Unable to insert diagonal " << a << " -- " << b << std::endl;
    return false;
}

// Uses the list as a queue: a split loop is removed and its halves are appended to be examined in
// turn. It ends because each split clears the flag of its vertex first, and no flag is set again
// here.
void ConcaveSplitter::splitPolygons() {
    PointRecords& points = triangulator.points;
    std::size_t k = 0;
    while (k < polygons.size()) {
        HalfEdge* head = polygons[k];
        bool split = false;
        HalfEdge* h = head;
        do {
            Point& p = *points[h->vertex];
            if (p.reflex && polygonReflex(h, points)) {
                p.reflex = false;
                HalfEdge* out1 = nullptr;
                HalfEdge* out2 = nullptr;
                findDiagonals(h, &out1, &out2);
                if (out1 == nullptr && out2 == nullptr) {
                    geom::diagnosticLog() << "ConcaveSplitter::splitPolygons ERROR: we never exit RLBay" << std::endl;
                    error = true;
                    return;
                }
                // The far ends are checked before the diagonal goes in, while the half-edges still
                // have the neighbours that findDiagonals judged them by.
                if (out1 != nullptr) fixReflex(points[out1->vertex].get(), p, out1, points);
                if (out2 != nullptr) fixReflex(points[out2->vertex].get(), p, out2, points);
                // One diagonal when only one side has a candidate; the check
                // of the parts reports it if that leaves the vertex reflex.
                HalfEdge* first = out2 != nullptr ? out2 : out1;
                if (!insertDiagonal(p.index, first->vertex, head)) {
                    error = true;
                    return;
                }
                // The old head now belongs to one of the halves, so keeping its entry would list
                // that part twice.
                polygons.erase(polygons.begin() + static_cast<std::ptrdiff_t>(k));
                // The first cut left p in both halves, so the search picks the half that also
                // contains the second far end.
                if (out1 != nullptr && out2 != nullptr) insertDiagonal(p.index, out1->vertex);
                split = true;
                break;
            }
            h = h->next;
        } while (h != head);
        // After a split the next loop has moved down to position k, so k advances only past a loop
        // that was left whole.
        if (!split) ++k;
    }
}

void ConcaveSplitter::splitSimmetric() {
    const std::size_t n = triangulator.points.size();
    // Leaves with fewer than two points, before points[0] is read.
    if (n / 2 == 0) return;
    // With vertex 0 on the axis vertex i mirrors n - i, else n - 1 - i.
    const std::size_t m = std::fabs(triangulator.points[0]->x) < EPS ? n : n - 1;
    // Half the vertices are enough, since one diagonal serves a vertex and its mirror image. With
    // n = 8, vertex 3 joins 5 when vertex 0 is on the axis (m = 8), and vertex 2 joins 5 when it
    // is not (m = 7).
    for (std::size_t i = 0; i < n / 2; ++i) {
        if (triangulator.points[i]->reflex)
            insertDiagonal(static_cast<unsigned short>(i), static_cast<unsigned short>(m - i));
    }
}

}  // namespace deconcav
