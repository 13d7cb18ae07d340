#pragma once
// Shape descriptions: the solids that tools and stock are made of, each in
// its own frame with its bounding box. A shape never changes once built;
// tools and pieces copy what they need from it.

#include <memory>

#include "geometry/J2DProfileList.h"
#include "geometry/JOBB.h"

namespace parametric {

struct FaceArray;

class JParametric {
public:
    virtual ~JParametric() = default;
    JParametric(const JParametric&) = delete;
    JParametric& operator=(const JParametric&) = delete;

    // The bounding box in the shape's own frame: identity axes, equal
    // untransformed and current centres.
    const std::unique_ptr<const matrix::JOBB> obb;

    // The shape tessellated into planar faces, in the shape's frame; a new
    // array owned by the caller, empty for a shape that yields no face.
    virtual std::unique_ptr<FaceArray> createFaceArray() const = 0;

protected:
    explicit JParametric(const matrix::JOBB& box);
};

// |x| <= halfX, |y| <= halfY, 0 <= z <= 2 halfZ.
class JBox : public JParametric {
public:
    JBox(float hx, float hy, float hz);
    std::unique_ptr<FaceArray> createFaceArray() const override;
    const float halfX, halfY, halfZ;
};

// x^2 + y^2 <= radius^2, 0 <= z <= height.
class JCylinder : public JParametric {
public:
    JCylinder(float r, float h);
    std::unique_ptr<FaceArray> createFaceArray() const override;
    const float radius, height;
};

// A base of `radius` on z = 0 and the apex at (0, 0, height).
class JCone : public JParametric {
public:
    JCone(float r, float h);
    std::unique_ptr<FaceArray> createFaceArray() const override;
    const float radius, height;
};

// A ball of `radius` about the origin.
class JSphere : public JParametric {
public:
    explicit JSphere(float r);
    std::unique_ptr<FaceArray> createFaceArray() const override;
    const float radius;
};

// |x|/halfX + |y|/halfY <= 1, 0 <= z <= 2 halfZ.
class JRhombus : public JParametric {
public:
    JRhombus(float hx, float hy, float hz);
    std::unique_ptr<FaceArray> createFaceArray() const override;
    const float halfX, halfY, halfZ;
};

// The region that the profile bounds in the x-y plane, 0 <= z <= height.
class JExtrusion : public JParametric {
public:
    // Holds clones of the elements of `source`; the box spans their extents.
    JExtrusion(const J2DProfileList& source, float h);
    std::unique_ptr<FaceArray> createFaceArray() const override;
    const float height;
    const J2DProfileList profile;
};

// The profile (x the distance from the z axis, y the height) turned about
// the z axis. The box assumes the profile starts at height 0.
class JRevolution : public JParametric {
public:
    // Holds clones of the elements of `source`.
    explicit JRevolution(const J2DProfileList& source);
    std::unique_ptr<FaceArray> createFaceArray() const override;

    // The sum of the elements' rises, p1.y - p0.y, in list order.
    float getHeight() const;
    // out[0] = out[1] = the largest getXMax() of the elements, at least -1;
    // out[2] = half the height.
    void getSemiExensions(float* out) const;

    const J2DProfileList profile;
};

}  // namespace parametric
