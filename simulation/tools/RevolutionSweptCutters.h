#pragma once
// The cutters of a tool of revolution swept sideways by a pure translation.
// They work in the sweep frame: x is the tool axis (the profile's height),
// y lies across the motion and z points back along it, so the current pose
// sits at z = 0 and the previous one at z = L. The swept prism is
// 0 <= x <= H, |y| <= r(x), 0 <= z <= L, r(x) the profile radius at height x.
// Each cutter serves rays of one kind of direction in that frame.

#include <vector>

#include "geometry/J2DProfileList.h"
#include "simulation/tools/Cutter.h"
#include "simulation/tools/RevolutionProfile.h"

namespace modifier {

// True when v < 0 or v > max. Inline: the cutters ask it for every ray.
inline bool posOutside(float v, float max) { return v < 0.0f || v > max; }

// The distances at which a ray with start coordinate o and direction
// component u crosses the slab 0 <= coordinate <= len, with the normals of
// the two travel planes.
void initCap(float& tLo, float& tHi, Eigen::Vector3f& nLo, Eigen::Vector3f& nHi, float o, float len, float u,
             bool positive);

// Subtracts the intersection of [a0, a1] and [b0, b1] (an empty one changes nothing).
bool cutDexel(Dexel& dexel, float a0, float a1, const Eigen::Vector3f& na0, const Eigen::Vector3f& na1, float b0,
              float b1, const Eigen::Vector3f& nb0, const Eigen::Vector3f& nb1);

// Subtracts one pair of strip crossings (a, b) of a ray along x within the
// travel slab [tLo, tHi]; returns true when every later pair lies beyond it.
bool cutWithSolution(Dexel& dexel, float tLo, float tHi, const Eigen::Vector3f& nLo, const Eigen::Vector3f& nHi,
                     float ox, float ux, float sigma, const Solution& a, const Solution& b, bool& changed);

// Each cutter walks the pieces of a row as Cutter::cutPieces does, its own
// cut() called directly rather than through the vtable for every ray.
class RevolutionSweptCutter : public Cutter {
public:
    void setLength(float l) { length = l; }

protected:
    explicit RevolutionSweptCutter(const parametric::J2DProfileList& profile)
        : profileCrossings(profile), crossings(profileCrossings.capacity()), radii(profile) {}

    ProfileCrossings profileCrossings;  // the strip's crossings by distance
    float length = 1.0f;  // L, the travel
    // The strip crossings of the ray being cut: working storage, room for as
    // many as any ray gives, kept between rays so that a ray allocates
    // nothing.
    mutable std::vector<Solution> crossings;
    ProfileRadii radii;  // the profile's radius by height
};

// Rays along the tool axis.
class XCutter : public RevolutionSweptCutter {
public:
    XCutter(const parametric::J2DProfileList& profile, float height, float widest, float narrowest);
    bool cut(Dexel& dexel, const Eigen::Vector3f& o) const override;
    void cutPieces(Dexel& dexel, const Eigen::Vector3f& step, const Eigen::Vector3f& originStep, RowPiece* pieces,
                   std::size_t count) const override;
    void setDirection(const Eigen::Vector3f& u) override { upward = u.x() > 0.0f; }

private:
    float height, widest, narrowest;
    // The heights the strip's crossings keep within, by the ray's distance
    // from the axis's plane y = 0.
    CrossingSpans spans;
    bool upward = true;
};

// Rays across the motion, perpendicular to the axis.
class YCutter : public RevolutionSweptCutter {
public:
    YCutter(const parametric::J2DProfileList& profile, float height);
    bool cut(Dexel& dexel, const Eigen::Vector3f& o) const override;
    void cutPieces(Dexel& dexel, const Eigen::Vector3f& step, const Eigen::Vector3f& originStep, RowPiece* pieces,
                   std::size_t count) const override;
    void setDirection(const Eigen::Vector3f& u) override { upward = u.y() > 0.0f; }

private:
    float height;
    bool upward = true;
};

// Rays along the motion.
class ZCutter : public RevolutionSweptCutter {
public:
    ZCutter(const parametric::J2DProfileList& profile, float height);
    bool cut(Dexel& dexel, const Eigen::Vector3f& o) const override;
    void cutPieces(Dexel& dexel, const Eigen::Vector3f& step, const Eigen::Vector3f& originStep, RowPiece* pieces,
                   std::size_t count) const override;
    void setDirection(const Eigen::Vector3f& u) override { upward = u.z() > 0.0f; }

private:
    // Whether the ray from o meets the swept strip: its x within the tool's
    // heights, its y within the solid's radius there.
    bool meets(const Eigen::Vector3f& o) const;

    float height;
    bool upward = true;
};

// Rays in the plane of the axis and the motion.
class XZCutter : public RevolutionSweptCutter {
public:
    XZCutter(const parametric::J2DProfileList& profile, float height, float widest, float narrowest);
    bool cut(Dexel& dexel, const Eigen::Vector3f& o) const override;
    void cutPieces(Dexel& dexel, const Eigen::Vector3f& step, const Eigen::Vector3f& originStep, RowPiece* pieces,
                   std::size_t count) const override;
    void setDirection(const Eigen::Vector3f& u) override;

private:
    float height, widest, narrowest;
    bool xUp = true, zUp = true;
    float ux = 1.0f, uz = 0.0f;
};

// Rays perpendicular to the axis, oblique to the motion.
class YZCutter : public RevolutionSweptCutter {
public:
    YZCutter(const parametric::J2DProfileList& profile, float height);
    bool cut(Dexel& dexel, const Eigen::Vector3f& o) const override;
    void cutPieces(Dexel& dexel, const Eigen::Vector3f& step, const Eigen::Vector3f& originStep, RowPiece* pieces,
                   std::size_t count) const override;
    void setDirection(const Eigen::Vector3f& u) override;

private:
    float height;
    bool yUp = true, zUp = true;
    float uy = 1.0f, uz = 0.0f;
};

}  // namespace modifier
