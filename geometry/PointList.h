#pragma once
// A polygon of the plane: an ordered list of points that it owns, closed by
// the edge from the last point back to the first.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "geometry/J2DPoint.h"

namespace parametric {

class PointList {
public:
    PointList() = default;
    // Copies of the points of v, in order; v's points stay with their owner.
    explicit PointList(const std::vector<J2DPoint*>& v);
    PointList(const PointList& other);
    PointList(PointList&& other) noexcept = default;
    PointList& operator=(const PointList& other);
    PointList& operator=(PointList&& other) noexcept = default;
    ~PointList() = default;

    std::size_t number() const { return points.size(); }

    // The point at index i; no bounds check (0 <= i < number()). The pointer
    // stays valid until that point is removed or the list cleared or destroyed.
    J2DPoint* p(int i) { return points[static_cast<std::size_t>(i)].get(); }
    const J2DPoint* p(int i) const { return points[static_cast<std::size_t>(i)].get(); }
    // The point at index i modulo number(), for i >= 0 on a non-empty list.
    J2DPoint* pn(int i) { return points[wrap(i)].get(); }
    const J2DPoint* pn(int i) const { return points[wrap(i)].get(); }

    void add(float x, float y);
    void add(const J2DPoint& q);
    // Appends copies of the points of v, in order.
    void addAll(std::vector<J2DPoint*> v);
    // Deletes the point at index i (no bounds check) and closes the gap.
    void remove(int i);
    void clear() { points.clear(); }

    // Whether the polygon turns counterclockwise (x right, y up), judged at
    // its lowest vertex; false for fewer than three points.
    bool isCCWPolygon() const;
    // Whether two edges that do not follow each other meet. Writes a report
    // of the first such pair to the log.
    bool isSelfCrossingPolygon() const;

    // One line "(x y)" per point.
    void print(std::ostream& os) const;

private:
    std::size_t wrap(int i) const { return static_cast<std::size_t>(static_cast<std::uint64_t>(i) % points.size()); }

    std::vector<std::unique_ptr<J2DPoint>> points;
};

// Whether segments p1q1 and p2q2 come closer than 2^-16; touching counts.
bool testIntersection(const J2DPoint& p1, const J2DPoint& q1, const J2DPoint& p2, const J2DPoint& q2);

// 0 below 2^-16, 1 above 1 - 2^-16, x otherwise.
float clamp(float x);

}  // namespace parametric
