#include "surface/Refiner.h"

#include <cmath>
#include <limits>

#include <Eigen/Geometry>

#include "geometry/Numeric.h"
#include "surface/CubeTables.h"

namespace modifier {

namespace {

using Eigen::Vector2f;
using Eigen::Vector3f;

constexpr float E = geom::EPS16;
constexpr float PARALLEL_LIMIT = 0.9961946f;  // about cos 5 degrees
constexpr float SMOOTH_LIMIT = 0.8660254f;    // cos 30 degrees
constexpr float OFF_LINE = 0.0001f;
constexpr float COINCIDENT = 0.01f;
constexpr float CORNER_DISTANCE = 0.01f;
constexpr float APEX_DISTANCE = 0.01f;
constexpr float UNDEFINED = std::numeric_limits<float>::max();  // coefficient of an undefined normal

bool nearZero(float value) { return std::fabs(value) < E; }

Vector3f normalize(const Vector3f& v) {
    const float n = v.norm();
    return n > 0.0f ? Vector3f(v / n) : v;
}

// normalize(normalize(b - a) x normalize(c - a)), every coefficient UNDEFINED
// when the cross product has zero length.
Vector3f faceNormal(const Vector3f& a, const Vector3f& b, const Vector3f& c) {
    const Vector3f cross = normalize(b - a).cross(normalize(c - a));
    if (cross.norm() == 0.0f) return Vector3f::Constant(UNDEFINED);
    return normalize(cross);
}

// A face of edge e1 that is also a face of edge e2.
std::uint64_t getCommonFace(std::uint64_t e1, std::uint64_t e2) {
    for (std::uint64_t f : edgeMap[e1])
        if (f == edgeMap[e2][0] || f == edgeMap[e2][1]) return f;
    return edgeMap[e1][0];
}

// Whether q lies more than `distance` from the line through p1 and p2;
// false when p1 and p2 coincide.
bool check2DDistance(const Vector2f& p1, const Vector2f& p2, const Vector2f& q, float distance) {
    const Vector2f d = p2 - p1;
    const float length = d.norm();
    if (length < E) return false;
    const Vector2f w = q - p1;
    return std::fabs(d.x() * w.y() - d.y() * w.x()) / length > distance;
}

bool insideCell(const Vector2f& q, const Vector2f& lo, const Vector2f& hi) {
    return q.x() >= lo.x() && q.x() <= hi.x() && q.y() >= lo.y() && q.y() <= hi.y();
}

bool insideCell(const Vector3f& q, const Vector3f& lo, const Vector3f& hi) {
    return q.x() >= lo.x() && q.x() <= hi.x() && q.y() >= lo.y() && q.y() <= hi.y() && q.z() >= lo.z() &&
           q.z() <= hi.z();
}

bool equals2D(const Vector2f& a, const Vector2f& b) {
    return std::fabs(a.x() - b.x()) < E && std::fabs(a.y() - b.y()) < E;
}

bool equalsVectors(const Vector3f& a, const Vector3f& b, float tolerance) {
    return std::fabs(a.x() - b.x()) < tolerance && std::fabs(a.y() - b.y()) < tolerance &&
           std::fabs(a.z() - b.z()) < tolerance;
}

// The three points lie on one line parallel to a coordinate axis.
bool areAligned(const Vector3f& a, const Vector3f& b, const Vector3f& c) {
    int shared = 0;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) < E && std::fabs(a[i] - c[i]) < E) ++shared;
    return shared >= 2;
}

// t clamped to the parameters that keep the line p + t dir inside the
// rectangle, bound by each axis the line moves along.
float capValue(float t, const Vector2f& p, const Vector2f& dir, const Vector2f& lo, const Vector2f& hi) {
    float lower = -std::numeric_limits<float>::infinity();
    float upper = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 2; ++i) {
        if (nearZero(dir[i])) continue;
        const float ta = (lo[i] - p[i]) / dir[i];
        const float tb = (hi[i] - p[i]) / dir[i];
        lower = std::max(lower, std::min(ta, tb));
        upper = std::min(upper, std::max(ta, tb));
    }
    return std::max(lower, std::min(upper, t));
}

// The parameter of q on the line p + t dir.
float lineParameter(const Vector2f& p, const Vector2f& dir, const Vector2f& q) {
    const float length2 = dir.dot(dir);
    return length2 > 0.0f ? (q - p).dot(dir) / length2 : 0.0f;
}

// The 3D point of (u, v) on a cube face.
Vector3f build3DPoint(std::uint64_t face, std::uint64_t u, std::uint64_t v, const Vector2f& q,
                      const Vector3f& min, const Vector3f& max) {
    Vector3f p;
    const std::uint64_t w = face % 3;
    p[w] = face < 3 ? min[w] : max[w];
    p[u] = q.x();
    p[v] = q.y();
    return p;
}

struct FaceFrame {
    std::uint64_t face, u, v;
    const Vector3f& min;
    const Vector3f& max;
    const Vector3f& n1;
    const Vector3f& n2;
    std::vector<std::unique_ptr<InfoPoint>>& owned;
};

RefinePoint* buildRefinePoint(const FaceFrame& f, const Vector2f& q, bool single) {
    auto point = std::make_unique<RefinePoint>();
    point->position = build3DPoint(f.face, f.u, f.v, q, f.min, f.max);
    point->single = single;
    if (!single) point->buildNormal(f.n1, f.n2);
    RefinePoint* raw = point.get();
    f.owned.push_back(std::move(point));
    return raw;
}

RefinePair buildRefineSingle(const FaceFrame& f, const Vector2f& q) {
    RefinePoint* point = buildRefinePoint(f, q, true);
    return RefinePair{point, point};
}

// A single point at q when it lies off the chord p1 p2, else none.
RefinePair singleOffChord(const FaceFrame& f, const Vector2f& p1, const Vector2f& p2, const Vector2f& q) {
    if (!check2DDistance(p1, p2, q, OFF_LINE)) return RefinePair{};
    return buildRefineSingle(f, q);
}

// Whether r lies on the cube edge of node p: p sits on a border of the face
// (its edge) and r on the same border line. The loop crosses that edge once,
// at p, so a point cut there belongs to the node: elsewhere on the edge it
// would make a step along the edge, or fold the loop back over it. A cut
// lands on the border up to the rounding of a few operations on coordinates
// of the border's size, which can exceed E.
bool onNodeEdge(const FaceFrame& f, const Vector2f& p, const Vector2f& r) {
    const Vector2f lo(f.min[f.u], f.min[f.v]), hi(f.max[f.u], f.max[f.v]);
    for (int i = 0; i < 2; ++i) {
        const float rounding = 8.0f * std::numeric_limits<float>::epsilon() * std::fabs(p[i]);
        if ((p[i] == lo[i] || p[i] == hi[i]) && std::fabs(r[i] - p[i]) < E + rounding) return true;
    }
    return false;
}

// Whether r, cut at the face border, stands for one of the two nodes.
bool atNode(const FaceFrame& f, const Vector2f& p1, const Vector2f& p2, const Vector2f& r) {
    return equals2D(r, p1) || equals2D(r, p2) || onNodeEdge(f, p1, r) || onNodeEdge(f, p2, r);
}

RefinePair buildRefineCouple(const FaceFrame& f, const Vector2f& p1, const Vector2f& p2, const Vector2f& r1,
                             const Vector2f& r2) {
    const bool r1AtNode = atNode(f, p1, p2, r1);
    const bool r2AtNode = atNode(f, p1, p2, r2);
    if (r1AtNode) return r2AtNode ? RefinePair{} : singleOffChord(f, p1, p2, r2);
    if (r2AtNode) return singleOffChord(f, p1, p2, r1);
    if (equals2D(r1, r2)) return singleOffChord(f, p1, p2, r1);
    const bool off1 = check2DDistance(p1, p2, r1, OFF_LINE);
    const bool off2 = check2DDistance(p1, p2, r2, OFF_LINE);
    if (off1 && off2) {
        RefinePoint* first = buildRefinePoint(f, r1, false);
        RefinePoint* second = buildRefinePoint(f, r2, false);
        second->link = first;
        return RefinePair{first, second};
    }
    if (off1) return buildRefineSingle(f, r1);
    if (off2) return buildRefineSingle(f, r2);
    return RefinePair{};
}

// The common point of the tangent planes of three nodes, when it exists and
// lies off the plane through the nodes.
bool getApexPoint(const Node& a, const Node& b, const Node& c, Vector3f& apex) {
    const Vector3f bc = b.normal.cross(c.normal);
    const float det = a.normal.dot(bc);
    if (std::fabs(det) < E) return false;
    const float ra = a.normal.dot(a.position);
    const float rb = b.normal.dot(b.position);
    const float rc = c.normal.dot(c.position);
    apex = (ra * bc + rb * c.normal.cross(a.normal) + rc * a.normal.cross(b.normal)) / det;
    const Vector3f n = faceNormal(a.position, b.position, c.position);
    const float offset = n.x() == UNDEFINED ? UNDEFINED : -n.dot(a.position);
    return std::fabs(n.dot(apex) + offset) > APEX_DISTANCE;
}

void fillBuffer(TriangleBuffer& buffer, ColorId colour, const Vector3f& normal, const Vector3f& point) {
    buffer.addVertex(colour, normal, point);
}

void drawFace(TriangleBuffer& buffer, const InfoPoint& p, const InfoPoint& q, const InfoPoint& s) {
    const Vector3f normal = faceNormal(p.position, q.position, s.position);
    p.fillBuffer(buffer, normal);
    q.fillBuffer(buffer, normal);
    s.fillBuffer(buffer, normal);
}

// Fans a sub-polygon from list[position].
void triangulate(const std::vector<const InfoPoint*>& list, std::size_t position, TriangleBuffer& buffer,
                 const Vector3f& normal) {
    const std::size_t n = list.size();
    if (n < 3) return;
    const std::size_t c = position % n;
    for (std::size_t k = 1; k + 1 < n; ++k) {
        list[c]->fillBuffer(buffer, normal);
        list[(c + k) % n]->fillBuffer(buffer, normal);
        list[(c + k + 1) % n]->fillBuffer(buffer, normal);
    }
}

// The triangles between the two points of every couple and the apex.
void triangulate(RefinePoint* refineHead, TriangleBuffer& buffer, const RefinePoint& apex) {
    RefinePoint* point = refineHead;
    do {
        if (!point->single && point->nextNode && point->link) {
            const RefinePoint& b = *point;
            const RefinePoint& a = *point->link;
            // However close the couple's points, the triangle closes the gap
            // between the sub-polygons that end at them.
            if (!equalsVectors(a.position, b.position, E)) {
                const Vector3f normal = faceNormal(b.position, apex.position, a.position);
                const ColorId colour = b.nextNode->colour ? *b.nextNode->colour : buffer.pieceColor;
                fillBuffer(buffer, colour, normal, b.position);
                fillBuffer(buffer, colour, normal, apex.position);
                fillBuffer(buffer, colour, normal, a.position);
            }
        }
        point = point->link;
    } while (point && point != refineHead);
}

std::size_t ringSize(const RefinePoint* start) {
    std::size_t n = 0;
    const RefinePoint* p = start;
    do {
        ++n;
        p = p->link;
    } while (p && p != start);
    return p ? n : 0;  // an open chain is no ring
}

// Fans one ring of feature points from its last single point.
void drawFaceList(TriangleBuffer& buffer, RefinePoint* ring) {
    if (ringSize(ring) < 3) return;
    RefinePoint* anchor = ring;
    for (RefinePoint* p = ring->link;; p = p->link) {
        if (p->single) anchor = p;
        if (p == ring) break;
    }
    // Points on an axis-parallel line with the anchor and their successor
    // would give flat triangles: pass over them, as long as the ring's
    // outline stays (the point follows the anchor, or lies on that line with
    // its predecessor too); otherwise the triangle between predecessor, point
    // and successor would be lost. The point before the anchor closes the
    // fan's last triangle and has no successor to be flat with.
    std::vector<std::pair<RefinePoint*, RefinePoint*>> dropped;  // (predecessor, point)
    RefinePoint* prev = anchor;
    for (RefinePoint* p = anchor->link; p != anchor && p->link != anchor;) {
        RefinePoint* succ = p->link;
        if (areAligned(anchor->position, p->position, succ->position) &&
            (prev == anchor || areAligned(prev->position, p->position, succ->position))) {
            prev->link = succ;
            dropped.emplace_back(prev, p);
        } else {
            prev = p;
        }
        p = succ;
    }
    for (RefinePoint* p = anchor->link; p->link != anchor; p = p->link) drawFace(buffer, *p->link, *p, *anchor);
    for (auto it = dropped.rbegin(); it != dropped.rend(); ++it) it->first->link = it->second;
}

// Points within COINCIDENT of each other split the ring, but unless they are
// the same point the two rings leave a sliver between them: with P -> a and
// Q -> b before the split, the triangles (P, b, Q) and (Q, a, P) fill it.
void drawSplitSlivers(TriangleBuffer& buffer, RefinePoint& p, RefinePoint& q) {
    // After the exchange P links to b and Q to a.
    const RefinePoint* sliver[2][3] = {{&p, p.link, &q}, {&q, q.link, &p}};
    for (const auto& t : sliver) {
        if (t[1] == t[0] || t[1] == t[2]) continue;
        if (faceNormal(t[0]->position, t[1]->position, t[2]->position).x() == UNDEFINED) continue;
        drawFace(buffer, *t[0], *t[1], *t[2]);
    }
}

// Fans the ring of feature points, split first where two of its points
// coincide.
void triangulate(RefinePoint* refineHead, TriangleBuffer& buffer) {
    std::vector<std::pair<RefinePoint*, RefinePoint*>> exchanges;  // (P, Q), Q starts a new ring
    std::vector<RefinePoint*> rings{refineHead};
    for (std::size_t r = 0; r < rings.size(); ++r) {
        bool split = true;
        while (split) {
            split = false;
            RefinePoint* start = rings[r];
            RefinePoint* p = start;
            do {
                for (RefinePoint* q = p->link; q && q != start; q = q->link) {
                    if (equalsVectors(p->position, q->position, COINCIDENT)) {
                        std::swap(p->link, q->link);
                        if (!equalsVectors(p->position, q->position, E)) drawSplitSlivers(buffer, *p, *q);
                        exchanges.emplace_back(p, q);
                        rings.push_back(q);
                        split = true;
                        break;
                    }
                }
                p = p->link;
            } while (!split && p && p != start);
        }
    }
    for (std::size_t r = 0; r < rings.size(); ++r) drawFaceList(buffer, rings[r]);
    for (auto it = exchanges.rbegin(); it != exchanges.rend(); ++it) std::swap(it->first->link, it->second->link);
}

}  // namespace

void InfoPoint::fillBuffer(TriangleBuffer& buffer, const Vector3f& fallback) const {
    buffer.addVertex(colour ? *colour : buffer.pieceColor, hasNormal ? normal : fallback, position);
}

Node* RefinePoint::fillList(std::vector<const InfoPoint*>& list, const RefinePoint* apex,
                            std::size_t& position) const {
    if (single) position = list.size();
    list.push_back(this);
    if (!link) return nextNode;
    if (apex) {
        position = list.size();
        list.push_back(apex);
    }
    if (link->single && !apex) position = list.size();
    list.push_back(link);
    return link->nextNode;
}

void RefinePoint::buildNormal(const Vector3f& n1, const Vector3f& n2) {
    if (n1.dot(n2) > SMOOTH_LIMIT) {
        normal = normalize(n1 + n2);
        hasNormal = true;
    }
}

void RefinePoint::buildNormal(const Vector3f& n1, const Vector3f& n2, const Vector3f& n3) {
    if (n1.dot(n2) > SMOOTH_LIMIT && n1.dot(n3) > SMOOTH_LIMIT && n2.dot(n3) > SMOOTH_LIMIT) {
        normal = normalize(n1 + n2 + n3);
        hasNormal = true;
    }
}

RefinePair getRefinePoint(std::uint64_t face, std::uint64_t u, std::uint64_t v, const Vector3f& p1,
                          const Vector3f& n1, const Vector3f& p2, const Vector3f& n2, const Vector3f& min,
                          const Vector3f& max, std::vector<std::unique_ptr<InfoPoint>>& owned) {
    const FaceFrame frame{face, u, v, min, max, n1, n2, owned};
    const float x1 = p1[u], y1 = p1[v], x2 = p2[u], y2 = p2[v];
    const float a1 = n1[u], b1 = n1[v], a2 = n2[u], b2 = n2[v];
    const Vector2f q1(x1, y1), q2(x2, y2);
    const Vector2f lo(min[u], min[v]), hi(max[u], max[v]);

    // Tangent lines (nearly) parallel: nothing between the nodes.
    if (std::fabs(a1 * a2 + b1 * b2) > PARALLEL_LIMIT) return RefinePair{};
    if (nearZero(a1) && nearZero(a2)) return RefinePair{};
    if (nearZero(b1) && nearZero(b2)) return RefinePair{};

    // Right-angled corner.
    const bool corner1 = nearZero(b1) && nearZero(a2);
    if (corner1 || (nearZero(a1) && nearZero(b2))) {
        const Vector2f corner = corner1 ? Vector2f(x1, y2) : Vector2f(x2, y1);
        const float da = std::fabs(x1 - x2);
        const float db = std::fabs(y1 - y2);
        if (da * db / std::hypot(da, db) > CORNER_DISTANCE) return buildRefineSingle(frame, corner);
        return RefinePair{};
    }

    // Where the tangent lines meet. In the first four forms one line runs
    // along a face axis; `freeAxis` is the coordinate it moves along and
    // `along` its node.
    Vector2f q;
    int freeAxis = -1;
    Vector2f along;
    if (nearZero(b1)) {
        q = Vector2f(x1, y2 + a2 * (x2 - x1) / b2);
        freeAxis = 1;
        along = q1;
    } else if (nearZero(a1)) {
        q = Vector2f(x2 - b2 * (y1 - y2) / a2, y1);
        freeAxis = 0;
        along = q1;
    } else if (nearZero(a2)) {
        q = Vector2f(x1 - b1 * (y2 - y1) / a1, y2);
        freeAxis = 0;
        along = q2;
    } else if (nearZero(b2)) {
        q = Vector2f(x2, y1 + a1 * (x1 - x2) / b1);
        freeAxis = 1;
        along = q2;
    } else {
        const float d = a2 * b1 - a1 * b2;
        if (nearZero(d)) return RefinePair{};
        const float g = ((x1 - x2) * a1 + (y1 - y2) * b1) / d;
        q = Vector2f(x2 - b2 * g, y2 + a2 * g);
    }

    if (insideCell(q, lo, hi)) {
        if (freeAxis >= 0 && std::fabs(q[freeAxis] - along[freeAxis]) < E) return RefinePair{};
        return singleOffChord(frame, q1, q2, q);
    }

    // The lines meet outside the face: follow each from its node toward the
    // meeting point and stop at the face border.
    const Vector2f dir1(-b1, a1), dir2(-b2, a2);
    const float t1 = capValue(lineParameter(q1, dir1, q), q1, dir1, lo, hi);
    const float t2 = capValue(lineParameter(q2, dir2, q), q2, dir2, lo, hi);
    const Vector2f r1 = q1 + t1 * dir1;
    const Vector2f r2 = q2 + t2 * dir2;
    return buildRefineCouple(frame, q1, q2, r1, r2);
}

RefinePoint* createApex(RefinePoint* refineHead, const Vector3f& min, const Vector3f& max,
                        std::vector<std::unique_ptr<InfoPoint>>& owned) {
    for (RefinePoint* r = refineHead->link; r && r != refineHead; r = r->link) {
        const RefinePoint* r1 = r->link;
        const RefinePoint* r2 = r1 ? r1->link : nullptr;
        if (!r->nextNode || !r1 || !r1->nextNode || !r2 || !r2->nextNode) continue;
        const Node& a = *r->nextNode;
        const Node& b = *r1->nextNode;
        const Node& c = *r2->nextNode;
        Vector3f x;
        if (!getApexPoint(a, b, c, x) || !insideCell(x, min, max)) continue;
        auto apex = std::make_unique<RefinePoint>();
        apex->position = x;
        apex->single = true;
        apex->buildNormal(a.normal, b.normal, c.normal);
        RefinePoint* raw = apex.get();
        owned.push_back(std::move(apex));
        return raw;
    }
    return nullptr;
}

Refiner::Refiner(const Vector3f& min, const Vector3f& max, const DexelNode* const nodes[12], FaceMask faces)
    : min(min), max(max), nodes(nodes), faces(faces) {}

void Refiner::createNodes(const std::uint64_t* edges) {
    Node* last = nullptr;
    for (std::size_t k = 0; k < 12 && edges[k] != LOOP_END; ++k) {
        const std::uint64_t e = edges[k];
        const DexelNode& source = *nodes[e];
        auto node = std::make_unique<Node>();
        node->position = edgePoint(e, min, max, source.height);
        node->normal = source.normal;
        node->colour = source.color;
        node->hasNormal = true;
        node->edge = e;
        Node* raw = node.get();
        owned_.push_back(std::move(node));
        if (last) last->next = raw;
        else head = raw;
        last = raw;
        ++nodeCount;
    }
    if (last) last->next = head;
}

void Refiner::createRefinePoints() {
    RefinePoint* previous = nullptr;  // the last point of the previous refined segment
    Node* n = head;
    do {
        Node* m = n->next;
        const std::uint64_t face = getCommonFace(n->edge, m->edge);
        const RefinePair pair = (faces >> face) & 1u
                                    ? getRefinePoint(face, uvMap[face][0], uvMap[face][1], n->position, n->normal,
                                                     m->position, m->normal, min, max, owned_)
                                    : RefinePair{};
        if (pair.first) {
            if (pair.first == pair.second) ++singleCount;
            else ++coupleCount;
            n->refine = pair.first;
            pair.first->colour = n->colour;
            pair.second->nextNode = m;
            pair.second->colour = m->colour;
            pair.first->link = previous;
            if (!refineHead) refineHead = pair.first;
            previous = pair.second;
        }
        n = m;
    } while (n != head);
    if (refineHead && refineHead != previous) refineHead->link = previous;
}

void Refiner::refineLoop(const std::uint64_t* edges, TriangleBuffer& buffer) {
    createNodes(edges);
    if (nodeCount < 3) return;
    createRefinePoints();
    if (refineHead && singleCount > 2) apex = createApex(refineHead, min, max, owned_);

    Node* start = head;
    std::vector<const InfoPoint*> list;
    for (;;) {
        list.clear();
        std::size_t position = 0;
        for (Node* n = start; n && !n->visited;) {
            n->visited = true;
            list.push_back(n);
            n = n->refine ? n->refine->fillList(list, apex, position) : n->next;
        }
        triangulate(list, position, buffer, start->normal);
        Node* next = start->next;
        while (next != start && next->visited) next = next->next;
        if (next == start) break;
        start = next;
    }

    if (apex) {
        if (coupleCount > 0) triangulate(refineHead, buffer, *apex);
    } else if (2 * coupleCount + singleCount > 2) {
        triangulate(refineHead, buffer);
    }
}

}  // namespace modifier
