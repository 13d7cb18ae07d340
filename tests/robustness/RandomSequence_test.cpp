// Random sequences of everything a caller does to a work space: pieces and
// tools of every kind made, posed (rigid, tilted, not finite, huge,
// singular), swept, surfaced, split every way, taken out and disposed, in
// random orders. After each step every ray stays sound, no cut adds
// material, a split conserves it (a cutting plane split only loses it) and
// the surface rebuild leaves finite triangles.
//
// The seeds and the step count are fixed; SOLVANTO_RANDOM_SEED and
// SOLVANTO_RANDOM_STEPS run other seeds for longer (scripts/random-sequences.sh).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <Eigen/Geometry>

#include "LogCapture.h"
#include "geometry/J2DProfileList.h"
#include "geometry/JParametric.h"
#include "simulation/RevolutionTestUtil.h"
#include "simulation/SimulationTestUtil.h"
#include "simulation/WorkPiece.h"
#include "simulation/WorkSpace.h"
#include "simulation/tools/Tool.h"
#include "splitting/SplitterPieceDexel.h"
#include "splitting/SplitterPlane.h"
#include "splitting/SplitterProfile.h"

namespace {

using Eigen::Vector3f;
using modifier::Tool;
using modifier::WorkPiece;

// Small caps keep the steps quick. At its cap a make step does nothing, and a split throws its new
// piece away.
constexpr std::size_t kMaxPieces = 3, kMaxTools = 3;

// Falls back when the variable is unset, empty or has anything after the digits: "12x" gives the
// fallback, "12" gives 12.
unsigned long envNumber(const char* name, unsigned long fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const unsigned long n = std::strtoul(v, &end, 10);
    return *end ? fallback : n;
}

// Drives one work space with operations drawn from a single generator. The work space owns the
// items, while the two lists hold plain pointers for picking among them, so each step that adds or
// disposes of an item must update both.
class Sequence {
public:
    explicit Sequence(unsigned seed) : rng(seed) {}

    void run(unsigned long steps) {
        // The counter is a member so that where() can name the step. A failed ASSERT only leaves
        // the method it stands in, so the loop asks for fatal failures itself and stops before
        // using lists that may no longer match the work space.
        for (step = 0; step < steps && !::testing::Test::HasFatalFailure(); ++step) {
            // Both ends are included, so there are twelve equally likely numbers. Posing a tool
            // and sweeping take two each, and the last one poses a tool and cuts at once. Adding
            // or reordering draws anywhere changes what a given seed runs.
            const int op = pick(0, 11);
            switch (op) {
                case 0: makePiece(); break;
                case 1: makeTool(); break;
                case 2: case 3: poseTool(); break;
                case 4: posePiece(); break;
                case 5: case 6: sweep(); break;
                case 7: surface(); break;
                case 8: split(); break;
                case 9: remove(); break;
                case 10: work(); break;
                default: poseTool(); work(); break;
            }
            checkAll(op);
        }
    }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    // The size must not be zero, since that would ask for a range from 0 to -1. Callers test for
    // an empty list first.
    std::size_t index(std::size_t size) { return static_cast<std::size_t>(pick(0, static_cast<int>(size) - 1)); }
    template <typename T>
    T* any(const std::vector<T*>& v) {
        return v.empty() ? nullptr : v[index(v.size())];
    }

    std::unique_ptr<parametric::JParametric> randomShape() {
        // Drawn before the shape is chosen, so every shape uses up these three numbers, even a
        // sphere that needs just one.
        const float a = uniform(0.3f, 3.0f), b = uniform(0.3f, 3.0f), c = uniform(0.3f, 3.0f);
        parametric::J2DProfileList profile;
        switch (pick(0, 6)) {
            case 0: return std::make_unique<parametric::JBox>(a, b, c);
            case 1: return std::make_unique<parametric::JCylinder>(a, 2 * b);
            case 2: return std::make_unique<parametric::JCone>(a, 2 * b);
            case 3: return std::make_unique<parametric::JSphere>(a);
            case 4: return std::make_unique<parametric::JRhombus>(a, b, c);
            case 5:
                // The triangle repeats its first point at the end to close the outline.
                revtest::addLines(profile, {{-a, -b}, {a, -b}, {0, b}, {-a, -b}});
                return std::make_unique<parametric::JExtrusion>(profile, 2 * c);
            default:
                revtest::randomProfile(rng, profile);
                return std::make_unique<parametric::JRevolution>(profile);
        }
    }

    matrix::Transform rigid(float reach) {
        const Eigen::Quaternionf q(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
        matrix::Transform t = matrix::Transform::Identity();
        // Four draws near zero give no usable direction to normalize, so the rotation then stays
        // the identity.
        if (q.norm() > 1e-3f) t.linear() = q.normalized().toRotationMatrix();
        t.translation() = Vector3f(uniform(-reach, reach), uniform(-reach, reach), uniform(-reach, reach));
        return t;
    }

    // A pose of any of the forms a caller may hand over.
    matrix::Transform anyPose() {
        matrix::Transform t = rigid(8.0f);
        // Draws 5 to 9 leave the pose rigid, so about half of the poses are ordinary and cuts
        // still happen between the bad ones.
        switch (pick(0, 9)) {
            case 0: t.linear()(0, 1) += uniform(-0.5f, 0.5f); break;  // tilted: not rigid
            // Rows 0 to 2 and columns 0 to 3 cover the rotation and the translation, so the NaN
            // can land in either. The infinity below stays within the 3 by 3 part.
            case 1: t.matrix()(pick(0, 2), pick(0, 3)) = std::numeric_limits<float>::quiet_NaN(); break;
            case 2: t.translation()[pick(0, 2)] = uniform(-1, 1) > 0 ? 1e30f : -1e30f; break;
            case 3: t.linear().setZero(); break;  // singular
            case 4: t.matrix()(pick(0, 2), pick(0, 2)) = std::numeric_limits<float>::infinity(); break;
            default: break;
        }
        return t;
    }

    void makePiece() {
        if (pieces.size() >= kMaxPieces) return;
        std::unique_ptr<WorkPiece> p;
        testlog::captureLog([&] {
            if (pick(0, 1) == 0) {
                p = simtest::boxStock(uniform(2, 6), uniform(2, 6), uniform(2, 6), uniform(0.3f, 0.6f));
            } else {
                const auto shape = randomShape();
                const float s = uniform(0.2f, 0.5f);
                p = WorkPiece::build(shape.get(), Vector3f(s, s, s));
            }
        });
        // The builder may return nothing for a random shape. The step then passes without a new
        // piece.
        if (!p) return;
        p->setTransform(rigid(2.0f));
        // The pointer is listed before release() empties the unique_ptr; after that line the work
        // space is the owner.
        pieces.push_back(p.get());
        ws.addPiece(p.release());
    }

    void makeTool() {
        if (tools.size() >= kMaxTools) return;
        const auto shape = randomShape();
        std::unique_ptr<Tool> t;
        testlog::captureLog([&] { t = Tool::build(shape.get(), 1.0f); });
        if (!t) return;
        t->setTransform(rigid(6.0f));
        tools.push_back(t.get());
        ws.addTool(t.release());
    }

    void poseTool() {
        // This moves the tool without cutting. The cut comes with the next work(), which may be
        // several steps and poses later.
        if (Tool* t = any(tools)) t->setTransform(anyPose());
    }
    void posePiece() {
        // One time in four the piece gets a pose that may be spoiled; otherwise it stays rigid and
        // close to the origin, within reach of the tools.
        if (WorkPiece* p = any(pieces)) p->setTransform(pick(0, 3) == 0 ? anyPose() : rigid(2.0f));
    }

    // A straight move along one of the tool's own axes, or along any
    // direction, in a few steps, each one cut.
    void sweep() {
        Tool* t = any(tools);
        // Adding steps to a NaN or infinite pose would lead nowhere. Huge finite and singular
        // poses do pass.
        if (!t || !t->pose.matrix().allFinite()) return;
        matrix::Transform pose = t->pose;
        Vector3f dir = Vector3f::Zero();
        if (pick(0, 1) == 0)
            dir[pick(0, 2)] = uniform(-3, 3);
        else
            dir = Vector3f(uniform(-3, 3), uniform(-3, 3), uniform(-3, 3));
        // Turns the direction from the tool's axes into the work space's. With the tool's z axis
        // along x, (0, 0, 2) becomes (2, 0, 0). An all-zero linear part gives a zero step, so the
        // tool then cuts in place.
        const Vector3f step = pose.linear() * dir;
        for (int i = 0, n = pick(1, 4); i < n; ++i) {
            pose.translation() += step;
            t->setTransform(pose);
            work();
        }
    }

    // Cuts: no piece gains material.
    void work() {
        // One length per piece, in list order. Cutting does not touch the list, so the same index
        // finds the same piece afterwards.
        std::vector<double> before;
        for (const WorkPiece* p : pieces) before.push_back(simtest::materialLength(*p));
        testlog::captureLog([&] { ws.performWork(); });
        // The slack is relative plus absolute for rounding in the sums: a length of 1000 may read
        // up to 1000.002. The fixed part matters for a piece that is almost or wholly cut away.
        for (std::size_t i = 0; i < pieces.size(); ++i)
            EXPECT_LE(simtest::materialLength(*pieces[i]), before[i] * (1 + 1e-6) + 1e-3) << where();
    }

    void surface() {
        WorkPiece* p = any(pieces);
        if (!p) return;
        testlog::captureLog([&] { p->createGridFaces(pick(0, 3) == 0); });
        // Vertices and normals are flat arrays of floats read with one index, so the normals must
        // be at least as long as the vertices.
        const auto& v = p->surface.vertices;
        for (std::size_t i = 0; i < v.size(); ++i)
            if (!std::isfinite(v[i]) || !std::isfinite(p->surface.normals[i])) {
                ADD_FAILURE() << "non-finite surface vertex or normal " << where();
                // One report per surface is enough; a bad mesh could otherwise print thousands.
                break;
            }
        // Three vertices make a triangle, so a remainder means an incomplete one.
        EXPECT_EQ(p->surface.vertexCount() % 3, 0u) << where();
    }

    void split() {
        WorkPiece* p = any(pieces);
        if (!p) return;
        const double before = simtest::materialLength(*p);
        // A point in the piece's frame near its material.
        const Vector3f at = p->gridOrigin + Vector3f(uniform(0, 1) * (p->nx - 1) * p->m_delta[0],
                                                     uniform(0, 1) * (p->ny - 1) * p->m_delta[1],
                                                     uniform(0, 1) * (p->nz - 1) * p->m_delta[2]);
        std::unique_ptr<WorkPiece> made;
        // Stays false for the profile and piece splits and whenever no splitter runs, so those
        // must conserve the material.
        bool lossy = false;
        testlog::captureLog([&] {
            switch (pick(0, 2)) {
                case 0: {
                    const Vector3f n = Vector3f(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)).normalized();
                    // Leaves the switch with nothing made. The checks below still run and then
                    // expect the piece to be unchanged.
                    if (!n.allFinite()) break;
                    lossy = pick(0, 1) == 0;
                    // The last coefficient puts the plane through the chosen point: with normal
                    // (0, 0, 1) and a point at z = 3 it is -3.
                    modifier::SplitterPlane s(n[0], n[1], n[2], -n.dot(at), p);
                    made = s.split(lossy);
                    break;
                }
                case 1: {
                    modifier::SplitterProfile s(p, static_cast<std::size_t>(pick(0, 2)), at);
                    if (s.hasPoint()) made = s.split(false);
                    break;
                }
                default: {
                    modifier::SplitterPieceDexel s(p, at);
                    if (s.hasPoint()) made = s.split(false);
                    break;
                }
            }
        });
        // Checked even when no second piece came out, since a split that gives nothing must still
        // leave the source sound.
        EXPECT_TRUE(simtest::piecesRaysAreSound(*p)) << where();
        double after = simtest::materialLength(*p);
        if (made) {
            EXPECT_TRUE(simtest::piecesRaysAreSound(*made)) << where();
            after += simtest::materialLength(*made);
        }
        // Looser than the limit for cuts: a length of 1000 may be off by 0.011.
        const double tol = 1e-5 * before + 1e-3;
        if (lossy)
            EXPECT_LE(after, before + tol) << where();
        else
            EXPECT_NEAR(after, before, tol) << where();
        // At the cap the new piece is destroyed on return, while the source keeps only its
        // remaining part. The totals were compared above, so this loss is not counted as a
        // failure.
        if (made && pieces.size() < kMaxPieces) {
            pieces.push_back(made.get());
            ws.addPiece(made.release());
        }
    }

    // Takes an item out of the work space and disposes of it, or puts it
    // back in (as a new pair: its next cut is at its pose).
    void remove() {
        // With no tools listed, a draw of 0 falls through to the pieces. With no pieces either,
        // the step does nothing.
        if (pick(0, 1) == 0 && !tools.empty()) {
            const std::size_t i = index(tools.size());
            std::unique_ptr<Tool> out = ws.removeTool(tools[i]);
            // The work space must hand back the very item asked for. On a mismatch this returns at
            // once, and the fatal failure ends the run.
            ASSERT_EQ(out.get(), tools[i]);
            // Either the entry goes and the item is destroyed at the end of the block, or the same
            // object returns to the work space and the listed pointer stays valid.
            if (pick(0, 1) == 0)
                tools.erase(tools.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ws.addTool(out.release());
        } else if (!pieces.empty()) {
            const std::size_t i = index(pieces.size());
            std::unique_ptr<WorkPiece> out = ws.removePiece(pieces[i]);
            ASSERT_EQ(out.get(), pieces[i]);
            if (pick(0, 1) == 0)
                pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ws.addPiece(out.release());
        }
    }

    void checkAll(int op) {
        // Looks at every piece, not just the one the step used, so damage shows at the step that
        // caused it. The operation number is the one drawn in run().
        for (const WorkPiece* p : pieces) EXPECT_TRUE(simtest::piecesRaysAreSound(*p)) << where() << " after op " << op;
    }

    std::string where() const { return "at step " + std::to_string(step); }

    std::mt19937 rng;
    unsigned long step = 0;
    modifier::WorkSpace ws{1.0f};  // owns every piece and tool listed below
    // Not owning. An entry left behind after its item is destroyed would dangle, and any() could
    // pick it later.
    std::vector<WorkPiece*> pieces;
    std::vector<Tool*> tools;
};

TEST(RandomSequence, EveryToolKindEverySplitKeepsTheInvariants) {
    const unsigned long seed = envNumber("SOLVANTO_RANDOM_SEED", 0);
    const unsigned long steps = envNumber("SOLVANTO_RANDOM_STEPS", 2500);
    // Zero stands for no seed given and selects the three fixed ones, so seed 0 itself cannot be
    // run.
    const std::vector<unsigned long> seeds = seed ? std::vector<unsigned long>{seed}
                                                  : std::vector<unsigned long>{19, 1907, 424242};
    for (const unsigned long s : seeds) {
        SCOPED_TRACE("seed " + std::to_string(s));
        // The temporary is destroyed at the end of this statement, so each seed starts with an
        // empty work space. A fatal failure under one seed also keeps the later ones from taking a
        // step, because the check in run() covers the whole test.
        Sequence(static_cast<unsigned>(s)).run(steps);
    }
}

}  // namespace
