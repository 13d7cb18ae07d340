// Randomized differential checks of the update by ends already turned into
// the piece frame (the one the row walks of the perpendicular revolution
// cutter use, with its in-place trim of a ray's last segment), and of the
// update that asks for the tool normals only of the ends it writes, against
// the plain update by the tool's nodes: the same bits on every node, the
// same report.
#include <gtest/gtest.h>

#include <Eigen/Geometry>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "RowWalkCheck.h"
#include "simulation/DexelData.h"

namespace {

using Eigen::Vector3f;
using modifier::Dexel;
using modifier::DexelData;
using modifier::DexelNode;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using rowtest::Draw;

// A node with a drawn unit normal and offset, coloured or not.
DexelNode node(Draw& d, float h) {
    DexelNode n;
    n.height = h;
    n.normal = Vector3f(d.uniform(-1, 1), d.uniform(-1, 1), d.uniform(-1, 1)).normalized();
    n.d = d.uniform(-5, 5);
    if (d.chance(50)) n.color = static_cast<modifier::ColorId>(d.below(4));
    return n;
}

// Segment ends in [-8, 8]: mostly ascending and apart, sometimes touching,
// zero-length, reversed, out of order or not a number; often a single
// segment (the ray whose last segment a cut trims).
std::vector<std::pair<float, float>> layout(Draw& d) {
    std::vector<std::pair<float, float>> out;
    const std::size_t n = d.chance(40) ? 1 : d.below(5);
    float h = d.uniform(-8.0f, -2.0f);
    for (std::size_t i = 0; i < n; ++i) {
        const float lo = d.chance(20) ? h : h + d.uniform(0.0f, 3.0f);
        const float up = d.chance(10) ? lo : lo + d.uniform(0.0f, 4.0f);
        out.emplace_back(lo, up);
        h = up;
    }
    if (d.chance(15) && n > 1) std::swap(out[0], out[n - 1]);
    if (d.chance(5) && n > 0) std::swap(out[d.below(n)].first, out[d.below(n)].second);
    if (d.chance(4) && n > 0) out[d.below(n)].first = kNaN;
    if (d.chance(4) && n > 0) out[d.below(n)].second = kNaN;
    return out;
}

// A cut height: often a segment's end or its neighbour, where the cases of
// the update part.
float cutHeight(Draw& d, const std::vector<float>& ends) {
    if (!ends.empty() && d.chance(45)) {
        const float e = d.oneOf(ends);
        switch (d.below(3)) {
            case 0: return std::nextafter(e, -INFINITY);
            case 1: return std::nextafter(e, INFINITY);
            default: return e;
        }
    }
    return d.uniform(-10.0f, 10.0f);
}

// The normals of a cut turned into the piece frame, handed over on request
// as a cutter does that works them out only for the ends an update writes.
struct AskedNormals {
    const DexelNode &in, &out;
    const Dexel& cursor;
    Vector3f entry() const { return modifier::turnToPiece(cursor.rotation, in.normal); }
    Vector3f exit() const { return modifier::turnToPiece(cursor.rotation, out.normal); }
};

// Random rays and cuts through both updates: `mine` is the update under test
// given the cut's nodes and the cursor, on the ray the cursor holds.
template <typename Update>
void checkAgainstToolNodes(std::uint32_t seed, bool ascendingOnly, Update mine) {
    Draw d(seed);
    for (int trial = 0; trial < 40000; ++trial) {
        const auto segments = layout(d);
        std::vector<float> ends;
        DexelData plain, placed;
        for (const auto& s : segments) {
            ends.insert(ends.end(), {s.first, s.second});
            const DexelNode lo = node(d, s.first), up = node(d, s.second);
            plain.init(lo, up);
            placed.init(lo, up);
        }
        Dexel cursor;
        cursor.color = static_cast<modifier::ColorId>(7 + d.below(3));
        cursor.origin = Vector3f(d.uniform(-3, 3), d.uniform(-3, 3), d.uniform(-3, 3));
        if (d.chance(20)) cursor.origin[d.below(3)] = d.chance(50) ? 0.0f : -0.0f;
        cursor.direction = Vector3f::Unit(static_cast<Eigen::Index>(d.below(3)));
        if (d.chance(50))
            cursor.rotation =
                Eigen::AngleAxisf(d.uniform(-3, 3), Vector3f(d.uniform(-1, 1), d.uniform(-1, 1), 1).normalized())
                    .toRotationMatrix();
        float a = cutHeight(d, ends), b = cutHeight(d, ends);
        if (b < a && (ascendingOnly || d.chance(95))) std::swap(a, b);
        if (ascendingOnly && !(a < b)) continue;
        const DexelNode entry = node(d, a), exit = node(d, b);
        SCOPED_TRACE(testing::Message() << "trial " << trial << " cut [" << a << ", " << b << "]");
        cursor.data = &plain;
        const bool reference = plain.update(entry, exit, cursor);
        cursor.data = &placed;
        ASSERT_EQ(mine(placed, entry, exit, cursor), reference);
        rowtest::expectSameRay(placed, plain);
        if (::testing::Test::HasFailure()) return;
    }
}

TEST(PieceEndsUpdate, UpdatesAsTheToolNodesDo) {
    checkAgainstToolNodes(2027, false, [](DexelData& ray, const DexelNode& entry, const DexelNode& exit,
                                          const Dexel& cursor) {
        return ray.update(DexelData::PieceEnds(entry, exit, cursor), cursor);
    });
}

// The update that asks for the normals only of the ends it writes, for cuts
// of a positive length (the only ones its callers hand over).
TEST(PieceEndsUpdate, UpdateAskingForNormalsUpdatesAsTheToolNodesDo) {
    checkAgainstToolNodes(2029, true, [](DexelData& ray, const DexelNode& entry, const DexelNode& exit,
                                         const Dexel& cursor) {
        return ray.update(entry.height, exit.height, AskedNormals{entry, exit, cursor}, cursor);
    });
}

// Normals that set the cursor's origin when asked, as the perpendicular
// revolution cutter's row walk does: the cursor holds no usable origin until
// the update asks for a normal, which it does before it writes any node.
struct NormalsPlacingOrigin {
    const DexelNode &in, &out;
    Dexel& cursor;
    const Vector3f& origin;
    Vector3f entry() const {
        cursor.origin = origin;
        return modifier::turnToPiece(cursor.rotation, in.normal);
    }
    Vector3f exit() const {
        cursor.origin = origin;
        return modifier::turnToPiece(cursor.rotation, out.normal);
    }
};

TEST(PieceEndsUpdate, UpdateAsksForANormalBeforeItUsesTheCursor) {
    checkAgainstToolNodes(2031, true, [](DexelData& ray, const DexelNode& entry, const DexelNode& exit,
                                         const Dexel& cursor) {
        Dexel unplaced = cursor;
        unplaced.origin = Vector3f(kNaN, kNaN, kNaN);
        return ray.update(entry.height, exit.height, NormalsPlacingOrigin{entry, exit, unplaced, cursor.origin},
                          unplaced);
    });
}

}  // namespace
