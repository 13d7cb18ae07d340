// IGES import: global-section header, entity names and colours, grouping,
// the one-tag-per-shape walk, and the few lines an IGES run prints.
#include <gtest/gtest.h>

#include <BRepBndLib.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <IGESBasic_Name.hxx>
#include <IGESBasic_SubfigureDef.hxx>
#include <IGESGeom_Point.hxx>
#include <IGESGraph_Color.hxx>
#include <IGESGraph_DefinitionLevel.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TColStd_HArray1OfInteger.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_XYZ.hxx>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ConverterTestSupport.h"
#include "converter/iges/IgesImport.h"

using namespace convtest;

namespace {

// The grey of a face that has no colour of its own. The colour tests also use it as the starting
// value, to see whether a call changed it.
constexpr int DEFAULT_RGB = 0x7F7F7F;

// A point is about the smallest entity that can be built. It starts with no name, label, level or
// colour, so a test sees only what it sets. The null handle means the point has no display symbol.
Handle(IGESData_IGESEntity) newEntity() {
    Handle(IGESGeom_Point) point = new IGESGeom_Point();
    point->Init(gp_XYZ(0, 0, 0), Handle(IGESBasic_SubfigureDef)());
    return point;
}

// The order is that of the explorer and is the same for repeated walks of one shape. Tests use the
// index as the identity of a face, for attributes before writing and for checks after import.
std::vector<TopoDS_Shape> facesOf(const TopoDS_Shape& shape) {
    std::vector<TopoDS_Shape> faces;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) faces.push_back(it.Current());
    return faces;
}

// The box is widened by a tolerance, but equally on opposite sides, so the midpoint is not moved
// by it.
Vec3 centre(const TopoDS_Shape& shape) {
    Bnd_Box box;
    BRepBndLib::Add(shape, box);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    return {(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2};
}

// The plain mean of the listed coordinates, so it needs at least one of them, and it is the true
// middle only for evenly placed points such as the corners of a rectangle.
Vec3 centre(const FaceSet& faceSet) {
    Vec3 sum{0, 0, 0};
    for (const Float3& p : faceSet.coordinates) sum = {sum.x + p.x, sum.y + p.y, sum.z + p.z};
    const double n = static_cast<double>(faceSet.coordinates.size());
    return {sum.x / n, sum.y / n, sum.z / n};
}

// The face set lying where the face lies (a box face's corners average to
// the centre of its bounding box).
const FaceSet* faceSetOf(const std::vector<const FaceSet*>& faceSets, const TopoDS_Shape& face) {
    // Matching goes by position because import builds its own face sets, whose order need not be
    // that of the faces. The limit is on the squared distance, so 1e-6 means 0.001. Face centres
    // of the 1 by 2 by 3 box lie at least 1 apart, so no two can match the same face.
    const Vec3 c = centre(face);
    for (const FaceSet* faceSet : faceSets) {
        const Vec3 d = sub(centre(*faceSet), c);
        if (dot(d, d) < 1e-6) return faceSet;
    }
    return nullptr;
}

// Accepts the prefix followed by one or more digits: "SHAPE_12" passes with "SHAPE_", while
// "SHAPE_" alone or "SHAPE_1a" does not. The index itself is left open, as tests need not know the
// order of the walk. The cast is needed because isdigit is undefined for negative char values.
bool isIndexName(const std::string& name, const std::string& prefix) {
    if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size()) return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

}  // namespace

TEST(IgesEntityName, NamesAndLevels) {
    struct Case {
        const char* what;
        const char* property;  // name property, or null
        const char* label;     // short label, or null
        int level;
        std::vector<int> levels;
        int k;
        std::string expected;
    };
    // The rows show what is used when: the name property, then the short label, then the level,
    // and last the word SHAPE. The first row also sets level 5, which must lose to the name.
    // Blanks go at the ends but stay inside, and k is appended only to the level and SHAPE forms.
    const Case cases[] = {
        {"name property with blanks", "  AB cd  ", nullptr, 5, {}, 2, "AB cd"},
        {"short label", nullptr, " XY ", 0, {}, 2, "XY"},
        {"level", nullptr, nullptr, 5, {}, 2, "5_2"},
        {"no level", nullptr, nullptr, 0, {}, 2, "SHAPE_2"},
        {"level list", nullptr, nullptr, 0, {7, 9}, 3, "7_3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Handle(IGESData_IGESEntity) entity = newEntity();
        if (c.property != nullptr) {
            Handle(IGESBasic_Name) name = new IGESBasic_Name();
            name->Init(1, new TCollection_HAsciiString(c.property));
            entity->AddProperty(name);
        }
        if (c.label != nullptr) entity->SetLabel(new TCollection_HAsciiString(c.label));
        // Level 0 stands for no level here, so the entity is left as it was created.
        if (c.level != 0) entity->InitLevel(nullptr, c.level);
        if (!c.levels.empty()) {
            // The array counts from 1, hence the shift by one when it is filled. With levels 7 and
            // 9 and k = 3 the name is "7_3", so the first level of the list decides.
            Handle(TColStd_HArray1OfInteger) numbers = new TColStd_HArray1OfInteger(1, static_cast<int>(c.levels.size()));
            for (std::size_t i = 0; i < c.levels.size(); ++i) numbers->SetValue(static_cast<int>(i) + 1, c.levels[i]);
            Handle(IGESGraph_DefinitionLevel) list = new IGESGraph_DefinitionLevel();
            list->Init(numbers);
            entity->InitLevel(list);
        }
        std::string name;
        igesEntityName(entity, name, c.k);
        EXPECT_EQ(name, c.expected);
    }
}

TEST(IgesEntityColor, NumbersAndDefinitions) {
    struct Case {
        int number;
        int packed;
    };
    // Numbers 1 to 8 have fixed colours. 100 lies outside them and gives white, the same as 8.
    const Case numbers[] = {{1, 0x2F4F4F}, {2, 0xFF0000}, {3, 0x00FF00}, {4, 0x0000FF}, {5, 0xFFFF00},
                            {6, 0xFF00FF}, {7, 0x00FFFF}, {8, 0xFFFFFF}, {100, 0xFFFFFF}};
    for (const Case& c : numbers) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(igesColorNumberToRgb(c.number).getRGB(), c.packed);
        const Handle(IGESData_IGESEntity) entity = newEntity();
        entity->InitColor(nullptr, c.number);
        // The starting grey is none of the expected colours, so a call that left it alone would be
        // noticed.
        geom::Color color(DEFAULT_RGB);
        igesEntityColor(entity, color);
        EXPECT_EQ(color.getRGB(), c.packed);
    }
    // Number 1 is exactly (47, 79, 79) / 255.
    const geom::Color slate = igesColorNumberToRgb(1);
    // Exact equality works because both sides divide in double and narrow to float once. The
    // packed value checked before could not tell 47/255 from a close neighbour.
    EXPECT_EQ(slate.r, static_cast<float>(47.0 / 255.0));
    EXPECT_EQ(slate.g, static_cast<float>(79.0 / 255.0));

    const Handle(IGESData_IGESEntity) defined = newEntity();
    Handle(IGESGraph_Color) definition = new IGESGraph_Color();
    // A colour definition holds percentages, so 100, 50 and 0 must come out as 1.0, 0.5 and 0.0.
    definition->Init(100.0, 50.0, 0.0, new TCollection_HAsciiString(""));
    defined->InitColor(definition);
    geom::Color color(DEFAULT_RGB);
    igesEntityColor(defined, color);
    EXPECT_EQ(color.r, 1.0f);
    EXPECT_EQ(color.g, 0.5f);
    EXPECT_EQ(color.b, 0.0f);

    // Without a colour on the entity the caller's value must stay, which is how a face ends up
    // with the default.
    const Handle(IGESData_IGESEntity) plain = newEntity();
    geom::Color kept(DEFAULT_RGB);
    igesEntityColor(plain, kept);
    EXPECT_EQ(kept.getRGB(), DEFAULT_RGB);
}

TEST(IgesImport, BrepSolidWithNamedAndColouredEntities) {
    TempDir dir;
    const std::string path = dir.file("box.igs");
    const TopoDS_Shape box = makeBox(0, 0, 0, 1, 2, 3);
    const std::vector<TopoDS_Shape> faces = facesOf(box);
    // The values after the shape are its name, its colour number with 0 for none, an optional
    // colour in percent, and its level with 0 for none. Each of the first three faces gets a
    // different mix, and the other three get nothing, to show the fallbacks.
    IgesAttributes solid{box, "block", 2, std::nullopt, 0, {}};  // red solid
    IgesAttributes green{faces[0], "  top face  ", 3, std::nullopt, 0, {}};
    IgesAttributes defined{faces[1], "", 0, std::array<double, 3>{100, 50, 0}, 0, {}};
    IgesAttributes levelled{faces[2], "", 0, std::nullopt, 5, {}};
    writeIges({box}, 1, {solid, green, defined, levelled}, path);

    IgesImport import;
    const ImportRun result = runImport(import, path);
    ASSERT_TRUE(result.ok);
    // Three lines are the whole output of an IGES run: the counts of styles, roots, labels and
    // colours that a STEP run prints don't appear.
    ASSERT_EQ(result.out.size(), 3u);
    EXPECT_EQ(result.out[0], "Did not find any spare face");
    EXPECT_EQ(result.out[1].rfind("Read and transfer time: ", 0), 0u);
    EXPECT_EQ(result.out[2].rfind("Adapt time: ", 0), 0u);
    ASSERT_EQ(result.events.size(), 4u);
    EXPECT_EQ(result.events[0], "info:author=Test Author");
    EXPECT_EQ(result.events[1], "info:original-file=model.igs");
    EXPECT_EQ(result.events[2], "info:sender-system=test generator");
    EXPECT_EQ(result.events[3].rfind("info:date=", 0), 0u);
    // The text "info:date=" is itself 10 characters long, so a longer event means the date is not
    // empty. Its value depends on the time of writing and can't be fixed.
    EXPECT_GT(result.events[3].size(), 10u);

    const SceneNode* root = import.getRoot();
    ASSERT_EQ(root->getChildren().size(), 1u);
    const SceneNode* group = root->getChildren()[0];
    ASSERT_EQ(group->getChildren().size(), 1u) << describeTree(*root);
    const SceneNode* solidNode = group->getChildren()[0];
    EXPECT_EQ(solidNode->getName(), "block");
    ASSERT_EQ(solidNode->getChildren().size(), 1u);
    // The shell between the solid and its faces was given no name or level, so it gets a generated
    // one.
    EXPECT_TRUE(isIndexName(solidNode->getChildren()[0]->getName(), "SHAPE_"));

    const std::vector<const FaceSet*> faceSets = allFaceSets(*solidNode);
    ASSERT_EQ(faceSets.size(), 6u);
    for (std::size_t k = 0; k < faces.size(); ++k) {
        SCOPED_TRACE(k);
        const FaceSet* faceSet = faceSetOf(faceSets, faces[k]);
        ASSERT_NE(faceSet, nullptr);
        // Faces take their own colour, never the solid's red.
        const int expectedColour = k == 0 ? 0x00FF00 : k == 1 ? 0xFF7F00 : DEFAULT_RGB;
        // Face 0 has number 3, green. Face 1 is defined as 100, 50, 0 percent, where 0.5 * 255 =
        // 127.5 is cut to 0x7F, giving 0xFF7F00. The others have no colour.
        EXPECT_EQ(faceSet->material.diffuse.getRGB(), expectedColour);
        if (k == 0)
            EXPECT_EQ(faceSet->name, "top face");
        else if (k == 2)
            EXPECT_TRUE(isIndexName(faceSet->name, "5_")) << faceSet->name;
        else
            EXPECT_TRUE(isIndexName(faceSet->name, "SHAPE_")) << faceSet->name;
    }
}

TEST(IgesImport, ColourOfASolidDoesNotReachItsSibling) {
    TempDir dir;
    const std::string path = dir.file("two.igs");
    const TopoDS_Shape first = makeBox(0, 0, 0, 1, 1, 1);
    const TopoDS_Shape second = makeBox(3, 0, 0, 1, 1, 1);
    // The compound puts both solids into one written shape, so they are walked in the same import
    // pass, where a colour kept from the first could reach the second.
    BRep_Builder builder;
    TopoDS_Compound both;
    builder.MakeCompound(both);
    builder.Add(both, first);
    builder.Add(both, second);
    // Only the first box is red. Its own faces are expected to stay grey as well, so all twelve
    // are checked against the default.
    writeIges({both}, 1, {{first, "", 2, std::nullopt, 0, {}}}, path);
    IgesImport import;
    ASSERT_TRUE(runImport(import, path).ok);
    const std::vector<const FaceSet*> faceSets = allFaceSets(*import.getRoot());
    ASSERT_EQ(faceSets.size(), 12u) << describeTree(*import.getRoot());
    for (const FaceSet* faceSet : faceSets) EXPECT_EQ(faceSet->material.diffuse.getRGB(), DEFAULT_RGB);
}

// Faces written on their own are sewn; the sewing makes new faces, which
// must still carry the names and colours of the faces they came from.
TEST(IgesImport, SewnFacesKeepTheirNamesAndColours) {
    struct Case {
        const char* what;
        bool separateRoots;  // every face a root of its own (spare-face group)
    };
    for (const Case c : {Case{"one group entity", false}, Case{"face roots", true}}) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("faces.igs");
        const TopoDS_Shape box = makeBox(0, 0, 0, 1, 2, 3);
        const std::vector<TopoDS_Shape> faces = facesOf(box);
        std::vector<IgesAttributes> attributes;
        // Numbers 2 to 7 give six different colours, none of them the default, so a swapped or
        // lost face can't go unnoticed.
        for (std::size_t k = 0; k < faces.size(); ++k)
            attributes.push_back({faces[k], "face" + std::to_string(k), static_cast<int>(k) + 2, std::nullopt, 0, {}});
        // With separate roots the six faces are written as six shapes, otherwise the box is
        // written as one. Mode 0 writes faces where mode 1 in the other tests writes a solid.
        writeIges(c.separateRoots ? faces : std::vector<TopoDS_Shape>{box}, 0, attributes, path);

        IgesImport import;
        const ImportRun result = runImport(import, path);
        ASSERT_TRUE(result.ok);
        EXPECT_EQ(result.out.size(), c.separateRoots ? 2u : 3u);  // no "Did not find any spare face" line
        const SceneNode* root = import.getRoot();
        const std::vector<const FaceSet*> faceSets = allFaceSets(*root);
        ASSERT_EQ(faceSets.size(), 6u) << describeTree(*root);
        for (std::size_t k = 0; k < faces.size(); ++k) {
            SCOPED_TRACE(k);
            // Sewing replaces the faces, so position is the link back to the index k that the name
            // and colour number were made from.
            const FaceSet* faceSet = faceSetOf(faceSets, faces[k]);
            ASSERT_NE(faceSet, nullptr);
            EXPECT_EQ(faceSet->name, "face" + std::to_string(k));
            EXPECT_EQ(faceSet->material.diffuse.getRGB(), igesColorNumberToRgb(static_cast<int>(k) + 2).getRGB());
        }
    }
}
