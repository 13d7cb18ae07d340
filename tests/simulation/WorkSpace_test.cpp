/*
 * Checks how a workspace pairs tools with pieces, steps them and passes ownership in and out,
 * along with the colour packing and rigid transform arithmetic they use. A recording tool takes
 * the place of a real cutter: performWork calls its cut with the tool's pose in the piece frame
 * and the motion since the previous step, and the tests read those records back. In the workspace
 * tests items are made with new and handed over as raw pointers, and removal returns a unique_ptr.
 * Their poses are pure translations by exactly representable amounts, so whole matrices are
 * compared without a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ios>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "geometry/Color.h"
#include "geometry/Numeric.h"
#include "simulation/ColorId.h"
#include "simulation/RigidTransform.h"
#include "simulation/tools/Tool.h"
#include "simulation/WorkPiece.h"
#include "simulation/WorkSpace.h"
#include "RandomPose.h"
#include "SimulationTestUtil.h"

namespace {

using matrix::Transform;
using modifier::ColorId;
using modifier::WorkPiece;
using modifier::WorkSpace;
using testlog::captureLog;
using simtest::translation;

// Constructions less destructions of RecordingTool. Tests take the value beforehand and compare
// against it, which shows whether the workspace deleted a tool or only let go of it.
int liveTools = 0;

// Records every cut it is asked for.
class RecordingTool : public modifier::Tool {
public:
    // The transforms are held by value, so a record keeps the poses of its own step even when the
    // workspace updates its pairs later. The piece is a plain pointer, for comparing identity, and
    // is not owned.
    struct Call {
        WorkPiece* piece;
        Transform rel, motion;
    };
    RecordingTool() { ++liveTools; }
    ~RecordingTool() override { --liveTools; }
    void cut(WorkPiece& piece, const Transform& rel, const Transform& motion) override {
        calls.push_back({&piece, rel, motion});
    }
    std::vector<Call> calls;
};

// The caller owns the result until a workspace accepts it.
WorkPiece* newPiece() { return new WorkPiece(matrix::JOBB(), 9, 9, 9, Eigen::Vector3f(1, 1, 1)); }

// An exact comparison, with no tolerance for rounding. A negative zero still passes, since it
// compares equal to zero.
bool isIdentity(const Transform& t) { return t.matrix() == Eigen::Matrix4f::Identity(); }

TEST(ColorIdPacking, NamedColoursGiveTheirBytesRedLowest) {
    struct Case {
        geom::Color c;
        ColorId id;
    };
    // The last row shows that fractions are cut off, not rounded: 0.5 * 255 = 127.5 gives 0x7F and
    // 0.25 * 255 = 63.75 gives 0x3F.
    const Case cases[] = {
        {geom::COLOR_WHITE, 0xFFFFFF},     {geom::COLOR_RED, 0x0000FF},        {geom::COLOR_GREEN, 0x00FF00},
        {geom::COLOR_BLUE, 0xFF0000},      {geom::COLOR_PINK, 0xCBC0FF},       {geom::COLOR_ORANGE, 0x00A5FF},
        {geom::COLOR_DEEP_PINK, 0x9314FF}, {geom::COLOR_CYAN, 0xFFFF00},       {geom::COLOR_YELLOW, 0x00FFFF},
        {geom::COLOR_DARK_GRAY, 0xA9A9A9}, {geom::COLOR_GRAY, 0x808080},       {geom::COLOR_SILVER, 0xC0C0C0},
        {geom::Color(0.5f, 0.25f, 0.0f), 0x003F7F},
    };
    for (const Case& k : cases) EXPECT_EQ(modifier::packColor(k.c), k.id) << std::hex << k.id;
}

TEST(ColorIdPacking, OutOfRangeChannelsAreDefinedAndUnclamped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(modifier::packColor(geom::Color(nan, nan, nan)), 0u);
    // 2 * 255 = 510 spills one bit into the green byte.
    EXPECT_EQ(modifier::packColor(geom::Color(2.0f, 0.0f, 0.0f)), 510u);
    // -1 * 255 = -255, as a two's complement pattern over the other bytes.
    EXPECT_EQ(modifier::packColor(geom::Color(-1.0f, 0.0f, 0.0f)), static_cast<ColorId>(-255));
    // A huge channel saturates to the largest 32-bit value before shifting.
    EXPECT_EQ(modifier::packColor(geom::Color(inf, 0.0f, 0.0f)), 0x7FFFFFFFu);
    // The saturated value is shifted like any other, so its upper bits fall off the 32-bit id:
    // 0x7FFFFFFF << 16 leaves 0xFFFF0000.
    EXPECT_EQ(modifier::packColor(geom::Color(0.0f, 0.0f, 1e30f)), 0x7FFFFFFFu << 16);
}

TEST(WorkItem, PoseSettersCopyAndMarkMoved) {
    RecordingTool tool;
    // Cleared first, so that the flag seen below can only come from the setter.
    tool.moved = false;
    float m[16];
    for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(i) * 0.5f;
    tool.setTransform(m);
    EXPECT_TRUE(tool.moved);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(tool.pose.data()[i], m[i]);
    // The array is read column by column, so the translation is entries 12 to 14: 12 * 0.5 = 6, 13
    // * 0.5 = 6.5 and 14 * 0.5 = 7.
    EXPECT_EQ(tool.pose.translation(), Eigen::Vector3f(6.0f, 6.5f, 7.0f));

    tool.moved = false;
    tool.setActive(false);
    EXPECT_FALSE(tool.active);
    // Switching an item on or off is not a move, so the flag stays clear.
    EXPECT_FALSE(tool.moved);
    tool.setTransform(translation(1, 2, 3));
    EXPECT_TRUE(tool.moved);

    tool.setColor(geom::COLOR_RED);
    EXPECT_EQ(tool.colorId, 255u);
    EXPECT_EQ(tool.sweptGap, 0.0001f);
}

TEST(RelativeTransform, ToolPoseInThePieceFrame) {
    Transform out;
    // The tool's pose comes second and the piece's third; with the piece at the identity the
    // tool's pose comes back unchanged.
    matrix::getRelativeTransform(out, translation(1, 2, 3), Transform::Identity());
    EXPECT_EQ(out.matrix(), translation(1, 2, 3).matrix());

    Transform rz = Transform::Identity();  // 90 degrees about z
    rz.linear() << 0, -1, 0,  //
        1, 0, 0,              //
        0, 0, 1;
    rz.translation() = Eigen::Vector3f(5, 0, 0);
    matrix::getRelativeTransform(out, Transform::Identity(), rz);
    // The offset is -(R^T * t): R^T takes (5, 0, 0) to (0, -5, 0), and negating that gives the 5
    // in the second row.
    Eigen::Matrix4f expected;  // -90 degrees about z, then the piece's offset undone
    expected << 0, 1, 0, 0,    //
        -1, 0, 0, 5,           //
        0, 0, 1, 0,            //
        0, 0, 0, 1;
    EXPECT_EQ(out.matrix(), expected);

    Transform general = rz * translation(0.3f, -2.0f, 7.0f);
    // Replaces the rotation only; the translation worked out on the line before stays.
    general.linear() = Eigen::AngleAxisf(0.7f, Eigen::Vector3f(1, 2, 3).normalized()).toRotationMatrix();
    matrix::getRelativeTransform(out, general, general);
    // A float rotation times its own transpose is only nearly the identity, so this check needs a
    // tolerance, while the last row below must be exact.
    EXPECT_LT((out.matrix() - Eigen::Matrix4f::Identity()).cwiseAbs().maxCoeff(), 1e-5f);
    EXPECT_EQ(out.matrix().row(3), Eigen::RowVector4f(0, 0, 0, 1));
}

// The inverse and the relative pose as plain sums, entry by entry, in the
// order the library's forms promise.
Eigen::Matrix4f plainInverse(const Eigen::Matrix4f& m) {
    Eigen::Matrix4f inv;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) inv(i, j) = m(j, i);
        // Float addition is not associative, so the terms must stay in this order for the bits to
        // match.
        inv(i, 3) = -(m(0, i) * m(0, 3) + m(1, i) * m(1, 3) + m(2, i) * m(2, 3));
    }
    // Written as constants, so whatever the last row of m holds has no effect on the inverse.
    inv.row(3) << 0.0f, 0.0f, 0.0f, 1.0f;
    return inv;
}

Eigen::Matrix4f plainRelative(const Eigen::Matrix4f& a, const Eigen::Matrix4f& b) {
    const Eigen::Matrix4f inv = plainInverse(b);
    Eigen::Matrix4f r;
    // All four products are summed, even those with the 0 and 1 of the inverse's last row.
    // Dropping them would change results where a holds an infinity or NaN, as 0 * infinity is NaN,
    // and could change the sign of a zero.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            r(i, j) = inv(i, 0) * a(0, j) + inv(i, 1) * a(1, j) + inv(i, 2) * a(2, j) + inv(i, 3) * a(3, j);
    return r;
}

// Every entry with the same bits; a NaN matches any NaN (its sign and payload
// follow the order in which the compiler hands the operands over).
void expectSameBits(const Eigen::Matrix4f& expected, const Transform& actual, int trial) {
    for (int n = 0; n < 16; ++n) {
        const float e = expected.data()[n], a = actual.data()[n];
        if (std::isnan(e) && std::isnan(a)) continue;
        // Comparing bits tells 0 from -0, which == would not. A failed ASSERT leaves only this
        // helper, so the trial loop in the caller goes on.
        ASSERT_TRUE(geom::sameBits(e, a)) << "trial " << trial << ", entry " << n << ": " << std::hexfloat << e
                                          << " against " << a;
    }
}

TEST(RelativeTransform, SameBitsAsThePlainSums) {
    // Rigid poses far from and near the origin, and matrices of any entries:
    // zeros of both signs, tiny and huge values, infinities and NaN, rows
    // other than 0, 0, 0, 1.
    std::mt19937 rng(20261218);
    // 1e-41 and -3e-39 are subnormal, so flushing them to zero would show up; the product of two
    // entries such as 1e30 overflows to infinity.
    const float specials[] = {0.0f, -0.0f, 1.0f, -1.0f, 1e-41f, -3e-39f, 1e30f, -7e25f,
                              std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(), 0.5f};
    std::uniform_real_distribution<float> coordinate(-300.0f, 300.0f);
    // The range is twice the size of the table, so about half of the draws fall past its end and
    // leave the entry as it was. With 12 specials, draws 0 to 11 replace and 12 to 23 keep.
    std::uniform_int_distribution<int> pick(0, 2 * static_cast<int>(std::size(specials)) - 1);
    auto randomMatrix = [&](int kind) {
        Transform t = simtest::randomRotation(rng);
        t.translation() = Eigen::Vector3f(coordinate(rng), coordinate(rng), coordinate(rng));
        if (kind == 1) t.translation() *= 1e4f;
        if (kind == 2) {
            for (int n = 0; n < 16; ++n) {
                const int k = pick(rng);
                if (k < static_cast<int>(std::size(specials))) t.data()[n] = specials[k];
            }
        }
        return t;
    };
    for (int trial = 0; trial < 6000; ++trial) {
        // Nine trials in a row go through all pairings of the three kinds: trial 5, for instance,
        // gives a kind 5 % 3 = 2 and b kind 5 / 3 = 1.
        const Transform a = randomMatrix(trial % 3), b = randomMatrix((trial / 3) % 3);
        expectSameBits(plainInverse(b.matrix()), matrix::rigidInverse(b), trial);
        Transform out;
        matrix::getRelativeTransform(out, a, b);
        expectSameBits(plainRelative(a.matrix(), b.matrix()), out, trial);
        // The result may overwrite either operand.
        Transform first = a, second = b;
        matrix::getRelativeTransform(first, first, b);
        expectSameBits(plainRelative(a.matrix(), b.matrix()), first, trial);
        matrix::getRelativeTransform(second, a, second);
        expectSameBits(plainRelative(a.matrix(), b.matrix()), second, trial);
    }
}

class WorkSpaceTest : public ::testing::Test {
protected:
    WorkSpace ws{0.25f};
};

TEST_F(WorkSpaceTest, WithoutPairsNothingIsCutButMovedFlagsClear) {
    auto* tool = new RecordingTool;
    ws.addTool(tool);
    EXPECT_TRUE(ws.getPairs().empty());
    // The result tells whether something was cut, not whether a step was taken: the moved flag is
    // cleared although the call returns false.
    EXPECT_FALSE(ws.performWork());
    EXPECT_FALSE(tool->moved);
    EXPECT_EQ(ws.getPrecision(), 0.25f);
}

TEST_F(WorkSpaceTest, PairsFollowTheOrderOfAdding) {
    auto* t1 = new RecordingTool;
    auto* t2 = new RecordingTool;
    auto* t3 = new RecordingTool;
    WorkPiece* p = newPiece();
    ws.addTool(t1);
    ws.addTool(t2);
    // Adding the piece pairs it with t1 and t2 in the order they were added; t3 gets its pair when
    // it is added itself. The null items after that are ignored and make no pair.
    ws.addPiece(p);
    ws.addTool(t3);
    ws.addTool(nullptr);
    ws.addPiece(nullptr);
    ASSERT_EQ(ws.getPairs().size(), 3u);
    EXPECT_EQ(ws.getPairs()[0].tool, t1);
    EXPECT_EQ(ws.getPairs()[1].tool, t2);
    EXPECT_EQ(ws.getPairs()[2].tool, t3);
    for (const modifier::ItemPair& pair : ws.getPairs()) EXPECT_EQ(pair.piece, p);
}

TEST_F(WorkSpaceTest, RemovingAToolDropsExactlyItsPairsAndHandsItBack) {
    auto* t1 = new RecordingTool;
    auto* t2 = new RecordingTool;
    WorkPiece* p1 = newPiece();
    WorkPiece* p2 = newPiece();
    ws.addTool(t1);
    ws.addPiece(p1);
    ws.addTool(t2);
    ws.addPiece(p2);  // pairs: (t1,p1) (t2,p1) (t1,p2) (t2,p2)
    const int before = liveTools;
    // Keeps the tool alive until the end of the test, so t1 can still be read below and the live
    // count does not drop.
    const std::unique_ptr<modifier::Tool> back = ws.removeTool(t1);
    EXPECT_EQ(back.get(), t1);
    EXPECT_EQ(t1->owner, nullptr);
    // What is left is (t2,p1) and (t2,p2), still in their former order.
    ASSERT_EQ(ws.getPairs().size(), 2u);
    EXPECT_EQ(ws.getPairs()[0].piece, p1);
    EXPECT_EQ(ws.getPairs()[1].piece, p2);
    EXPECT_EQ(ws.getPairs()[0].tool, t2);
    EXPECT_EQ(liveTools, before);
    EXPECT_EQ(ws.removeTool(t1), nullptr);  // not held any more: nothing happens
    EXPECT_EQ(ws.getTools().size(), 1u);
    const std::unique_ptr<WorkPiece> backPiece = ws.removePiece(p1);
    EXPECT_EQ(backPiece.get(), p1);
    ASSERT_EQ(ws.getPairs().size(), 1u);
    EXPECT_EQ(ws.getPairs()[0].piece, p2);
}

// An item belongs to one workspace at a time: adding it again, here or
// elsewhere, is refused with a log line and changes nothing; once removed it
// can go elsewhere.
TEST_F(WorkSpaceTest, AnOwnedItemIsNotAddedTwice) {
    auto* tool = new RecordingTool;
    WorkPiece* piece = newPiece();
    ASSERT_TRUE(ws.addTool(tool));
    ASSERT_TRUE(ws.addPiece(piece));
    EXPECT_EQ(tool->owner, &ws);
    EXPECT_EQ(piece->owner, &ws);
    WorkSpace other(1.0f);
    // Starts as true so that the false seen afterwards must come from the refused call.
    bool added = true;
    EXPECT_EQ(captureLog([&] { added = ws.addTool(tool); }), "addTool refused: the tool belongs to a workspace\n");
    EXPECT_FALSE(added);
    EXPECT_EQ(captureLog([&] { added = other.addPiece(piece); }),
              "addPiece refused: the piece belongs to a workspace\n");
    EXPECT_FALSE(added);
    EXPECT_EQ(ws.getPairs().size(), 1u);
    EXPECT_TRUE(other.getPieces().empty());
    EXPECT_EQ(piece->owner, &ws);

    // The removal has to come first: it clears the owner, without which the other workspace would
    // refuse the piece.
    EXPECT_TRUE(other.addPiece(ws.removePiece(piece).release()));
    EXPECT_EQ(piece->owner, &other);
    EXPECT_TRUE(ws.getPairs().empty());
}

TEST_F(WorkSpaceTest, ClearDeletesEverythingItHolds) {
    const int before = liveTools;
    ws.addTool(new RecordingTool);
    ws.addTool(new RecordingTool);
    ws.addPiece(newPiece());
    EXPECT_EQ(liveTools, before + 2);
    ws.clear();
    EXPECT_EQ(liveTools, before);
    EXPECT_TRUE(ws.getPairs().empty());
    EXPECT_TRUE(ws.getPieces().empty());
}

TEST_F(WorkSpaceTest, ItemsThatDidNotMoveAreCutAgainWithoutMotion) {
    auto* tool = new RecordingTool;
    WorkPiece* piece = newPiece();
    tool->setTransform(translation(1, 2, 3));
    ws.addTool(tool);
    ws.addPiece(piece);
    EXPECT_TRUE(ws.performWork());
    // Nothing has moved since the first step, yet the pair is cut again at its stored pose and the
    // call still returns true.
    EXPECT_TRUE(ws.performWork());
    ASSERT_EQ(tool->calls.size(), 2u);
    EXPECT_EQ(tool->calls[1].piece, piece);
    EXPECT_EQ(tool->calls[1].rel.matrix(), translation(1, 2, 3).matrix());
    EXPECT_TRUE(isIdentity(tool->calls[1].motion));
    EXPECT_FALSE(tool->moved);
    EXPECT_FALSE(piece->moved);
}

TEST_F(WorkSpaceTest, MotionIsThePreviousPoseSeenFromTheCurrentOne) {
    auto* tool = new RecordingTool;
    WorkPiece* piece = newPiece();
    ws.addTool(tool);
    ws.addPiece(piece);
    piece->setTransform(translation(0, 0, -5));
    tool->setTransform(translation(1, 0, 0));
    // This step sets the pose that the next motion is measured from.
    ws.performWork();
    tool->setTransform(translation(1.5f, 0, 0));
    ws.performWork();
    ASSERT_EQ(tool->calls.size(), 2u);
    // In the piece frame the tool is at z = 0 - (-5) = 5. Its x goes from 1 to 1.5 between the
    // steps, so the motion is 0.5 along x.
    EXPECT_EQ(tool->calls[1].rel.matrix(), translation(1.5f, 0, 5).matrix());
    EXPECT_EQ(tool->calls[1].motion.matrix(), translation(0.5f, 0, 0).matrix());
}

// A tool made at the identity and then placed: its first step cuts at the
// placed pose without sweeping from the identity.
TEST_F(WorkSpaceTest, AFreshPairCutsAtItsPoseOnly) {
    auto* tool = new RecordingTool;
    WorkPiece* piece = newPiece();
    ws.addPiece(piece);
    ws.addTool(tool);
    tool->setTransform(translation(0, 0, 40));
    EXPECT_TRUE(ws.performWork());
    ASSERT_EQ(tool->calls.size(), 1u);
    EXPECT_EQ(tool->calls[0].rel.matrix(), translation(0, 0, 40).matrix());
    EXPECT_TRUE(isIdentity(tool->calls[0].motion));
}

// While the tool is inactive its pair follows the moves but cuts nothing; the
// first step after it is active again cuts at the pose without sweeping.
TEST_F(WorkSpaceTest, AnInactiveStepBreaksTheSweep) {
    auto* tool = new RecordingTool;
    WorkPiece* piece = newPiece();
    ws.addTool(tool);
    ws.addPiece(piece);
    ws.performWork();
    tool->setActive(false);
    tool->setTransform(translation(3, 0, 0));
    EXPECT_FALSE(ws.performWork());
    EXPECT_EQ(tool->calls.size(), 1u);
    EXPECT_FALSE(tool->moved);
    // The relative pose is kept up to date without a cut.
    EXPECT_EQ(ws.getPairs()[0].rel.matrix(), translation(3, 0, 0).matrix());

    tool->setActive(true);
    // Had the sweep not been broken, the motion here would be 4 - 3 = 1 along x instead of the
    // identity.
    tool->setTransform(translation(4, 0, 0));
    EXPECT_TRUE(ws.performWork());
    ASSERT_EQ(tool->calls.size(), 2u);
    EXPECT_EQ(tool->calls[1].rel.matrix(), translation(4, 0, 0).matrix());
    EXPECT_TRUE(isIdentity(tool->calls[1].motion));

    tool->setTransform(translation(5, 0, 0));  // from here on it sweeps again
    ws.performWork();
    EXPECT_EQ(tool->calls[2].motion.matrix(), translation(1, 0, 0).matrix());

    piece->setActive(false);  // the same when the piece sits out a step
    tool->setTransform(translation(6, 0, 0));
    ws.performWork();
    piece->setActive(true);
    // The tool did not move in this step; the cut at x = 6 relies on the pose taken over while the
    // piece was inactive. It is the fourth record, after those at 0, 4 and 5.
    ws.performWork();
    ASSERT_EQ(tool->calls.size(), 4u);
    EXPECT_EQ(tool->calls[3].rel.matrix(), translation(6, 0, 0).matrix());
    EXPECT_TRUE(isIdentity(tool->calls[3].motion));
}

}  // namespace
