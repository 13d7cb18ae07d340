// The shape walk of the STEP program: tree shape, names, the colour that
// stays in force, outward shells, sewing and triangulation.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopLoc_Location.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ConverterTestSupport.h"
#include "converter/ShapeGroup.h"

using namespace convtest;

namespace {

// Packed as 0xRRGGBB, the form getRGB() returns, so each channel is 127 here. It is expected
// wherever a test leaves params.defaultColor alone and no colour tag is in force.
constexpr int DEFAULT_RGB = 0x7F7F7F;
const geom::Color RED{1.0f, 0.0f, 0.0f};
const geom::Color BLUE{0.0f, 0.0f, 1.0f};

// Takes ownership of the raw pointer from getNode(), so each test calls it once per group, after
// the roots and tags are in place.
std::unique_ptr<SceneNode> processGroup(ShapeGroup& group) {
    group.process();
    return std::unique_ptr<SceneNode>(group.getNode());
}

// Lists faces in the explorer's order, which the mesh test relies on to pair them with face sets
// by index. Each face is a handle on the original geometry, so a tag made from it refers to the
// same underlying face.
std::vector<TopoDS_Shape> facesOf(const TopoDS_Shape& shape) {
    std::vector<TopoDS_Shape> faces;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) faces.push_back(it.Current());
    return faces;
}

// MakeCompound must come before the first Add, because a default-constructed compound is a null
// shape. The parts are shared, not copied, so a tag on a part still matches when the walk meets it
// inside the compound.
TopoDS_Compound compoundOf(const std::vector<TopoDS_Shape>& parts) {
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (const TopoDS_Shape& part : parts) builder.Add(compound, part);
    return compound;
}

// Plain mean of the nodes, not weighted by area. That is exact for a rectangle meshed into its
// four corners. An empty face set would divide by zero, so callers pass meshed faces.
Vec3 centroid(const FaceSet& faceSet) {
    Vec3 sum{0, 0, 0};
    for (const Float3& p : faceSet.coordinates) {
        sum.x += p.x;
        sum.y += p.y;
        sum.z += p.z;
    }
    const double n = static_cast<double>(faceSet.coordinates.size());
    return {sum.x / n, sum.y / n, sum.z / n};
}

// Every normal of the face set has unit length, and every triangle turns
// its front (counter-clockwise corner order) to the side its normals point to.
void expectConsistentFaceSet(const FaceSet& faceSet) {
    // The winding check below looks up normals by coordinate index, so the sizes must agree first.
    // A fatal failure leaves only this helper; the calling test goes on.
    ASSERT_EQ(faceSet.normals.size(), faceSet.coordinates.size());
    // The squared length is compared, which is 1 exactly when the length is.
    for (const Float3& n : faceSet.normals) EXPECT_NEAR(dot(toVec(n), toVec(n)), 1.0, 1e-6);
    for (const Face& face : faceSet.faces) {
        ASSERT_EQ(face.size(), 3u);
        for (const CornerIndex& corner : face) {
            // Nodes and normals are parallel arrays, so a corner uses one index for both.
            EXPECT_EQ(corner.normalIndex, corner.coordIndex);
            EXPECT_EQ(corner.texCoordIndex, 0);
        }
        // One corner's normal is enough to decide the side. The strict comparison also rejects a
        // triangle without area, whose winding normal is zero.
        const Vec3 n = toVec(faceSet.normals[static_cast<std::size_t>(face[0].coordIndex)]);
        EXPECT_GT(dot(windingNormal(faceSet, face), n), 0.0);
    }
}

// Normals and windings of an axis-aligned box's face sets point away from
// (outward = true) or towards the box centre.
template <typename FaceSets>
void expectBoxFaces(const FaceSets& faceSets, const Vec3& centre, bool outward) {
    for (const FaceSet* faceSet : faceSets) {
        expectConsistentFaceSet(*faceSet);
        // Points from the box centre through the middle of the face. For a 10 x 20 x 30 box at the
        // origin, the face x = 10 gives (10, 10, 15) - (5, 10, 15) = (5, 0, 0), and an outward
        // normal (1, 0, 0) has the dot product 5.
        const Vec3 away = sub(centroid(*faceSet), centre);
        for (const Float3& n : faceSet->normals) EXPECT_EQ(dot(toVec(n), away) > 0.0, outward);
    }
}

}  // namespace

// The walk meshes with the library's mesher and the given parameters, and
// with nothing else: its face sets hold exactly the nodes and triangles that
// the mesher's plain form makes of a second, equal shape.
TEST(ShapeGroup, MeshIsTheMeshersOwnForTheParameters) {
    // One set of mesher parameters; the cases differ in all three values, so a parameter that is
    // dropped or swapped on its way to the mesher shows up as another mesh.
    struct Case {
        const char* what;
        float deflection;
        float angle;
        bool relative;
    };
    const Case cases[] = {
        {"defaults", 0.1f, 0.5f, false},
        {"relative", 0.02f, 1.0f, true},
        {"fine", 0.01f, 0.2f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConversionParams params;
        params.meshDeflection = c.deflection;
        params.meshAngle = c.angle;
        params.meshRelative = c.relative;
        ShapeGroup group(&params);
        group.addRoot(BRepPrimAPI_MakeCylinder(3.0, 7.0).Shape());
        const std::unique_ptr<SceneNode> node = processGroup(group);
        std::vector<const FaceSet*> faceSets;
        // Goes down root, solid, shell and collects the face sets in walk order, which has to be
        // the order facesOf gives for the reference.
        for (const SceneNode* solid : node->getChildren())
            for (const SceneNode* shell : solid->getChildren())
                faceSets.insert(faceSets.end(), shell->getFaceSets().begin(), shell->getFaceSets().end());

        // Built afresh rather than reused, because the mesher stores its triangulation inside the
        // shape: a shared cylinder would already carry the walk's mesh, and the test would compare
        // that with itself.
        const TopoDS_Shape reference = BRepPrimAPI_MakeCylinder(3.0, 7.0).Shape();
        // The constructor meshes at once and leaves the result on the faces of the reference. The
        // relative flag stands between the two tolerances in the argument order.
        const BRepMesh_IncrementalMesh mesher(reference, c.deflection, c.relative, c.angle);
        const std::vector<TopoDS_Shape> faces = facesOf(reference);
        ASSERT_EQ(faceSets.size(), faces.size());
        for (std::size_t f = 0; f < faces.size(); ++f) {
            // Filled in by Triangulation(). The reference cylinder is not moved, so its nodes can
            // be compared without applying it.
            TopLoc_Location location;
            const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(TopoDS::Face(faces[f]), location);
            ASSERT_FALSE(mesh.IsNull());
            const FaceSet& faceSet = *faceSets[f];
            ASSERT_EQ(faceSet.coordinates.size(), static_cast<std::size_t>(mesh->NbNodes()));
            ASSERT_EQ(faceSet.faces.size(), static_cast<std::size_t>(mesh->NbTriangles()));
            // The library counts nodes from 1 and the face set from 0: node 1 is compared with
            // coordinates[0].
            for (int i = 1; i <= mesh->NbNodes(); ++i) {
                const gp_Pnt p = mesh->Node(i);
                const Float3& q = faceSet.coordinates[static_cast<std::size_t>(i - 1)];
                // Exact equality is meant: the same double narrowed to float gives the same value,
                // so any difference means another mesh.
                EXPECT_EQ(q.x, static_cast<float>(p.X()));
                EXPECT_EQ(q.y, static_cast<float>(p.Y()));
                EXPECT_EQ(q.z, static_cast<float>(p.Z()));
            }
        }
    }
}

TEST(ShapeGroup, BoxSolidBecomesSolidShellAndSixFaceSets) {
    ConversionParams params;
    ShapeGroup group(&params);
    const TopoDS_Shape box = makeBox(0, 0, 0, 10, 20, 30);
    group.addRoot(box);
    // Only the solid is tagged, so the shell and the faces below it must fall back to "UNKNOWN"
    // instead of inheriting "#12".
    group.getTags().emplace_back(box, "#12", params.defaultColor);
    const std::unique_ptr<SceneNode> node = processGroup(group);

    EXPECT_EQ(node->getName(), "");
    ASSERT_EQ(node->getChildren().size(), 1u);
    const SceneNode* solid = node->getChildren()[0];
    EXPECT_EQ(solid->getName(), "#12");
    EXPECT_TRUE(solid->getFaceSets().empty());
    ASSERT_EQ(solid->getChildren().size(), 1u);
    const SceneNode* shell = solid->getChildren()[0];
    EXPECT_EQ(shell->getName(), "UNKNOWN");
    ASSERT_EQ(shell->getFaceSets().size(), 6u);
    for (const FaceSet* faceSet : shell->getFaceSets()) {
        EXPECT_EQ(faceSet->name, "UNKNOWN");
        EXPECT_EQ(faceSet->material.diffuse.getRGB(), DEFAULT_RGB);
        // A planar rectangle meshes into its four corners and two triangles.
        ASSERT_EQ(faceSet->coordinates.size(), 4u);
        EXPECT_EQ(faceSet->faces.size(), 2u);
        for (const Float3& p : faceSet->coordinates) {
            EXPECT_TRUE(p.x == 0 || p.x == 10);
            EXPECT_TRUE(p.y == 0 || p.y == 20);
            EXPECT_TRUE(p.z == 0 || p.z == 30);
        }
        // Normals are exact axis directions.
        const Float3& n = faceSet->normals[0];
        // Together with the unit length checked in expectBoxFaces, a sum of 1 leaves one component
        // at 1 or -1 and the others at 0. A slanted unit normal such as (0.6, 0.8, 0) would sum to
        // 1.4.
        EXPECT_EQ(std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z), 1.0f);
    }
    expectBoxFaces(shell->getFaceSets(), {5, 10, 15}, true);
}

TEST(ShapeGroup, ColourStaysInForceAfterTheTaggedShape) {
    // A compound of two solids, the first red: both solids' faces are red.
    ConversionParams params;
    ShapeGroup group(&params);
    const TopoDS_Shape first = makeBox(0, 0, 0, 1, 1, 1);
    const TopoDS_Shape second = makeBox(5, 0, 0, 1, 1, 1);
    // The order of the parts matters: a colour takes effect from its tagged shape onward, so the
    // red box has to be walked before the untagged one.
    group.addRoot(compoundOf({first, second}));
    group.getColorTags().emplace_back(first, "", RED);
    const std::unique_ptr<SceneNode> node = processGroup(group);
    const std::vector<const FaceSet*> faceSets = allFaceSets(*node);
    ASSERT_EQ(faceSets.size(), 12u);
    for (const FaceSet* faceSet : faceSets) EXPECT_EQ(faceSet->material.diffuse.getRGB(), 0xFF0000);
}

TEST(ShapeGroup, ColourCarriesOverToLaterRootsOfTheGroup) {
    ConversionParams params;
    ShapeGroup group(&params);
    const TopoDS_Shape first = makeBox(0, 0, 0, 1, 1, 1);
    const TopoDS_Shape second = makeBox(5, 0, 0, 1, 1, 1);
    const TopoDS_Shape third = makeBox(9, 0, 0, 1, 1, 1);
    group.addRoot(first);
    group.addRoot(second);
    group.addRoot(third);
    // Tagging the middle root shows both directions: the colour reaches the third root but does
    // not go back to the first.
    group.getColorTags().emplace_back(second, "", BLUE);
    const std::unique_ptr<SceneNode> node = processGroup(group);
    ASSERT_EQ(node->getChildren().size(), 3u);
    // Indexed by root, in the order of the addRoot calls.
    const int expected[] = {DEFAULT_RGB, 0x0000FF, 0x0000FF};
    for (int k = 0; k < 3; ++k)
        for (const FaceSet* faceSet : allFaceSets(*node->getChildren()[static_cast<std::size_t>(k)]))
            EXPECT_EQ(faceSet->material.diffuse.getRGB(), expected[k]) << "root " << k;
}

TEST(ShapeGroup, FacesOfASolidTakeTheCurrentColourNotTheirOwn) {
    ConversionParams params;
    // Green differs from both the red face tags and the built-in grey, so the result shows which
    // source the colour came from.
    params.defaultColor.set(0.0f, 1.0f, 0.0f);
    ShapeGroup group(&params);
    const TopoDS_Shape box = makeBox(0, 0, 0, 1, 1, 1);
    group.addRoot(box);
    // Every face has its own colour tag, and the walk must still ignore them because the faces
    // belong to a solid. Loose faces are treated the other way, as the sewing test shows.
    for (const TopoDS_Shape& face : facesOf(box)) group.getColorTags().emplace_back(face, "", RED);
    const std::unique_ptr<SceneNode> node = processGroup(group);
    const std::vector<const FaceSet*> faceSets = allFaceSets(*node);
    ASSERT_EQ(faceSets.size(), 6u);
    for (const FaceSet* faceSet : faceSets) EXPECT_EQ(faceSet->material.diffuse.getRGB(), 0x00FF00);
}

TEST(ShapeGroup, InwardShellIsTurnedOutward) {
    ConversionParams params;
    ShapeGroup group(&params);
    group.addRoot(inwardBoxShell(0, 0, 0, 4));
    const std::unique_ptr<SceneNode> node = processGroup(group);
    // A shell added as a root hangs directly below the group's node, with no solid level between.
    ASSERT_EQ(node->getChildren().size(), 1u);
    const SceneNode* shell = node->getChildren()[0];
    ASSERT_EQ(shell->getFaceSets().size(), 6u);
    // The cube spans 0 to 4, so its centre is (2, 2, 2).
    expectBoxFaces(shell->getFaceSets(), {2, 2, 2}, true);
}

TEST(ShapeGroup, VoidOfAHollowSolidKeepsItsOrientation) {
    // The cavity's faces must face into the cavity, away from the material.
    ConversionParams params;
    ShapeGroup group(&params);
    // An outer cube from 0 to 10 around a cavity of side 4 in its middle: (10 - 4) / 2 = 3, so the
    // cavity spans 3 to 7 and both are centred on 5.
    group.addRoot(hollowCube(10, 4));
    const std::unique_ptr<SceneNode> node = processGroup(group);
    ASSERT_EQ(node->getChildren().size(), 1u);
    const SceneNode* solid = node->getChildren()[0];
    // Each shell of the solid gets a node of its own, the outer one first.
    ASSERT_EQ(solid->getChildren().size(), 2u);
    const SceneNode* outer = solid->getChildren()[0];
    const SceneNode* cavity = solid->getChildren()[1];
    ASSERT_EQ(outer->getFaceSets().size(), 6u);
    ASSERT_EQ(cavity->getFaceSets().size(), 6u);
    expectBoxFaces(outer->getFaceSets(), {5, 5, 5}, true);
    for (const FaceSet* faceSet : cavity->getFaceSets())
        for (const Float3& p : faceSet->coordinates) {
            EXPECT_TRUE(p.x == 3 || p.x == 7);
            EXPECT_TRUE(p.y == 3 || p.y == 7);
            EXPECT_TRUE(p.z == 3 || p.z == 7);
        }
    // Normals towards the centre are right here, since the material lies outside the cavity.
    // Turning this shell outward, as is done for a free shell, would fill the void.
    expectBoxFaces(cavity->getFaceSets(), {5, 5, 5}, false);
}

TEST(ShapeGroup, LooseFacesAreSewnIntoOneShellWithTheirOwnTags) {
    ConversionParams params;
    ShapeGroup group(&params);
    // A coloured solid walked first must not colour the sewn faces.
    const TopoDS_Shape solid = makeBox(20, 0, 0, 1, 1, 1);
    group.addRoot(solid);
    group.getColorTags().emplace_back(solid, "", BLUE);
    const std::vector<TopoDS_Face> faces = looseCubeFaces(2);
    const geom::Color colors[] = {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
    // Every face gets a name, but only the first five get a colour. The sixth must take the
    // default, neither the blue of the solid nor the colour of another face.
    for (std::size_t k = 0; k < faces.size(); ++k) {
        group.addRoot(faces[k]);
        group.getTags().emplace_back(faces[k], "face" + std::to_string(k), params.defaultColor);
        if (k < 5) group.getColorTags().emplace_back(faces[k], "", colors[k]);  // the last one has none
    }
    const std::unique_ptr<SceneNode> node = processGroup(group);
    // The six face roots make a single child, placed after the solid's.
    ASSERT_EQ(node->getChildren().size(), 2u);
    const SceneNode* sewn = node->getChildren()[1];
    EXPECT_EQ(sewn->getName(), "UNKNOWN");
    ASSERT_EQ(sewn->getFaceSets().size(), 6u);
    expectBoxFaces(sewn->getFaceSets(), {1, 1, 1}, true);
    // Which input face a face set came from, by where it lies (the order of
    // looseCubeFaces: z=0, z=s, y=0, y=s, x=0, x=s).
    for (const FaceSet* faceSet : sewn->getFaceSets()) {
        const Vec3 c = centroid(*faceSet);
        // The centroid of a face has one coordinate at 0 or 2 and the other two at 1, so at most
        // one test can hold and their order does not matter. The face x = 2 has (2, 1, 1), matches
        // none and becomes 5.
        const int k = c.z == 0 ? 0 : c.z == 2 ? 1 : c.y == 0 ? 2 : c.y == 2 ? 3 : c.x == 0 ? 4 : 5;
        SCOPED_TRACE(k);
        EXPECT_EQ(faceSet->material.diffuse.getRGB(), k < 5 ? colors[k].getRGB() : DEFAULT_RGB);
        // The name is mapped back to the input face, even where sewing made a new face.
        EXPECT_EQ(faceSet->name, "face" + std::to_string(k));
    }
}

TEST(ShapeGroup, DegenerateNormalsBecomePlusZ) {
    // At the poles of a sphere the surface's u derivative vanishes.
    ConversionParams params;
    ShapeGroup group(&params);
    group.addRoot(BRepPrimAPI_MakeSphere(5.0).Shape());
    const std::unique_ptr<SceneNode> node = processGroup(group);
    // Counts the nodes at the poles, so that the test cannot pass without having reached the
    // special case.
    int poles = 0;
    for (const FaceSet* faceSet : allFaceSets(*node)) {
        for (std::size_t i = 0; i < faceSet->coordinates.size(); ++i) {
            const Float3& p = faceSet->coordinates[i];
            const Float3& n = faceSet->normals[i];
            // The sphere is centred on the origin with its axis along z, so the poles lie at z = 5
            // and z = -5. Neighbouring floats near 5 are about 4.8e-7 apart, so the tolerance
            // allows for a rounding step or two.
            if (std::fabs(std::fabs(p.z) - 5.0f) < 1e-6f) {
                ++poles;
                EXPECT_EQ(n.x, 0.0f);
                EXPECT_EQ(n.y, 0.0f);
                // The same +Z is expected at both poles, so at z = -5 the normal points into the
                // sphere, unlike at the nodes around it.
                EXPECT_EQ(n.z, 1.0f);
            } else {
                // Elsewhere the normal points away from the centre.
                EXPECT_NEAR(dot(toVec(n), toVec(p)) / 5.0, 1.0, 1e-3);
            }
        }
    }
    EXPECT_GT(poles, 1);
}

TEST(ShapeGroup, WiresEdgesAndVerticesAddNothing) {
    ConversionParams params;
    ShapeGroup group(&params);
    // A lone edge has no face to mesh, yet the walk still hands back a group node, which stays
    // empty.
    const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge();
    group.addRoot(edge);
    const std::unique_ptr<SceneNode> node = processGroup(group);
    EXPECT_TRUE(node->getChildren().empty());
    EXPECT_TRUE(node->getFaceSets().empty());
}

TEST(ShapeGroup, NamesComeFromTheFirstMatchingTag) {
    ConversionParams params;
    ShapeGroup group(&params);
    const TopoDS_Shape box = makeBox(0, 0, 0, 1, 1, 1);
    // The copy shares the box's underlying shape; Reverse() changes the orientation of the copy
    // alone.
    TopoDS_Shape moved = box;
    moved.Reverse();
    group.addRoot(compoundOf({box}));
    // Listed first, so it wins over "#2", although "#2" was made from the very shape that is in
    // the compound.
    group.getTags().emplace_back(moved, "#1", params.defaultColor);  // same entity, other orientation
    group.getTags().emplace_back(box, "#2", params.defaultColor);
    const std::unique_ptr<SceneNode> node = processGroup(group);
    ASSERT_EQ(node->getChildren().size(), 1u);
    const SceneNode* compound = node->getChildren()[0];
    EXPECT_EQ(compound->getName(), "UNKNOWN");
    ASSERT_EQ(compound->getChildren().size(), 1u);
    EXPECT_EQ(compound->getChildren()[0]->getName(), "#1");
}

TEST(ShapeGroup, ShellThatCannotBeTestedKeepsItsOrientationAndTheRestConverts) {
    // A closed shell with one face that has lost its surface: the inside-out
    // test fails on it.
    TopoDS_Shell damaged;
    BRep_Builder builder;
    builder.MakeShell(damaged);
    std::vector<TopoDS_Shape> faces = facesOf(makeBox(0, 0, 0, 1, 1, 1));
    TopoDS_Face bare;
    // Makes a face without any surface. It receives the wires of the face it replaces, so the
    // shell's edges still meet all round and only the geometry is lacking.
    builder.MakeFace(bare);
    for (TopExp_Explorer wire(faces.back(), TopAbs_WIRE); wire.More(); wire.Next()) builder.Add(bare, wire.Current());
    faces.back() = bare;
    for (const TopoDS_Shape& face : faces) builder.Add(damaged, face);
    const TopoDS_Shape intact = makeBox(5, 0, 0, 1, 1, 1);

    const ConversionParams params;
    ShapeGroup group(&params);
    // The tag gives the warning a name to report, and lets the test recognise the damaged shell's
    // node afterwards.
    group.getTags().emplace_back(damaged, "#7", params.defaultColor);
    group.addRoot(compoundOf({damaged, intact}));
    // Declared outside the block because the tree is examined after the capture of std::cerr has
    // ended.
    std::unique_ptr<SceneNode> node;
    {
        StreamCapture err(std::cerr);
        node = processGroup(group);
        // Comparing the whole list of lines also shows that the intact box causes no warning.
        EXPECT_EQ(lines(err.text()), std::vector<std::string>{"Warning: shell #7 keeps its orientation: testing it "
                                                              "failed (Standard_NullObject)"});
    }
    // The failure stays local: the damaged shell keeps its place and name in the tree, and the box
    // after it still yields all six face sets.
    ASSERT_EQ(node->getChildren().size(), 1u);
    const SceneNode* compound = node->getChildren()[0];
    ASSERT_EQ(compound->getChildren().size(), 2u);
    EXPECT_EQ(compound->getChildren()[0]->getName(), "#7");
    EXPECT_EQ(allFaceSets(*compound->getChildren()[1]).size(), 6u);
}
