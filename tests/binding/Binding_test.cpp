// The entry points called directly, as the JVM calls them, to look at what
// they do to the objects behind the handles. Calls that read no Java string
// or array get no JNI environment.

#include <gtest/gtest.h>

#include <initializer_list>
#include <iostream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "FailingAllocation.h"
#include "LogCapture.h"
#include "binding/JniCall.h"
#include "com_korvalent_pqm_WQmLibrary.h"
#include "geometry/Color.h"
#include "geometry/J2DArc.h"
#include "geometry/J2DLine.h"
#include "geometry/J2DProfileList.h"
#include "geometry/JParametric.h"
#include "simulation/tools/Tool.h"
#include "simulation/WorkPiece.h"
#include "simulation/WorkSpace.h"

namespace {

using binding::fromHandle;
using modifier::Tool;
using modifier::WorkItem;
using modifier::WorkPiece;
using modifier::WorkSpace;

using testlog::LogCapture;

// Not a real value of a Java boolean, but one that reaches the library all the same.
constexpr jboolean kBooleanTwo = 2;

// The caller owns the shape behind the returned handle and releases it with disposeParametric.
jlong newBoxShape(float x, float y, float z) {
    return Java_com_korvalent_pqm_WQmLibrary_newBox(nullptr, nullptr, x, y, z);
}

// The string given to guarded starts the log line, and the body's return type decides what "zero"
// is: 0 for jlong, JNI_FALSE for jboolean, a null pointer for jobject.
TEST(JniCall, ExceptionsBecomeADiagnosticAndTheZeroResult) {
    LogCapture out;
    EXPECT_EQ(0, binding::guarded("f", []() -> jlong { throw std::runtime_error("boom"); }));
    // An int is not a std::exception and carries no message, so the line can only say "unknown
    // exception".
    EXPECT_EQ(JNI_FALSE, binding::guarded("g", []() -> jboolean { throw 42; }));
    EXPECT_EQ(nullptr, binding::guarded("h", []() -> jobject { throw std::bad_alloc(); }));
    // A body without a result must compile and be guarded too; its log line is the only trace of
    // the exception.
    binding::guarded("i", []() { throw std::logic_error("void"); });
    // The whole text is compared, which also fixes the order of the lines and shows that each
    // failure writes exactly one.
    EXPECT_EQ(out.text(),
              "f failed: boom\n"
              "g failed: unknown exception\n"
              "h failed: std::bad_alloc\n"
              "i failed: void\n");
}

// Handle 0 stands for no object: the call gives 0 although the body would have returned 7.
TEST(JniCall, ZeroHandleSkipsTheBody) {
    bool ran = false;
    EXPECT_EQ(0, binding::withHandle<int>("f", 0, [&](int&) -> jlong { ran = true; return 7; }));
    EXPECT_FALSE(ran);
    int value = 5;
    // A round trip: toHandle turns the address into a handle, and the body receives the object at
    // that address, so it reads 5.
    EXPECT_EQ(5, binding::withHandle<int>("f", binding::toHandle(&value), [](int& v) -> jlong { return v; }));
}

// A box tool and a box stock outside any workspace.
class BoxItems : public testing::Test {
protected:
    // Runs after each test body, when t and p are no longer used. The shape goes last, after the
    // tool and the piece that were made from it.
    ~BoxItems() override {
        Java_com_korvalent_pqm_WQmLibrary_disposeTool(nullptr, nullptr, tool);
        Java_com_korvalent_pqm_WQmLibrary_disposePiece(nullptr, nullptr, piece);
        Java_com_korvalent_pqm_WQmLibrary_disposeParametric(nullptr, nullptr, shape);
    }

    // Members are initialised in the order they are declared, so the shape must stand before the
    // tool and the piece, and both handles before the references taken from them.
    const jlong shape = newBoxShape(1, 1, 1);
    const jlong tool = Java_com_korvalent_pqm_WQmLibrary_newTool(nullptr, nullptr, shape, 0.1f);
    const jlong piece = Java_com_korvalent_pqm_WQmLibrary_newPiece(nullptr, nullptr, shape, 0.5f);
    Tool& t = *fromHandle<Tool>(tool);
    WorkPiece& p = *fromHandle<WorkPiece>(piece);
};

TEST_F(BoxItems, HandlesAreTheAddressOfTheirWorkItem) {
    ASSERT_NE(0, tool);
    ASSERT_NE(0, piece);
    // The pose functions take either kind as a WorkItem at the handle's address.
    EXPECT_EQ(static_cast<void*>(static_cast<WorkItem*>(&t)), fromHandle<void>(tool));
    // Casting to WorkItem would shift the address if that base did not sit at the start of the
    // object, while the handle is read back as a bare address. The two are equal only if no shift
    // is needed, for a piece as for a tool.
    EXPECT_EQ(static_cast<void*>(static_cast<WorkItem*>(&p)), fromHandle<void>(piece));
}

// A plain conversion to bool would turn 2 into true. The setters must compare with JNI_TRUE
// instead, so 2 switches a flag off just as 0 does.
TEST_F(BoxItems, FlagSettersTakeTrueOnlyForOne) {
    Java_com_korvalent_pqm_WQmLibrary_Tool_1setActive(nullptr, nullptr, tool, kBooleanTwo);
    EXPECT_FALSE(t.active);
    Java_com_korvalent_pqm_WQmLibrary_Tool_1setActive(nullptr, nullptr, tool, JNI_TRUE);
    EXPECT_TRUE(t.active);
    Java_com_korvalent_pqm_WQmLibrary_Piece_1setActive(nullptr, nullptr, piece, kBooleanTwo);
    EXPECT_FALSE(p.active);
    // Checked twice, in the field and through the getter, so that both sides of the binding agree
    // on what 2 meant.
    Java_com_korvalent_pqm_WQmLibrary_Piece_1setToolColorsEnabled(nullptr, nullptr, piece, kBooleanTwo);
    EXPECT_FALSE(p.toolColorsEnabled);
    EXPECT_EQ(JNI_FALSE, Java_com_korvalent_pqm_WQmLibrary_Piece_1isToolColorsEnabled(nullptr, nullptr, piece));
    Java_com_korvalent_pqm_WQmLibrary_Piece_1setToolColorsEnabled(nullptr, nullptr, piece, JNI_TRUE);
    EXPECT_EQ(JNI_TRUE, Java_com_korvalent_pqm_WQmLibrary_Piece_1isToolColorsEnabled(nullptr, nullptr, piece));
}

TEST_F(BoxItems, MissingPoseArrayLeavesTheItemUnmoved) {
    // Cleared first, so that a set flag at the end could only come from the two calls below. The
    // environment is null as well, so they have to turn back at the missing array before using it.
    t.moved = false;
    Java_com_korvalent_pqm_WQmLibrary_RS_1setTransform(nullptr, nullptr, tool, nullptr);
    Java_com_korvalent_pqm_WQmLibrary_RS_1getTransform(nullptr, nullptr, tool, nullptr);
    EXPECT_FALSE(t.moved);
}

// Follows ownership through the calls: the workspace holds the tool from createTool until
// removeTool, while the shape and the refused piece stay with the test throughout.
TEST(Binding, ToolsAndPiecesInAWorkspace) {
    const jlong shape = newBoxShape(1, 1, 1);
    const jlong ws = Java_com_korvalent_pqm_WQmLibrary_newWorkSpace(nullptr, nullptr, 0.25f);
    // A name that cannot be read: the tool is made all the same, unnamed.
    const jlong tool = Java_com_korvalent_pqm_WQmLibrary_WorkSpace_1createTool(nullptr, nullptr, ws, nullptr, shape);
    ASSERT_NE(0, tool);
    // A reference to the live tool, not a copy: the setters called later show through it. It must
    // not be read once disposeTool has run.
    const Tool& t = *fromHandle<Tool>(tool);
    EXPECT_EQ("", t.name);
    EXPECT_EQ(255u, t.colorId);  // red
    EXPECT_TRUE(t.active);
    // A tolerance of 0 asks for the exact identity, not one that is merely close.
    EXPECT_TRUE(t.pose.matrix().isIdentity(0.0f));
    Java_com_korvalent_pqm_WQmLibrary_Tool_1setColor(nullptr, nullptr, tool, 1, 1, 1);
    // Components run from 0 to 1 and each fills one byte: 255 + 255 * 256 + 255 * 65536 =
    // 0xFFFFFF. Red alone gave 255, so red is the lowest byte.
    EXPECT_EQ(0xFFFFFFu, t.colorId);
    Java_com_korvalent_pqm_WQmLibrary_Tool_1setSweptGap(nullptr, nullptr, tool, 0.5f);
    EXPECT_EQ(0.5f, t.sweptGap);

    // A piece whose name cannot be read stays out, untouched.
    const jlong piece = Java_com_korvalent_pqm_WQmLibrary_newPiece(nullptr, nullptr, shape, 0.5f);
    WorkPiece& p = *fromHandle<WorkPiece>(piece);
    // Set to false beforehand, so that the check after the call shows whether addPiece touched the
    // flag.
    p.toolColorsEnabled = false;
    Java_com_korvalent_pqm_WQmLibrary_WorkSpace_1addPiece(nullptr, nullptr, ws, nullptr, piece);
    EXPECT_TRUE(fromHandle<WorkSpace>(ws)->getPieces().empty());
    EXPECT_EQ(0u, p.colorId);
    EXPECT_FALSE(p.toolColorsEnabled);

    // Removing a tool hands it back; disposing the workspace then frees only what it holds.
    Java_com_korvalent_pqm_WQmLibrary_WorkSpace_1removeTool(nullptr, nullptr, ws, tool);
    EXPECT_TRUE(fromHandle<WorkSpace>(ws)->getTools().empty());
    // The tool is the test's again after removeTool and has to be freed here; disposing the
    // workspace next must not free it a second time.
    Java_com_korvalent_pqm_WQmLibrary_disposeTool(nullptr, nullptr, tool);
    Java_com_korvalent_pqm_WQmLibrary_disposeWorkSpace(nullptr, nullptr, ws);
    // The piece never entered the workspace, so disposing that did not free it.
    Java_com_korvalent_pqm_WQmLibrary_disposePiece(nullptr, nullptr, piece);
    Java_com_korvalent_pqm_WQmLibrary_disposeParametric(nullptr, nullptr, shape);
}

// A workspace that cannot make room for a new tool frees it: whichever
// allocation fails, the call gives 0 and, once the workspace is disposed,
// nothing is left behind.
TEST(Binding, CreatingAToolThatRunsOutOfMemoryLeavesNothingBehind) {
    // Made once, before any counting, so that its blocks are part of every round's starting count.
    const jlong shape = newBoxShape(1, 1, 1);
    // Each round lets one more allocation through. If createTool needed 3, grants 0, 1 and 2 would
    // each refuse a different one, and grant 3 would succeed and end the loop.
    for (std::size_t grant = 0;; ++grant) {
        // Taken before the inner scope opens and compared after it closes, so everything made
        // within a round must be gone by then, the captured log text included.
        const std::size_t before = testalloc::liveAllocations();
        bool refused = false;
        {
            LogCapture out;
            const jlong ws = Java_com_korvalent_pqm_WQmLibrary_newWorkSpace(nullptr, nullptr, 0.25f);
            const jlong piece = Java_com_korvalent_pqm_WQmLibrary_newPiece(nullptr, nullptr, shape, 0.5f);
            // The workspace owns the piece from here on, which is why this test never calls
            // disposePiece.
            fromHandle<WorkSpace>(ws)->addPiece(fromHandle<WorkPiece>(piece));
            jlong tool = 0;
            {
                // Lives for the one call under test only. The expectations and the clean-up after
                // it allocate freely, and a refusal there would say nothing about createTool.
                testalloc::FailingAllocation failing(grant);
                tool = Java_com_korvalent_pqm_WQmLibrary_WorkSpace_1createTool(nullptr, nullptr, ws, nullptr, shape);
                // Read inside the scope, since the object that answers ends with it.
                refused = failing.refused();
            }
            // Holds in both directions: a refused allocation must give 0, and a call that was
            // refused nothing must give a tool.
            EXPECT_EQ(refused, tool == 0) << grant;
            EXPECT_EQ(fromHandle<WorkSpace>(ws)->getTools().size(), refused ? 0u : 1u) << grant;
            // Frees the piece and, in the round that succeeds, the new tool too.
            Java_com_korvalent_pqm_WQmLibrary_disposeWorkSpace(nullptr, nullptr, ws);
        }
        EXPECT_EQ(testalloc::liveAllocations(), before) << grant;
        // The loop has no upper bound of its own. It ends at the first grant that suffices, or at
        // the first failed expectation, so that a fault is not reported again for each larger
        // grant.
        if (!refused || HasFailure()) break;
    }
    Java_com_korvalent_pqm_WQmLibrary_disposeParametric(nullptr, nullptr, shape);
}

TEST(Binding, UnsizablePiecesAreRefused) {
    const jlong shape = newBoxShape(10, 10, 10);
    LogCapture out;
    // NaN needs its own case: every ordered comparison with it is false, so a test such as spacing
    // <= 0 lets it pass. Infinity is positive and passes that test as well. Each call gives 0, so
    // there is no piece to dispose.
    for (float spacing : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_EQ(0, Java_com_korvalent_pqm_WQmLibrary_newPiece(nullptr, nullptr, shape, spacing)) << spacing;
    Java_com_korvalent_pqm_WQmLibrary_disposeParametric(nullptr, nullptr, shape);
}

// Arguments differ within each shape, so that two of them swapped on the way from the entry point
// to the constructor would show.
TEST(Binding, ShapesTakeTheirArguments) {
    const jlong box = Java_com_korvalent_pqm_WQmLibrary_newBox(nullptr, nullptr, 1, 2, 3);
    const jlong sphere = Java_com_korvalent_pqm_WQmLibrary_newSphere(nullptr, nullptr, 4);
    const jlong cylinder = Java_com_korvalent_pqm_WQmLibrary_newCylinder(nullptr, nullptr, 2, 10);
    const jlong cone = Java_com_korvalent_pqm_WQmLibrary_newCone(nullptr, nullptr, 3, 9);
    const jlong rhombus = Java_com_korvalent_pqm_WQmLibrary_newRhombus(nullptr, nullptr, 5, 6, 7);
    // The handle is read as the base type first, and dynamic_cast then checks the real kind: it
    // gives null if the entry point made another shape.
    const auto* b = dynamic_cast<const parametric::JBox*>(fromHandle<parametric::JParametric>(box));
    const auto* s = dynamic_cast<const parametric::JSphere*>(fromHandle<parametric::JParametric>(sphere));
    const auto* c = dynamic_cast<const parametric::JCylinder*>(fromHandle<parametric::JParametric>(cylinder));
    const auto* k = dynamic_cast<const parametric::JCone*>(fromHandle<parametric::JParametric>(cone));
    const auto* r = dynamic_cast<const parametric::JRhombus*>(fromHandle<parametric::JParametric>(rhombus));
    // Must stop the test here, because the lines below dereference all five pointers.
    ASSERT_TRUE(b && s && c && k && r);
    // The box takes half lengths: 1, 2, 3 describes a box measuring 2 by 4 by 6.
    EXPECT_EQ(1.0f, b->halfX);
    EXPECT_EQ(2.0f, b->halfY);
    EXPECT_EQ(3.0f, b->halfZ);
    EXPECT_EQ(4.0f, s->radius);
    EXPECT_EQ(2.0f, c->radius);
    EXPECT_EQ(10.0f, c->height);
    EXPECT_EQ(3.0f, k->radius);
    EXPECT_EQ(9.0f, k->height);
    EXPECT_EQ(5.0f, r->halfX);
    EXPECT_EQ(6.0f, r->halfY);
    EXPECT_EQ(7.0f, r->halfZ);
    // One release call serves every kind of shape, through the common base.
    for (jlong shape : {box, sphere, cylinder, cone, rhombus})
        Java_com_korvalent_pqm_WQmLibrary_disposeParametric(nullptr, nullptr, shape);
}

TEST(Binding, ProfileListsAndTheShapesMadeOfThem) {
    const jlong list = Java_com_korvalent_pqm_WQmLibrary_newProfileList(nullptr, nullptr);
    Java_com_korvalent_pqm_WQmLibrary_ProfileList_1addLine(nullptr, nullptr, list, 0, 0, 3, 0);
    Java_com_korvalent_pqm_WQmLibrary_ProfileList_1addLine(nullptr, nullptr, list, 3, 0, 3, 8);
    // Refused by the arc factory: radius 0, coincident ends, chord longer than the diameter.
    Java_com_korvalent_pqm_WQmLibrary_ProfileList_1addArc(nullptr, nullptr, list, 3, 8, 2, 9, 0, JNI_TRUE);
    Java_com_korvalent_pqm_WQmLibrary_ProfileList_1addArc(nullptr, nullptr, list, 3, 8, 3, 8, 1, JNI_TRUE);
    // The chord from (3, 8) to (0, 8) is 3 long, but a circle of radius 1 spans only 2.
    Java_com_korvalent_pqm_WQmLibrary_ProfileList_1addArc(nullptr, nullptr, list, 3, 8, 0, 8, 1, JNI_TRUE);
    // Refers to the list itself, so it also sees the arcs added below. It is valid only until
    // disposeProfileList.
    const parametric::J2DProfileList& profile = *fromHandle<parametric::J2DProfileList>(list);
    // Just the two lines: each refused arc left the list as it was. The size is asserted because
    // the elements are indexed later.
    ASSERT_EQ(2u, profile.size());
    // Orientation 2 is not true: the longer arc.
    Java_com_korvalent_pqm_WQmLibrary_ProfileList_1addArc(nullptr, nullptr, list, 3, 8, 2, 9, 1, kBooleanTwo);
    // This chord, from (2, 9) to (1, 10), is about 1.41 long and fits within the diameter of 2, so
    // the arc is accepted.
    Java_com_korvalent_pqm_WQmLibrary_ProfileList_1addArc(nullptr, nullptr, list, 2, 9, 1, 10, 1, JNI_TRUE);
    ASSERT_EQ(4u, profile.size());
    // Casting to a reference throws if the element is of another kind, so these two lines also
    // prove that elements 2 and 3 are arcs, in the order they were added.
    EXPECT_FALSE(dynamic_cast<const parametric::J2DArc&>(*profile[2]).minAngle);
    EXPECT_TRUE(dynamic_cast<const parametric::J2DArc&>(*profile[3]).minAngle);
    // The second line runs from (3, 0) to (3, 8), so its length is 8.
    const auto& line = dynamic_cast<const parametric::J2DLine&>(*profile[1]);
    EXPECT_EQ(3.0f, line.p0.x);
    EXPECT_EQ(8.0f, line.p1.y);
    EXPECT_EQ(8.0f, line.length);

    const jlong extrusion = Java_com_korvalent_pqm_WQmLibrary_newExtrusion(nullptr, nullptr, list, 5);
    const jlong revolution = Java_com_korvalent_pqm_WQmLibrary_newRevolution(nullptr, nullptr, list);
    ASSERT_NE(0, extrusion);
    ASSERT_NE(0, revolution);
    // The shapes hold clones: they outlive the list.
    Java_com_korvalent_pqm_WQmLibrary_disposeProfileList(nullptr, nullptr, list);
    // From here only the shapes' own profiles may be read; profile and line referred to the list
    // that is now gone.
    const auto& e = dynamic_cast<const parametric::JExtrusion&>(*fromHandle<parametric::JParametric>(extrusion));
    EXPECT_EQ(5.0f, e.height);
    EXPECT_EQ(4u, e.profile.size());
    // Reads a point through the copied element, which shows that the elements themselves were
    // copied and not just pointers into the old list.
    EXPECT_EQ(8.0f, e.profile[1]->p1.y);
    const auto& r = dynamic_cast<const parametric::JRevolution&>(*fromHandle<parametric::JParametric>(revolution));
    EXPECT_EQ(4u, r.profile.size());
    Java_com_korvalent_pqm_WQmLibrary_disposeParametric(nullptr, nullptr, extrusion);
    Java_com_korvalent_pqm_WQmLibrary_disposeParametric(nullptr, nullptr, revolution);
}

// The opposite of the flag setters: here 2 counts as true, so the two kinds of entry point must
// not be made to share one conversion.
TEST(Binding, DeconcavizeTakesAnyNonZeroValueAsSymmetric) {
    // An L: the general mode cuts it in two; it has no mirror image, so the symmetric mode fails.
    const jlong polygon = Java_com_korvalent_pqm_WQmLibrary_newPointList(nullptr, nullptr);
    // The first element is spelled as std::pair to give the list its type; the plain braces after
    // it convert to that. The outline's one inward corner is (1, 1).
    for (const auto& [x, y] : {std::pair{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}})
        Java_com_korvalent_pqm_WQmLibrary_PointList_1add(nullptr, nullptr, polygon, x, y);
    const jlong splitter = Java_com_korvalent_pqm_WQmLibrary_newConcaveSplitter(nullptr, nullptr, polygon);
    LogCapture out;
    // The general mode goes first, so that the splitter holds two parts and the later 0 can only
    // come from the second call.
    Java_com_korvalent_pqm_WQmLibrary_ConcaveSplitter_1deconcavize(nullptr, nullptr, splitter, JNI_FALSE);
    EXPECT_EQ(2, Java_com_korvalent_pqm_WQmLibrary_ConcaveSplitter_1size(nullptr, nullptr, splitter));
    Java_com_korvalent_pqm_WQmLibrary_ConcaveSplitter_1deconcavize(nullptr, nullptr, splitter, kBooleanTwo);
    // A failed run leaves no parts at all, not even those of the successful run before it.
    EXPECT_EQ(0, Java_com_korvalent_pqm_WQmLibrary_ConcaveSplitter_1size(nullptr, nullptr, splitter));
    // The name in the log proves that 2 chose the symmetric mode. Only a part of the text is
    // searched for, so the rest of the message may change.
    EXPECT_NE(out.text().find("simmetricDeconcavize"), std::string::npos) << out.text();
    Java_com_korvalent_pqm_WQmLibrary_disposeConcaveSplitter(nullptr, nullptr, splitter);
    Java_com_korvalent_pqm_WQmLibrary_disposePointList(nullptr, nullptr, polygon);
}

TEST(Binding, PartIndicesAreChecked) {
    const jlong polygon = Java_com_korvalent_pqm_WQmLibrary_newPointList(nullptr, nullptr);
    // A triangle is convex, and without any call to deconcavize the splitter already holds it as
    // its one part.
    for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}})
        Java_com_korvalent_pqm_WQmLibrary_PointList_1add(nullptr, nullptr, polygon, x, y);
    const jlong splitter = Java_com_korvalent_pqm_WQmLibrary_newConcaveSplitter(nullptr, nullptr, polygon);
    LogCapture out;
    // With one part only index 0 is valid: 1 is the first index past the end, -1 the last before
    // the start, and the two limits catch arithmetic that overflows. The element type is written
    // out because jint is not int on every platform.
    for (jint index : std::initializer_list<jint>{-1, 1, std::numeric_limits<jint>::min(), std::numeric_limits<jint>::max()})
        EXPECT_EQ(0, Java_com_korvalent_pqm_WQmLibrary_ConcaveSplitter_1getPointList(nullptr, nullptr, splitter, index));
    EXPECT_NE(out.text().find("ConcaveSplitter_getPointList: index -1 out of range for 1 parts"), std::string::npos);
    // The valid index gives a handle to a point list, here the whole triangle with its 3 points,
    // which the test must dispose like one it made itself.
    const jlong part = Java_com_korvalent_pqm_WQmLibrary_ConcaveSplitter_1getPointList(nullptr, nullptr, splitter, 0);
    EXPECT_EQ(3, Java_com_korvalent_pqm_WQmLibrary_PointList_1getPointCount(nullptr, nullptr, part));
    Java_com_korvalent_pqm_WQmLibrary_disposePointList(nullptr, nullptr, part);
    Java_com_korvalent_pqm_WQmLibrary_disposeConcaveSplitter(nullptr, nullptr, splitter);
    // The list outlives its splitter.
    EXPECT_EQ(3, Java_com_korvalent_pqm_WQmLibrary_PointList_1getPointCount(nullptr, nullptr, polygon));
    Java_com_korvalent_pqm_WQmLibrary_disposePointList(nullptr, nullptr, polygon);
}

}  // namespace
