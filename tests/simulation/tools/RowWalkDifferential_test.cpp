// Randomized differential checks of the shortcuts a cut takes: each cutter's
// own row walk against a plain loop that cuts the rays one by one (and never
// asks missesRow), and updates that start from a remembered span against
// updates from the head of the ray. Both sides must give the same bits on
// every node and the same report.
#include <gtest/gtest.h>

#include <Eigen/Geometry>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "../RevolutionTestUtil.h"
#include "../RowWalkCheck.h"
#include "../SimulationTestUtil.h"
#include "simulation/tools/BoxCutter.h"
#include "simulation/tools/CylinderCutters.h"
#include "simulation/WorkPiece.h"
#include "simulation/tools/AxisSweep.h"
#include "simulation/tools/RevolutionCutters.h"
#include "simulation/tools/RevolutionProfile.h"
#include "simulation/tools/RevolutionSweptCutters.h"

namespace {

using Eigen::Vector3f;
using modifier::Cutter;
using modifier::Dexel;
using modifier::DexelData;
using modifier::DexelNode;
using modifier::RowCut;
using simtest::Interval;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kSubnormal = 1e-41f;

using rowtest::Draw;

// A coordinate: mostly ordinary, often one of the values where a shortcut
// could part from the plain path (the tool's own heights and radii and their
// neighbours, zeros of both signs, non-finite values, subnormals).
float coordinate(Draw& d, const std::vector<float>& marks) {
    if (d.chance(35)) return d.uniform(-12.0f, 12.0f);
    if (d.chance(25)) return d.chance(50) ? 0.0f : -0.0f;
    const float m = d.oneOf(marks);
    switch (d.below(8)) {
        case 0: return std::nextafter(m, -kInf);
        case 1: return std::nextafter(m, kInf);
        case 2: return -m;
        default: return m;
    }
}

float stepPart(Draw& d) {
    static const std::vector<float> specials = {0.0f, -0.0f, kSubnormal, -kSubnormal, 0.1f, -0.1f, 0.25f, kNaN, kInf};
    if (d.chance(60)) return d.uniform(-1.0f, 1.0f);
    return d.oneOf(specials);
}

// A row step: usually along one axis only (the rows the shortcuts take),
// with zeros of either sign in the others; sometimes any.
Vector3f rowStep(Draw& d) {
    Vector3f step(d.chance(50) ? 0.0f : -0.0f, d.chance(50) ? 0.0f : -0.0f, d.chance(50) ? 0.0f : -0.0f);
    if (d.chance(85)) {
        step[d.below(3)] = stepPart(d);
    } else {
        for (int a = 0; a < 3; ++a) step[a] = stepPart(d);
    }
    return step;
}

// Segments within [-9, 9], ascending and apart, touching, or in any order
// (as the splitters append them), zero-length ones included.
std::vector<Interval> layout(Draw& d) {
    std::vector<Interval> out;
    const std::size_t n = d.below(5);
    float h = d.uniform(-9.0f, -3.0f);
    for (std::size_t i = 0; i < n; ++i) {
        const float lo = d.chance(25) ? h : h + d.uniform(0.0f, 3.0f);
        const float up = d.chance(10) ? lo : lo + d.uniform(0.0f, 4.0f);
        out.emplace_back(lo, up);
        h = up;
    }
    if (d.chance(25)) std::shuffle(out.begin(), out.end(), d.rng());
    return out;
}

// What the piece's own walk would do without the cutter's row walk: every
// non-empty ray cut on its own.
RowCut rayByRay(const Cutter& cutter, Dexel& dexel, const Vector3f& start, const Vector3f& step,
                const Vector3f& originStep, DexelData* rays, std::size_t count) {
    RowCut result;
    Vector3f p = start;
    for (std::size_t n = 0; n < count; ++n) {
        bool changed = false;
        if (!rays[n].isEmpty()) {
            dexel.data = rays + n;
            changed = cutter.cut(dexel, p);
        }
        result.any = result.any || changed;
        result.last = changed;
        p += step;
        dexel.origin += originStep;
    }
    return result;
}

// The cutter's row walk over `own` against the same rays cut one by one on
// `plain`, each from its cursor: the same report and the same bits.
void expectRowAsPlainRays(const Cutter& cutter, Dexel& mineCursor, Dexel& plainCursor, const Vector3f& start,
                          const Vector3f& step, const Vector3f& originStep, std::vector<DexelData>& own,
                          std::vector<DexelData>& plain) {
    const std::size_t count = own.size();
    const RowCut mine = cutter.cutRow(mineCursor, start, step, originStep, own.data(), count);
    const RowCut reference = rayByRay(cutter, plainCursor, start, step, originStep, plain.data(), count);
    ASSERT_EQ(mine.any, reference.any);
    ASSERT_EQ(mine.last, reference.last);
    for (std::size_t n = 0; n < count; ++n) {
        SCOPED_TRACE(n);
        rowtest::expectSameRay(own[n], plain[n]);
        if (::testing::Test::HasFailure()) return;
    }
}

// One piece as cutPieces left it against its rays cut one by one on
// `plain`, from the piece's own start and origin.
void expectPieceAsPlainRays(const Cutter& cutter, Dexel cursor, const modifier::RowPiece& piece,
                            const Vector3f& step, const Vector3f& originStep, DexelData* plain) {
    cursor.origin = piece.origin;
    const RowCut reference = rayByRay(cutter, cursor, piece.start, step, originStep, plain, piece.count);
    ASSERT_EQ(piece.result.any, reference.any);
    ASSERT_EQ(piece.result.last, reference.last);
    for (std::size_t n = 0; n < piece.count; ++n) {
        SCOPED_TRACE(n);
        rowtest::expectSameRay(piece.rays[n], plain[n]);
        if (::testing::Test::HasFailure()) return;
    }
}

// A piece start for a row from `start`: often one with the row's x and y
// bits (the pieces of a row along an axis), sometimes with a zero's sign
// turned or a coordinate drawn afresh.
Vector3f pieceStart(Draw& d, const Vector3f& start, const Vector3f& onRow, const std::vector<float>& marks) {
    Vector3f p = d.chance(50) ? Vector3f(start[0], start[1], onRow[2]) : onRow;
    if (d.chance(60)) return p;
    const int a = static_cast<int>(d.below(3));
    if (d.chance(50) && p[a] == 0.0f)
        p[a] = -p[a];
    else
        p[a] = coordinate(d, marks);
    return p;
}

// The rays of a row handed on as pieces, as the walk over the cells does:
// the cutter's cutPieces against each piece's rays cut one by one from its
// own start and origin.
void expectPiecesAsPlainRays(Cutter& cutter, Draw& d, const Vector3f& start, const Vector3f& step,
                             const Vector3f& originStep, const std::vector<std::vector<Interval>>& layouts,
                             const Dexel& cursor, const std::vector<float>& marks) {
    const std::size_t count = layouts.size();
    std::vector<DexelData> own(count), plain(count);
    for (std::size_t n = 0; n < count; ++n) {
        simtest::fill(own[n], layouts[n]);
        simtest::fill(plain[n], layouts[n]);
    }
    std::vector<modifier::RowPiece> pieces;
    for (std::size_t first = 0; first < count;) {
        const std::size_t n = std::min(count - first, 1 + d.below(9));
        modifier::RowPiece piece{};
        piece.start = pieceStart(d, start, start + static_cast<float>(first) * step, marks);
        piece.origin = cursor.origin + static_cast<float>(first) * originStep;
        piece.rays = own.data() + first;
        piece.count = n;
        pieces.push_back(piece);
        first += n;
    }
    Dexel a = cursor;
    cutter.cutPieces(a, step, originStep, pieces.data(), pieces.size());
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        SCOPED_TRACE(testing::Message() << "piece " << p << " start " << pieces[p].start.transpose());
        const std::size_t first = static_cast<std::size_t>(pieces[p].rays - own.data());
        expectPieceAsPlainRays(cutter, cursor, pieces[p], step, originStep, plain.data() + first);
        if (::testing::Test::HasFailure()) return;
    }
}

std::vector<Vector3f> unitDirections(const std::vector<Vector3f>& raw) {
    std::vector<Vector3f> out;
    for (const Vector3f& v : raw) out.push_back(v.normalized());
    return out;
}

// Random rows through the cutter, each cut by the cutter's row walk and ray
// by ray on a copy: the same bits and the same report.
void expectRowWalksAsPlainRays(Cutter& cutter, const std::vector<Vector3f>& directions,
                               const std::vector<float>& marks, std::uint32_t seed, int rows) {
    Draw d(seed);
    for (int r = 0; r < rows; ++r) {
        const Vector3f u = d.oneOf(directions);
        const Vector3f start(coordinate(d, marks), coordinate(d, marks), coordinate(d, marks));
        const Vector3f step = rowStep(d);
        const std::size_t count = 1 + d.below(24);
        std::vector<DexelData> own(count), plain(count);
        std::vector<std::vector<Interval>> layouts;
        for (std::size_t n = 0; n < count; ++n) {
            layouts.push_back(layout(d));
            simtest::fill(own[n], layouts.back());
            simtest::fill(plain[n], layouts.back());
        }
        Dexel a, b;
        a.color = b.color = 3;
        a.origin = b.origin = Vector3f(d.uniform(-2, 2), d.uniform(-2, 2), d.uniform(-2, 2));
        // The cutters' frame turned into the piece's: as it is, a turn
        // about an axis (zeros in the matrix keep the sign of a zero), or any.
        switch (d.below(3)) {
            case 0: break;
            case 1: a.rotation = b.rotation = Eigen::AngleAxisf(1.5707964f, Vector3f::UnitX()).toRotationMatrix(); break;
            default:
                a.rotation = b.rotation =
                    Eigen::AngleAxisf(d.uniform(-3, 3), Vector3f(d.uniform(-1, 1), d.uniform(-1, 1), 1).normalized())
                        .toRotationMatrix();
        }
        a.direction = b.direction = Vector3f::UnitY();
        const Vector3f originStep(0.0f, 0.0f, 0.125f);
        cutter.setDirection(u);
        SCOPED_TRACE(testing::Message() << "row " << r << " u " << u.transpose() << " start " << start.transpose()
                                        << " step " << step.transpose());
        expectRowAsPlainRays(cutter, a, b, start, step, originStep, own, plain);
        if (::testing::Test::HasFailure()) return;
        Dexel cursor = a;
        cursor.origin = Vector3f(d.uniform(-2, 2), d.uniform(-2, 2), d.uniform(-2, 2));
        expectPiecesAsPlainRays(cutter, d, start, step, originStep, layouts, cursor, marks);
        if (::testing::Test::HasFailure()) return;
    }
}

// Random pieces of rows through the cutter, cut together by cutPieces and
// each ray by ray on a copy. Consecutive pieces mostly share their x and y
// (what a cutter may keep between them) while their starts go up, down or
// back to where an earlier piece was.
void expectPiecesAsPlainRays(Cutter& cutter, const std::vector<Vector3f>& directions,
                             const std::vector<float>& marks, std::uint32_t seed, int rounds) {
    Draw d(seed);
    for (int r = 0; r < rounds; ++r) {
        const Vector3f u = d.oneOf(directions);
        Vector3f step = rowStep(d);
        if (d.chance(70)) step = Vector3f(0.0f, 0.0f, stepPart(d));
        const Vector3f originStep(0.0f, 0.0f, 0.125f);
        const std::size_t pieceCount = 1 + d.below(5);
        std::vector<std::vector<DexelData>> own(pieceCount), plain(pieceCount);
        std::vector<modifier::RowPiece> pieces(pieceCount);
        Vector3f start(coordinate(d, marks), coordinate(d, marks), coordinate(d, marks));
        for (std::size_t p = 0; p < pieceCount; ++p) {
            if (d.chance(15)) start[d.below(2)] = coordinate(d, marks);
            start[2] = d.chance(30) && p > 0 ? pieces[d.below(p)].start[2] : coordinate(d, marks);
            const std::size_t count = 1 + d.below(12);
            own[p] = std::vector<DexelData>(count);
            plain[p] = std::vector<DexelData>(count);
            for (std::size_t n = 0; n < count; ++n) {
                const std::vector<Interval> segments = layout(d);
                simtest::fill(own[p][n], segments);
                simtest::fill(plain[p][n], segments);
            }
            pieces[p] = {start, Vector3f(d.uniform(-2, 2), d.uniform(-2, 2), d.uniform(-2, 2)), own[p].data(), count,
                         RowCut{}};
        }
        Dexel a, b;
        a.color = b.color = 3;
        a.direction = b.direction = Vector3f::UnitY();
        if (d.chance(50))
            a.rotation = b.rotation = Eigen::AngleAxisf(d.uniform(-3, 3), Vector3f(0, 0, 1)).toRotationMatrix();
        cutter.setDirection(u);
        cutter.cutPieces(a, step, originStep, pieces.data(), pieceCount);
        for (std::size_t p = 0; p < pieceCount; ++p) {
            SCOPED_TRACE(testing::Message() << "round " << r << " piece " << p << " start "
                                            << pieces[p].start.transpose() << " step " << step.transpose());
            expectPieceAsPlainRays(cutter, b, pieces[p], step, originStep, plain[p].data());
            if (::testing::Test::HasFailure()) return;
        }
    }
}

const std::vector<float> kBaseMarks = {0.0f, -0.0f, kNaN, kInf, kSubnormal, 0.5f, 1.0f, 2.0f, 3.0f, 4.0f, 8.0f, 10.0f};

std::vector<float> marksWith(std::vector<float> extra) {
    extra.insert(extra.end(), kBaseMarks.begin(), kBaseMarks.end());
    return extra;
}

const std::vector<Vector3f> kAcross = unitDirections({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {3, 4, 0},
                                                      {-0.6f, 0.8f, 0}, {1, 1e-30f, 0}, {1, 0.5f, 0.1f}});

TEST(RowWalkDifferential, CylinderPerpendicular) {
    modifier::CylinderPerpCutter cutter(2, 10);
    for (const float bottom : {0.5f, 0.0f, -0.0f}) {
        SCOPED_TRACE(bottom);
        cutter.bottom = bottom;
        expectRowWalksAsPlainRays(cutter, kAcross, marksWith({std::sqrt(2.0f), 1.2f, 1.6f}), 101, 1500);
    }
}

TEST(RowWalkDifferential, CylinderParallel) {
    modifier::CylinderParallelCutter cutter(2, 10);
    const std::vector<Vector3f> along = {Vector3f::UnitZ(), -Vector3f::UnitZ()};
    for (const float bottom : {0.5f, 0.0f, -0.0f}) {
        SCOPED_TRACE(bottom);
        cutter.bottom = bottom;
        expectRowWalksAsPlainRays(cutter, along, marksWith({std::sqrt(2.0f), 1.2f, 1.6f}), 102, 1500);
    }
}

TEST(RowWalkDifferential, Box) {
    modifier::BoxCutter cutter(-2, 2, -1.5f, 3, 0.0f, 10);
    const std::vector<Vector3f> directions =
        unitDirections({{1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0, 0.6f, 0.8f}, {1e-6f, 0, 1}, {1, 1, 1}});
    expectRowWalksAsPlainRays(cutter, directions, marksWith({-2.0f, -1.5f}), 103, 4000);
    // Faces through zero, of either sign: a zero start of the other sign
    // moves the ends by the sign of a zero.
    cutter.setBounds(-0.0f, 2, -0.0f, 1, -0.0f, 3);
    expectRowWalksAsPlainRays(cutter, directions, marksWith({}), 104, 2000);
    cutter.setBounds(-2, 0.0f, -1, -0.0f, -3, 0.0f);
    expectRowWalksAsPlainRays(cutter, directions, marksWith({}), 105, 2000);
}

TEST(RowWalkDifferential, RevolutionPerpendicular) {
    using revtest::J2DProfileList;
    J2DProfileList ballNose, steps, downward, zeroWall;
    revtest::ballNose(ballNose, 2, 10);
    revtest::addLines(steps, {{0, 0}, {3, 0}, {3, 4}, {1, 4}, {1, 8}, {0, 8}});
    // A wall that runs down before it runs up again, and one at radius zero.
    revtest::addLines(downward, {{0, 0}, {2, 0}, {2, 6}, {2, 3}, {2, 8}, {0, 8}});
    revtest::addLines(zeroWall, {{0, 0}, {-0.0f, 4}, {2, 4}, {2, 8}, {0, 8}});
    std::uint32_t seed = 110;
    for (const J2DProfileList* profile : {&ballNose, &steps, &downward, &zeroWall}) {
        const float height = revtest::profileHeight(*profile);
        modifier::RevolutionPerpCutter cutter(*profile, height);
        std::vector<float> marks = marksWith({6.0f, height});
        for (const auto* e : *profile) marks.insert(marks.end(), {e->p0.x, e->p0.y, e->p1.x, e->p1.y});
        expectRowWalksAsPlainRays(cutter, kAcross, marks, seed++, 2500);
    }
    // A wall from the tool's base up, and tools shorter and taller than
    // their profile: the wall's heights meet the tool's own ends.
    J2DProfileList baseWall;
    revtest::addLines(baseWall, {{2, 0}, {2, 6}, {1, 7}, {0, 7}});
    const float tiny = std::numeric_limits<float>::denorm_min();
    for (const float height : {7.0f, 6.0f, 5.0f, 9.0f, -0.0f, kNaN}) {
        modifier::RevolutionPerpCutter cutter(baseWall, height);
        std::vector<float> marks = marksWith({tiny, 6.0f, 7.0f, height});
        for (const auto* e : baseWall) marks.insert(marks.end(), {e->p0.x, e->p0.y, e->p1.x, e->p1.y});
        SCOPED_TRACE(height);
        expectRowWalksAsPlainRays(cutter, kAcross, marks, seed++, 1500);
        expectPiecesAsPlainRays(cutter, kAcross, marks, seed++, 1500);
    }
    for (const J2DProfileList* profile : {&ballNose, &steps, &downward}) {
        modifier::RevolutionPerpCutter cutter(*profile, revtest::profileHeight(*profile));
        std::vector<float> marks = kBaseMarks;
        for (const auto* e : *profile) marks.insert(marks.end(), {e->p0.x, e->p0.y, e->p1.x, e->p1.y});
        expectPiecesAsPlainRays(cutter, kAcross, marks, seed++, 1500);
    }
    std::mt19937 rng(120);
    for (int i = 0; i < 8; ++i) {
        J2DProfileList profile;
        revtest::randomProfile(rng, profile);
        modifier::RevolutionPerpCutter cutter(profile, revtest::profileHeight(profile));
        std::vector<float> marks = kBaseMarks;
        for (const auto* e : profile) marks.insert(marks.end(), {e->p0.x, e->p0.y, e->p1.x, e->p1.y});
        SCOPED_TRACE(i);
        expectRowWalksAsPlainRays(cutter, kAcross, marks, seed++, 1000);
    }
}

// Segments whose ends lie at the given heights, an ulp off them, or
// anywhere, ascending or in any order.
std::vector<Interval> layoutAt(Draw& d, const std::vector<float>& edges) {
    std::vector<float> ends;
    const std::size_t n = 2 * (1 + d.below(2));
    for (std::size_t i = 0; i < n; ++i) {
        const float e = d.chance(80) ? d.oneOf(edges) : d.uniform(-9.0f, 9.0f);
        ends.push_back(d.chance(50) ? e : std::nextafter(e, d.chance(50) ? kInf : -kInf));
    }
    std::sort(ends.begin(), ends.end());
    std::vector<Interval> out;
    for (std::size_t i = 0; i < n; i += 2) out.emplace_back(ends[i], ends[i + 1]);
    if (d.chance(20)) std::shuffle(out.begin(), out.end(), d.rng());
    return out;
}

// Rows along the axis near the widest radius, through the arcs and up the
// walls of ball- and bull-nosed tools, their segments ending at the rays'
// chord ends, at the ends of the chord of the profile's reach, or an ulp
// from either: the row walk against the rays cut one by one. `tilted` puts
// the rays in a cursor of any rotation, axis, origin and origin step, whose
// every part enters the nodes the walk writes.
void expectChordEndRows(std::uint32_t seed, bool tilted) {
    using revtest::J2DProfileList;
    J2DProfileList ballNose, bullNose;
    revtest::ballNose(ballNose, 2, 10);
    revtest::bullNose(bullNose, 2, 0.5f, 10);
    for (const J2DProfileList* profile : {&ballNose, &bullNose}) {
        modifier::RevolutionPerpCutter cutter(*profile, 10.0f);
        const float reach = modifier::ProfileRadii(*profile).reach();
        Draw d(seed++);
        for (int r = 0; r < 3000; ++r) {
            const Vector3f u = d.oneOf(kAcross);
            cutter.setDirection(u);
            const float across = d.chance(30) ? d.oneOf(std::vector<float>{2.0f, reach, 0.0f})
                                              : d.uniform(0.0f, reach);
            const Vector3f start(d.uniform(-3.0f, 3.0f) * u.x() - across * u.y(),
                                 d.uniform(-3.0f, 3.0f) * u.y() + across * u.x(), d.uniform(-0.5f, 2.5f));
            const Vector3f step(0.0f, 0.0f, d.chance(50) ? d.uniform(0.01f, 0.3f) : -d.uniform(0.01f, 0.3f));
            const float c = start.y() * u.x() - start.x() * u.y(), b = -(start.x() * u.x() + start.y() * u.y());
            const std::size_t count = 1 + d.below(24);
            std::vector<DexelData> own(count), plain(count);
            float z = start.z();
            for (std::size_t n = 0; n < count; ++n, z += step.z()) {
                modifier::Normal2D m;
                const float radius = modifier::getProfileRay(*profile, z, m);
                std::vector<float> edges;
                for (const float reachOf : {radius, reach}) {
                    const float root = std::sqrt(reachOf * reachOf - c * c);
                    edges.insert(edges.end(), {b - root, b + root});
                }
                const std::vector<Interval> segments = layoutAt(d, edges);
                simtest::fill(own[n], segments);
                simtest::fill(plain[n], segments);
            }
            Dexel a, ref;
            a.color = ref.color = 3;
            a.direction = ref.direction = Vector3f::UnitY();
            Vector3f originStep(0.0f, 0.0f, 0.125f);
            if (tilted) {
                for (int i = 0; i < 9; ++i) a.rotation(i / 3, i % 3) = d.uniform(-1.0f, 1.0f);
                a.direction = Vector3f(d.uniform(-1, 1), d.uniform(-1, 1), d.uniform(-1, 1)).normalized();
                a.origin = Vector3f(d.uniform(-20, 20), d.uniform(-20, 20), d.uniform(-20, 20));
                originStep = Vector3f(d.uniform(-1, 1), d.uniform(-1, 1), d.uniform(-1, 1));
                ref.rotation = a.rotation;
                ref.direction = a.direction;
                ref.origin = a.origin;
            }
            SCOPED_TRACE(testing::Message() << "row " << r << " u " << u.transpose() << " start "
                                            << start.transpose() << " step " << step.z());
            expectRowAsPlainRays(cutter, a, ref, start, step, originStep, own, plain);
            if (::testing::Test::HasFailure()) return;
        }
    }
}

TEST(RowWalkDifferential, RevolutionPerpendicularChordEnds) { expectChordEndRows(115, false); }

TEST(RowWalkDifferential, RevolutionPerpendicularChordEndsInAnyCursor) { expectChordEndRows(215, true); }

// ---------------------------------------------------------------------------

std::uint32_t bitsOf(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

DexelNode node(Draw& d, float h, float nz) {
    DexelNode n;
    n.height = h;
    n.normal = Vector3f(d.uniform(-1, 1), d.uniform(-1, 1), nz);
    n.d = d.uniform(-5, 5);
    n.color = static_cast<modifier::ColorId>(d.below(4));
    return n;
}

// A height for a span or an interval: often one of the segments' own ends.
float height(Draw& d, const std::vector<float>& ends) {
    if (d.chance(40) && !ends.empty()) return d.oneOf(ends);
    if (d.chance(5)) return d.oneOf(std::vector<float>{kNaN, -0.0f, 0.0f, kInf, -kInf});
    return d.uniform(-10.0f, 10.0f);
}

// Updates through a span's start leave every ray as updates from its head
// do: unsorted and touching segments, segments with heights that are not
// numbers, intervals within the span (on its ends too), outside it, reversed,
// and intervals that drop or split the segment the start was found at.
TEST(RowWalkDifferential, UpdatesFromASpanStartAsFromTheHead) {
    Draw d(130);
    for (int trial = 0; trial < 10000; ++trial) {
        std::vector<Interval> segments = layout(d);
        if (d.chance(5) && !segments.empty()) segments[d.below(segments.size())].first = kNaN;
        if (d.chance(5) && !segments.empty()) segments[d.below(segments.size())].second = kNaN;
        std::vector<float> ends;
        DexelData plain, started;
        for (const Interval& s : segments) {
            ends.insert(ends.end(), {s.first, s.second});
            const DexelNode lo = node(d, s.first, -1.0f), up = node(d, s.second, 1.0f);
            plain.init(lo, up);
            started.init(lo, up);
        }
        float low = height(d, ends), high = height(d, ends);
        if (d.chance(85) && high < low) std::swap(low, high);
        DexelData::SpanStart start;
        SCOPED_TRACE(testing::Message() << "trial " << trial << " span [" << low << ", " << high << "]");
        ASSERT_EQ(started.wouldChange(low, high, start), plain.wouldChange(low, high));
        Dexel cursorPlain, cursorStarted;
        cursorPlain.data = &plain;
        cursorStarted.data = &started;
        cursorPlain.color = cursorStarted.color = 9;
        cursorPlain.origin = cursorStarted.origin = Vector3f(0.5f, -0.25f, 2.0f);
        const int cuts = 1 + static_cast<int>(d.below(4));
        for (int c = 0; c < cuts; ++c) {
            float a, b;
            if (d.chance(75) && low <= high) {
                // Within the span, its ends and the segments' ends favoured.
                std::vector<float> inside = {low, high};
                for (const float e : ends)
                    if (e >= low && e <= high) inside.push_back(e);
                a = d.chance(50) ? d.oneOf(inside) : low + (high - low) * d.uniform(0, 1);
                b = d.chance(50) ? d.oneOf(inside) : low + (high - low) * d.uniform(0, 1);
                if (b < a && d.chance(90)) std::swap(a, b);
            } else {
                a = height(d, ends);
                b = height(d, ends);
            }
            const DexelNode entry = node(d, a, 1.0f), exit = node(d, b, -1.0f);
            SCOPED_TRACE(testing::Message() << "cut " << c << " [" << a << ", " << b << "]");
            ASSERT_EQ(started.update(entry, exit, cursorStarted, start), plain.update(entry, exit, cursorPlain));
            auto i = started.begin(), j = plain.begin();
            for (; i != started.end() && j != plain.end(); ++i, ++j) {
                for (const auto& [x, y] : {std::pair(&i->m_lower, &j->m_lower), std::pair(&i->m_upper, &j->m_upper)}) {
                    ASSERT_EQ(bitsOf(x->height), bitsOf(y->height));
                    ASSERT_EQ(bitsOf(x->d), bitsOf(y->d));
                    for (int k = 0; k < 3; ++k) ASSERT_EQ(bitsOf(x->normal[k]), bitsOf(y->normal[k]));
                    ASSERT_EQ(x->color, y->color);
                }
            }
            ASSERT_TRUE(i == started.end() && j == plain.end());
        }
    }
}

// ---------------------------------------------------------------------------

// Hands every ray to the cutter it wraps one by one: the piece's walk as it
// is without row walks.
class PlainCutter : public Cutter {
public:
    explicit PlainCutter(Cutter* inner) : inner_(inner) {}
    bool cut(Dexel& dexel, const Vector3f& o) const override { return inner_->cut(dexel, o); }
    void setDirection(const Vector3f& u) override { inner_->setDirection(u); }

private:
    Cutter* inner_;
};

// A pose of the tool in the piece: square turns (mirrored ones too), a turn
// about one axis, or any; the tip anywhere over the stock and beyond its
// sides, on the lattice or off it.
matrix::Transform randomPose(Draw& d, float spacing) {
    matrix::Transform t = matrix::Transform::Identity();
    const int kind = static_cast<int>(d.below(4));
    if (kind == 0 || kind == 1) {
        int axes[3] = {0, 1, 2};
        std::shuffle(axes, axes + 3, d.rng());
        Eigen::Matrix3f m = Eigen::Matrix3f::Zero();
        for (int c = 0; c < 3; ++c) m(axes[c], c) = d.chance(50) ? 1.0f : -1.0f;
        t.linear() = m;
    }
    if (kind == 1 || kind == 2) {
        const Vector3f axis = Vector3f::Unit(static_cast<int>(d.below(3)));
        t.linear() = t.linear() * Eigen::AngleAxisf(d.uniform(-3.2f, 3.2f), axis).toRotationMatrix();
    } else if (kind == 3) {
        t.linear() = Eigen::AngleAxisf(d.uniform(-3.2f, 3.2f),
                                       Vector3f(d.uniform(-1, 1), d.uniform(-1, 1), d.uniform(-1, 1)).normalized())
                         .toRotationMatrix();
    }
    for (int a = 0; a < 3; ++a) {
        const float limit = a == 2 ? 5.0f : 6.0f;
        float v = d.uniform(-limit, limit);
        if (d.chance(30)) v = std::round(v / spacing) * spacing;
        if (d.chance(5)) v = -0.0f;
        t.translation()[a] = v;
    }
    if (d.chance(50)) t.translation()[2] = std::fabs(t.translation()[2]);
    return t;
}

// Every ray of both pieces holds the same bits, every cell the same flag.
void expectSamePieces(const modifier::WorkPiece& a, const modifier::WorkPiece& b) {
    const std::size_t* n = a.counts;
    const struct {
        const DexelData* x;
        const DexelData* y;
        std::size_t size;
    } families[] = {{a.dexelsX.get(), b.dexelsX.get(), n[1] * n[2]},
                    {a.dexelsY.get(), b.dexelsY.get(), n[0] * n[2]},
                    {a.dexelsZ.get(), b.dexelsZ.get(), n[0] * n[1]}};
    for (const auto& f : families)
        for (std::size_t r = 0; r < f.size; ++r) {
            rowtest::expectSameRay(f.x[r], f.y[r]);
            if (::testing::Test::HasFailure()) {
                ADD_FAILURE() << "ray " << r << " of family " << (&f - families);
                return;
            }
        }
    for (std::size_t c = 0; c < a.cellCount(); ++c) ASSERT_EQ(a.cellBuffers[c].dirty, b.cellBuffers[c].dirty) << c;
}

// Cuts in turn at random poses, on one piece with the cutters as they are
// and on another with every ray cut on its own.
template <typename FillCutters>
void expectPieceCutsAsPlainRays(std::uint32_t seed, const matrix::JOBB& toolBox, FillCutters fill) {
    const float spacing = 0.3f;
    auto own = simtest::boxStock(4, 3, 2, spacing);
    auto plain = simtest::boxStock(4, 3, 2, spacing);
    Draw d(seed);
    for (int k = 0; k < 60; ++k) {
        const matrix::Transform rel = randomPose(d, spacing);
        Cutter* cutters[3];
        fill(cutters, rel, d);
        PlainCutter p0(cutters[0]), p1(cutters[1]), p2(cutters[2]);
        Cutter* const plainCutters[3] = {&p0, &p1, &p2};
        matrix::JOBB box = toolBox;
        box.transform(rel);
        own->cut(box, cutters, 4, rel);
        plain->cut(box, plainCutters, 4, rel);
        SCOPED_TRACE(testing::Message() << "cut " << k << "\n" << rel.matrix());
        expectSamePieces(*own, *plain);
        if (::testing::Test::HasFailure()) return;
        if (d.chance(30)) {
            simtest::clearDirty(*own);
            simtest::clearDirty(*plain);
        }
    }
}

TEST(RowWalkDifferential, PiecesCutByCylinders) {
    modifier::CylinderCutterSet set(1.3f, 3);
    expectPieceCutsAsPlainRays(140, matrix::JOBB({0, 0, 1.5f}, {1.3f, 1.3f, 1.5f}),
                               [&](Cutter* out[3], const matrix::Transform& rel, Draw& d) {
                                   const float bottom = d.chance(50) ? 0.0f : d.uniform(0.0f, 2.0f);
                                   set.fill(out, rel.linear().col(2), bottom, 3);
                               });
}

TEST(RowWalkDifferential, PiecesCutByBoxes) {
    modifier::BoxCutter box(-1, 1.5f, -0.5f, 0.5f, 0, 2);
    expectPieceCutsAsPlainRays(141, matrix::JOBB({0.25f, 0, 1}, {1.25f, 0.5f, 1}),
                               [&](Cutter* out[3], const matrix::Transform&, Draw&) { out[0] = out[1] = out[2] = &box; });
}

TEST(RowWalkDifferential, RevolutionParallel) {
    revtest::J2DProfileList ballNose;
    revtest::ballNose(ballNose, 2, 10);
    modifier::RevolutionParallelCutter cutter(ballNose, 10, 2, 0);
    const std::vector<Vector3f> along = {Vector3f::UnitZ(), -Vector3f::UnitZ()};
    const float widest = 2.0f * 1.0001f;
    expectRowWalksAsPlainRays(
        cutter, along,
        marksWith({widest, std::nextafter(widest, 0.0f), std::nextafter(widest, 10.0f), 1.9999f, std::sqrt(2.0f),
                   2.000002f, 1.999998f, 1.4142125f, 1.4142147f}),
        150, 2500);
}

// Two tools of radius 2 and height 10, each with its narrowest radius: a
// ball nose, whose profile reaches the axis, and a bull nose with a flat
// base.
struct NoseTools {
    struct Case {
        const revtest::J2DProfileList* profile;
        float narrowest;
    };
    revtest::J2DProfileList ballNose, bullNose;
    NoseTools() {
        revtest::ballNose(ballNose, 2, 10);
        revtest::bullNose(bullNose, 2, 0.5f, 10);
    }
    std::vector<Case> cases() const { return {{&ballNose, 0.0f}, {&bullNose, 1.5f}}; }
};

// Up to twenty rays of random segments from `start` on, each `step` further,
// handed on as pieces from a random cursor (see expectPiecesAsPlainRays).
void expectRandomPiecesAsPlainRays(Cutter& cutter, Draw& d, const Vector3f& start, const Vector3f& step,
                                   const std::vector<float>& marks) {
    std::vector<std::vector<Interval>> layouts(1 + d.below(20));
    for (auto& l : layouts) l = layout(d);
    Dexel cursor;
    cursor.color = 3;
    cursor.origin = Vector3f(d.uniform(-2, 2), d.uniform(-2, 2), d.uniform(-2, 2));
    if (d.chance(50)) cursor.rotation = Eigen::AngleAxisf(d.uniform(-3, 3), Vector3f(0, 0, 1)).toRotationMatrix();
    expectPiecesAsPlainRays(cutter, d, start, step, Vector3f(0.0f, 0.125f, 0.0f), layouts, cursor, marks);
}

// Pieces of rows along the axis crossing the edges of the parallel cutter's
// bands of distance (the squared widest radius split into 256) and its
// widest radius, mostly in short steps, up and down the axis, for a profile
// that reaches the axis and one with a flat base.
TEST(RowWalkDifferential, RevolutionParallelBandEdges) {
    const NoseTools tools;
    const std::vector<float> marks = marksWith({2.0f, 1.5f, std::nextafter(2.0f, 0.0f), std::nextafter(2.0f, 3.0f)});
    Draw d(151);
    for (const NoseTools::Case& c : tools.cases()) {
        modifier::RevolutionParallelCutter cutter(*c.profile, 10, 2, c.narrowest);
        for (int round = 0; round < 3000; ++round) {
            cutter.setDirection(d.chance(50) ? Vector3f::UnitZ() : Vector3f(-Vector3f::UnitZ()));
            // A start near the edge of a band, or of the last one.
            const float band = d.chance(20) ? 256.0f : static_cast<float>(d.below(257));
            const float rho = 2.000002f * std::sqrt(band / 256.0f) * (1.0f + d.uniform(-2e-6f, 2e-6f));
            const float at = d.uniform(-3.2f, 3.2f), heading = d.uniform(-3.2f, 3.2f);
            const Vector3f start(rho * std::cos(at), rho * std::sin(at), d.uniform(-5.0f, 12.0f));
            const float length = d.chance(50) ? d.uniform(0.0f, 1e-3f) : d.uniform(0.0f, 0.6f);
            Vector3f step(length * std::cos(heading), length * std::sin(heading), 0.0f);
            if (d.chance(30)) step[d.below(2)] = d.chance(50) ? 0.0f : -0.0f;
            if (d.chance(10)) step[2] = d.uniform(-0.5f, 0.5f);
            SCOPED_TRACE(testing::Message() << "narrowest " << c.narrowest << " round " << round << " start "
                                            << start.transpose() << " step " << step.transpose());
            expectRandomPiecesAsPlainRays(cutter, d, start, step, marks);
            if (::testing::Test::HasFailure()) return;
        }
    }
}

// Random rows and pieces through a swept cutter, both ways along `axis`,
// for travels of every kind.
void expectSweptRowsAsPlainRays(modifier::RevolutionSweptCutter& cutter, const Vector3f& axis,
                                const std::vector<float>& marks, std::uint32_t seed) {
    Draw d(seed);
    const std::vector<Vector3f> along = {axis, -axis};
    for (int round = 0; round < 40; ++round) {
        cutter.setLength(d.chance(20) ? 0.0f : d.uniform(0.0f, 3.0f));
        SCOPED_TRACE(testing::Message() << "travel round " << round);
        expectRowWalksAsPlainRays(cutter, along, marks, seed + 100 + static_cast<std::uint32_t>(round), 40);
        expectPiecesAsPlainRays(cutter, along, marks, seed + 200 + static_cast<std::uint32_t>(round), 20);
        if (::testing::Test::HasFailure()) return;
    }
}

const std::vector<float> kSweptMarks = marksWith({2.0f * 1.000001f, std::nextafter(2.0f * 1.000001f, 0.0f),
                                                  std::nextafter(2.0f * 1.000001f, 10.0f), 1.5f,
                                                  std::nextafter(1.5f, 0.0f), std::nextafter(2.0f, 0.0f),
                                                  std::nextafter(2.0f, 3.0f), 2.5f});

// The swept cutter along the axis settles rays by the bands of the distance
// |y| from the axis's plane: random rows and pieces, then pieces whose y
// lies at the edges of the bands and of the widest radius.
TEST(RowWalkDifferential, SweptAlongAxis) {
    const NoseTools tools;
    std::uint32_t seed = 160;
    for (const NoseTools::Case& c : tools.cases()) {
        SCOPED_TRACE(testing::Message() << "narrowest " << c.narrowest);
        modifier::XCutter cutter(*c.profile, 10, 2, c.narrowest);
        expectSweptRowsAsPlainRays(cutter, Vector3f::UnitX(), kSweptMarks, seed);
        Draw d(seed + 1);
        for (int round = 0; round < 2000; ++round) {
            cutter.setLength(d.uniform(0.0f, 3.0f));
            cutter.setDirection(d.chance(50) ? Vector3f::UnitX() : Vector3f(-Vector3f::UnitX()));
            // A y near the edge of a band, or of the last one.
            const float band = d.chance(20) ? 256.0f : static_cast<float>(d.below(257));
            float y = 2.000002f * std::sqrt(band / 256.0f) * (1.0f + d.uniform(-2e-6f, 2e-6f));
            if (d.chance(50)) y = -y;
            const Vector3f start(d.uniform(-5.0f, 12.0f), y, d.uniform(-0.5f, 3.5f));
            Vector3f step(0.0f, 0.0f, d.chance(50) ? d.uniform(-0.6f, 0.6f) : d.uniform(-1e-3f, 1e-3f));
            if (d.chance(30)) std::swap(step[0], step[2]);
            SCOPED_TRACE(testing::Message() << "edge round " << round << " start " << start.transpose() << " step "
                                            << step.transpose());
            expectRandomPiecesAsPlainRays(cutter, d, start, step, kSweptMarks);
            if (::testing::Test::HasFailure()) return;
        }
        seed += 10;
    }
}

// The swept cutter along the axis works out the normal of an end only when
// the update writes it: each ray against the strip's crossings at |y|
// subtracted pair by pair with both nodes built (rays within the narrowest
// radius, cut from base to top, are left out).
TEST(RowWalkDifferential, SweptAlongAxisAsBothNodes) {
    const NoseTools tools;
    Draw d(190);
    for (const NoseTools::Case& c : tools.cases()) {
        modifier::XCutter cutter(*c.profile, 10, 2, c.narrowest);
        const modifier::ProfileCrossings crossings(*c.profile);
        std::vector<modifier::Solution> found(crossings.capacity());
        int cut = 0;
        for (int round = 0; round < 6000; ++round) {
            const float travel = d.uniform(0.0f, 3.0f);
            const bool up = d.chance(50);
            cutter.setLength(travel);
            cutter.setDirection(up ? Vector3f::UnitX() : Vector3f(-Vector3f::UnitX()));
            const Vector3f o(d.uniform(-5.0f, 12.0f), d.chance(80) ? d.uniform(-2.2f, 2.2f) : coordinate(d, kSweptMarks),
                             d.uniform(-0.5f, 3.5f));
            const float a = std::fabs(o.y());
            if (c.narrowest > a) continue;
            DexelData own, plain;
            const std::vector<Interval> segments = layout(d);
            simtest::fill(own, segments);
            simtest::fill(plain, segments);
            Dexel mine, theirs;
            mine.color = theirs.color = 3;
            mine.origin = theirs.origin = Vector3f(d.uniform(-2, 2), d.uniform(-2, 2), d.uniform(-2, 2));
            mine.rotation = theirs.rotation =
                Eigen::AngleAxisf(d.uniform(-3, 3), Vector3f(d.uniform(-1, 1), d.uniform(-1, 1), 1).normalized())
                    .toRotationMatrix();
            mine.direction = theirs.direction = Vector3f::UnitY();
            mine.data = &own;
            theirs.data = &plain;
            const bool changed = cutter.cut(mine, o);
            bool expected = false;
            const std::size_t n = static_cast<std::size_t>(crossings.at(a, found.data()) - found.data());
            if (!modifier::posOutside(o.z(), travel) && 2.0f > a && n != 0 && n % 2 == 0) {
                const float sigma = o.y() > 0.0f ? 1.0f : -1.0f;
                auto normal = [&](const modifier::Solution& s) { return Vector3f(-s.nz, -sigma * s.nr, 0.0f); };
                for (std::size_t i = 0; i < n; i += 2) {
                    const modifier::Solution &lo = found[up ? i : n - 2 - i], &hi = found[up ? i + 1 : n - 1 - i];
                    expected |= up ? modifier::subtractInterval(theirs, lo.z - o.x(), normal(lo), hi.z - o.x(), normal(hi))
                                   : modifier::subtractInterval(theirs, o.x() - hi.z, normal(hi), o.x() - lo.z, normal(lo));
                }
            }
            SCOPED_TRACE(testing::Message() << "narrowest " << c.narrowest << " round " << round << " o "
                                            << o.transpose() << " travel " << travel);
            ASSERT_EQ(changed, expected);
            rowtest::expectSameRay(own, plain);
            if (::testing::Test::HasFailure()) return;
            cut += changed;
        }
        EXPECT_GT(cut, 200);
    }
}

// The swept cutters across the axis build the ends of an interval once for
// the rays, in any piece of the row, that share it: along the motion those
// that share their start's z, across it those that share their y and the
// profile's radius and normal.
TEST(RowWalkDifferential, SweptAcrossAxis) {
    const NoseTools tools;
    std::uint32_t seed = 180;
    for (const NoseTools::Case& c : tools.cases()) {
        SCOPED_TRACE(testing::Message() << "narrowest " << c.narrowest);
        modifier::ZCutter alongMotion(*c.profile, 10);
        modifier::YCutter acrossMotion(*c.profile, 10);
        expectSweptRowsAsPlainRays(alongMotion, Vector3f::UnitZ(), kSweptMarks, seed);
        expectSweptRowsAsPlainRays(acrossMotion, Vector3f::UnitY(), kSweptMarks, seed + 1);
        if (::testing::Test::HasFailure()) return;
        seed += 10;
    }
}

TEST(RowWalkDifferential, PiecesCutByToolsOfRevolution) {
    revtest::J2DProfileList ballNose;
    revtest::ballNose(ballNose, 1.2f, 3.5f);
    modifier::RevolutionPerpCutter perp(ballNose, 3.5f);
    modifier::RevolutionParallelCutter parallel(ballNose, 3.5f, 1.2f, 0.0f);
    // Stands in for the oblique families, which walk no rows of their own.
    modifier::CylinderSkewCutter skew(1.2f, 3.5f);
    expectPieceCutsAsPlainRays(142, matrix::JOBB({0, 0, 1.75f}, {1.2f, 1.2f, 1.75f}),
                               [&](Cutter* out[3], const matrix::Transform& rel, Draw&) {
                                   modifier::chooseCutters(out, rel.linear().col(2), &parallel, &perp, &skew);
                               });
}

// The oblique families of ball- and bull-nose tools: the skew cutter checks
// the spans of a whole row before it cuts any of its rays.
TEST(RowWalkDifferential, PiecesCutBySkewToolsOfRevolution) {
    revtest::J2DProfileList ballNose, bullNose;
    revtest::ballNose(ballNose, 1.2f, 3.5f);
    revtest::bullNose(bullNose, 1.2f, 0.4f, 3.5f);
    std::uint32_t seed = 143;
    for (const revtest::J2DProfileList* profile : {&ballNose, &bullNose}) {
        const float narrowest = profile == &ballNose ? 0.0f : 0.8f;
        modifier::RevolutionPerpCutter perp(*profile, 3.5f);
        modifier::RevolutionParallelCutter parallel(*profile, 3.5f, 1.2f, narrowest);
        const std::unique_ptr<modifier::RevolutionSkewCutter> skew =
            modifier::RevolutionSkewCutter::build(*profile, 3.5f, narrowest, 1.0f);
        expectPieceCutsAsPlainRays(seed++, matrix::JOBB({0, 0, 1.75f}, {1.2f, 1.2f, 1.75f}),
                                   [&](Cutter* out[3], const matrix::Transform& rel, Draw&) {
                                       modifier::chooseCutters(out, rel.linear().col(2), &parallel, &perp,
                                                               skew.get());
                                   });
    }
}

}  // namespace
