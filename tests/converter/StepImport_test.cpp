// STEP import: header, grouping of roots, labels, style colours and the
// printed counts, on models written with OpenCASCADE at test time.
#include <gtest/gtest.h>

#include <IFSelect_ReturnStatus.hxx>
#include <Interface_EntityIterator.hxx>
#include <Interface_Graph.hxx>
#include <Interface_InterfaceModel.hxx>
#include <STEPControl_Controller.hxx>
#include <STEPControl_Reader.hxx>
#include <XSControl_WorkSession.hxx>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ConverterTestSupport.h"
#include "converter/LeakCheck.h"
#include "converter/StepImport.h"

using namespace convtest;

namespace {

// True when the line is the prefix followed by a number and nothing else.
bool isNumberLine(const std::string& line, const std::string& prefix) {
    // The size check turns down a bare prefix, where strtod would stop at once on the terminator
    // and look like success. With text left over, a failed conversion leaves end on the first
    // character, so "Adapt time: x" is refused, as is "Adapt time: 1.5 s".
    if (line.rfind(prefix, 0) != 0 || line.size() == prefix.size()) return false;
    const char* start = line.c_str() + prefix.size();
    char* end = nullptr;
    std::strtod(start, &end);
    return *end == '\0';
}

// The lines with the timing values and label counts masked.
std::vector<std::string> maskTimes(const std::vector<std::string>& lines) {
    // A line that has a known prefix but no number after it is copied unmasked, so a malformed
    // value still fails the comparison. Order and line count are kept.
    std::vector<std::string> masked;
    for (const std::string& line : lines) {
        if (isNumberLine(line, "Read and transfer time: "))
            masked.push_back("Read and transfer time: T");
        else if (isNumberLine(line, "Adapt time: "))
            masked.push_back("Adapt time: T");
        else if (isNumberLine(line, "Number of label info: "))
            masked.push_back("Number of label info: N");
        else
            masked.push_back(line);
    }
    return masked;
}

// The packed colours of the file's RGB colour entities, in file order.
std::vector<int> fileRgbColours(const std::string& path) {
    std::vector<int> colours;
    for (const StepRecord& record : stepRecords(path)) {
        if (record.type != "COLOUR_RGB") continue;
        double r = 0, g = 0, b = 0;
        // The first argument is the entity's name, so the three components begin at the first
        // comma, as in '',0.2,0.4,0.6.
        const std::size_t comma = record.args.find(',');
        EXPECT_EQ(std::sscanf(record.args.c_str() + comma, ",%lf,%lf,%lf", &r, &g, &b), 3) << record.text;
        colours.push_back(
            geom::Color(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)).getRGB());
    }
    return colours;
}

// The instance label ("#n") of the first entity of the given type.
std::string entityLabel(const std::string& path, const std::string& type) {
    // The fallback "?" can't equal a real "#n" label, so a missing entity shows up as a failed
    // comparison in the caller.
    for (const StepRecord& record : stepRecords(path))
        if (record.type == type) return record.id;
    return "?";
}

// A STEP model as the reader builds it, read from the file itself or through
// the filter: each entity's type with the numbers of the entities it refers
// to, and the number of roots.
struct ModelGraph {
    // Entry i describes entity i + 1, because the model counts from 1. An entry is the type name
    // followed by the numbers of the referred entities, such as "SomeType 4 7".
    std::vector<std::string> entities;
    int roots = 0;
};

// Builds a comparable picture of a model. Handles differ between two reads of the same file, so
// entities are written down by type name and model number instead.
ModelGraph readGraph(const std::string& path, bool filtered) {
    // The reader's constructor also sets up the process-wide STEP tables, so the helper has to do
    // it before the reader is made.
    registerOutsideLeakCheck([] { STEPControl_Controller::Init(); });
    STEPControl_Reader reader;
    std::ifstream file(path, std::ios::in | std::ios::binary);
    // The filter asks the protocol of this very reader which types it recognises, so the reader
    // must exist first. The stream is built in both modes but handed over only when filtered is
    // set.
    StepFileFilter filter(file, stepReaderTypes(reader.WS()->Protocol()));
    std::istream text(&filter);
    const IFSelect_ReturnStatus status =
        filtered ? reader.ReadStream(path.c_str(), text) : reader.ReadFile(path.c_str());
    EXPECT_EQ(status, IFSelect_RetDone) << path;
    ModelGraph graph;
    const Handle(Interface_InterfaceModel) model = reader.Model();
    // A null model gives an empty graph with no roots, since the calls below would dereference it.
    if (model.IsNull()) return graph;
    for (int i = 1; i <= model->NbEntities(); ++i) {
        std::string line = model->Value(i)->DynamicType()->Name();
        // Shareds walks from an entity to those it refers to, not to those that refer to it. A
        // reference lost in filtering would therefore shorten the line of the entity that held it.
        for (Interface_EntityIterator shared = reader.WS()->Graph().Shareds(model->Value(i)); shared.More();
             shared.Next())
            line += " " + std::to_string(model->Number(shared.Value()));
        graph.entities.push_back(line);
    }
    // An entity that others refer to is not a root, so a dropped reference may also show up as a
    // larger root count.
    graph.roots = reader.NbRootsForTransfer();
    return graph;
}

// Binary mode keeps line endings as they are in the file, so text written back in the same mode
// differs only by what the test inserts.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Same entities, types and references, read plainly and through the filter.
void expectSameGraph(const std::string& path) {
    // The sizes are asserted before the loop so that indexing the filtered list stays in range. A
    // failed ASSERT leaves this helper only, not the test that called it.
    const ModelGraph plain = readGraph(path, false);
    const ModelGraph filtered = readGraph(path, true);
    ASSERT_EQ(filtered.entities.size(), plain.entities.size()) << path;
    for (std::size_t i = 0; i < plain.entities.size(); ++i)
        ASSERT_EQ(filtered.entities[i], plain.entities[i]) << path << ", entity " << i + 1;
    EXPECT_EQ(filtered.roots, plain.roots) << path;
}

}  // namespace

// Works in three steps: add records with unrecognised types to a real file, check what the filter
// makes of their text, then check that the reader builds the same model with and without the
// filter.
TEST(StepImport, FilteredReadKeepsTheModelsEntitiesAndReferences) {
    TempDir dir;
    const std::string path = dir.file("box.step");
    writeStep({makeBox(0, 0, 0, 1, 1, 1), makeBox(2, 0, 0, 1, 1, 1)}, path);
    // Records of types the reader does not know, holding lists of numbers
    // and, some of them deep in lists, references that make the referred
    // entities shared rather than roots.
    std::string solid, shell;
    for (const StepRecord& record : stepRecords(path)) {
        // The emptiness check keeps the first record of each type, as the file holds two boxes and
        // so more than one match.
        if (record.type == "MANIFOLD_SOLID_BREP" && solid.empty()) solid = record.id;
        if (record.type == "CLOSED_SHELL" && shell.empty()) shell = record.id;
    }
    ASSERT_FALSE(solid.empty());
    ASSERT_FALSE(shell.empty());
    // The high numbers stay clear of those used by this small model. The first record refers to
    // the solid directly among its parameters, the second to the shell two lists deep, so both
    // places where a reference must survive are covered.
    const std::string extra = "#90001=COMPLEX_TRIANGULATED_SURFACE_SET('t'," + solid +
                              ",3,((0.,0.,1.),(0.,1.,0.)),(1,2,3),((1,2,3,4)),());\n"
                              "#90002=MADE_UP_PRESENTATION('p',((1.5,2.5),((" + shell + "),7)),LENGTH_MEASURE(2.));\n";
    std::string text = fileText(path);
    // The header section ends with ENDSEC; as well. Searching from the back finds the end of the
    // data section, and the records inserted before it become part of the data.
    const std::size_t dataEnd = text.rfind("ENDSEC;");
    ASSERT_NE(dataEnd, std::string::npos);
    text.insert(dataEnd, extra);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read again below.
    std::ofstream(path, std::ios::binary) << text;

    // This reader loads nothing; it only supplies the protocol that decides which types are
    // recognised.
    STEPControl_Reader reader;
    const std::string filtered = StepFileFilter::filter(text, stepReaderTypes(reader.WS()->Protocol()));
    // The nested coordinates, the flat list and the doubly nested list each shrink to one (), and
    // the list that was already empty stays as it was.
    EXPECT_NE(filtered.find("#90001=COMPLEX_TRIANGULATED_SURFACE_SET('t'," + solid + ",3,(),(),(),());"),
              std::string::npos);
    // The lists around the shell stay, and so does the 7 beside it, while (1.5,2.5) in the same
    // outer list is emptied. The typed value LENGTH_MEASURE(2.) is no list and passes.
    EXPECT_NE(filtered.find("#90002=MADE_UP_PRESENTATION('p',((),((" + shell + "),7)),LENGTH_MEASURE(2.));"),
              std::string::npos);
    expectSameGraph(path);
}

TEST(StepImport, FilteredReadKeepsThePublicModelsGraph) {
    const std::string path = std::string(SOLVANTO_MODELS_DIR) + "/nist_stc_08_asme1_ap242-e3.stp";
    // The model is not required for the suite to pass: without the file the test counts as
    // skipped, not failed.
    if (!fileExists(path)) GTEST_SKIP() << "no " << path;
    expectSameGraph(path);
}

TEST(StepImport, HeaderIsReportedInOrder) {
    TempDir dir;
    struct Case {
        const char* author;
    };
    // The empty author checks that a blank field is still reported as "info:author=" and keeps its
    // place, so the positions of the other events don't shift.
    for (const Case c : {Case{"Ada Lovelace"}, Case{""}}) {
        SCOPED_TRACE(c.author);
        StepHeader header;
        header.author = c.author;
        header.originalFile = "orig.stp";
        header.senderSystem = "GenSys";
        header.date = "2024-01-02T03:04:05";
        header.description = "a box";
        const std::string path = dir.file("box.step");
        writeStep({makeBox(0, 0, 0, 1, 1, 1)}, path, header);

        StepImport import;
        const ImportRun result = runImport(import, path);
        ASSERT_TRUE(result.ok);
        ASSERT_EQ(result.events.size(), 6u);
        EXPECT_EQ(result.events[0], std::string("info:author=") + c.author);
        EXPECT_EQ(result.events[1], "info:original-file=orig.stp");
        EXPECT_EQ(result.events[2], "info:sender-system=GenSys");
        EXPECT_EQ(result.events[3], "info:date=2024-01-02T03:04:05");
        EXPECT_EQ(result.events[4], "info:description=a box");
        // rfind with position 0 is a test for a prefix. The schema text may carry more after the
        // name, so only its start is fixed.
        EXPECT_EQ(result.events[5].rfind("info:schema=AUTOMOTIVE_DESIGN", 0), 0u) << result.events[5];
        EXPECT_EQ(import.getAuthor(), c.author);
    }
}

// Checks the printed counts and the tree of one import together: one group per solid root, and the
// colour of the first must not carry over to the second.
TEST(StepImport, TwoSolidsFormTwoGroupsWithLabelsAndColours) {
    TempDir dir;
    const std::string path = dir.file("two.step");
    // The first solid has an RGB colour; the second none.
    writeStepWithColors({{makeBox(0, 0, 0, 1, 1, 1), Quantity_Color(0.2, 0.4, 0.6, Quantity_TOC_RGB), {}},
                         {makeBox(5, 0, 0, 1, 1, 1), std::nullopt, {}}},
                        path);
    StepImport import;
    const ImportRun result = runImport(import, path);
    ASSERT_TRUE(result.ok);
    // Only the first box was given a style, so the colour count goes from 1 back to 0 at the
    // second root: each solid's group counts its own. The spare-face line appears because both
    // roots are solids.
    const std::vector<std::string> expected = {
        "Number of styles 1",
        "Number of roots: 2",
        "------ Transferring root [1] -------",
        "Number of label info: N",
        "Number of color info: 1",
        "------ Transferring root [2] -------",
        "Number of label info: N",
        "Number of color info: 0",
        "Did not find any spare face",
        "Read and transfer time: T",
        "Adapt time: T",
    };
    EXPECT_EQ(maskTimes(result.out), expected);

    const SceneNode* root = import.getRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "root");
    ASSERT_EQ(root->getChildren().size(), 2u);
    // The expected colour is read back from the written file instead of being worked out from 0.2,
    // 0.4, 0.6, so the test doesn't depend on how the writer stores colours.
    const std::vector<int> colours = fileRgbColours(path);
    ASSERT_EQ(colours.size(), 1u);
    const int expectedColour[] = {colours[0], 0x7F7F7F};
    for (std::size_t k = 0; k < 2; ++k) {
        const SceneNode* group = root->getChildren()[k];
        EXPECT_EQ(group->getName(), "");
        // A group holds one solid node, and the six face sets of the box lie somewhere below it.
        // allFaceSets gathers them whatever the depth.
        ASSERT_EQ(group->getChildren().size(), 1u);
        const std::vector<const FaceSet*> faceSets = allFaceSets(*group);
        ASSERT_EQ(faceSets.size(), 6u);
        for (const FaceSet* faceSet : faceSets) {
            EXPECT_EQ(faceSet->material.diffuse.getRGB(), expectedColour[k]);
            EXPECT_EQ(faceSet->name, "UNKNOWN");  // faces carry no labels
        }
    }
    // The solid node carries the label of its solid entity.
    EXPECT_EQ(root->getChildren()[0]->getChildren()[0]->getName(), entityLabel(path, "MANIFOLD_SOLID_BREP"));
}

TEST(StepImport, PredefinedColourGivesTheDefaultColour) {
    TempDir dir;
    const std::string path = dir.file("red.step");
    writeStepWithColors({{makeBox(0, 0, 0, 1, 1, 1), Quantity_Color(Quantity_NOC_RED), {}}}, path);
    // Guards the premise of the test: if the writer had stored red as an RGB entity, the grey
    // expected below would be wrong.
    ASSERT_TRUE(fileRgbColours(path).empty());  // written as a pre-defined colour
    StepImport import;
    const ImportRun result = runImport(import, path);
    ASSERT_TRUE(result.ok);
    // The style is still counted although its colour is not taken over, so this count alone says
    // nothing about the colours of the faces.
    EXPECT_EQ(result.out[0], "Number of styles 1");
    const std::vector<const FaceSet*> faceSets = allFaceSets(*import.getRoot());
    ASSERT_EQ(faceSets.size(), 6u);
    for (const FaceSet* faceSet : faceSets) EXPECT_EQ(faceSet->material.diffuse.getRGB(), 0x7F7F7F);
}

// Mixes one solid root with six face roots. The solid gets a group of its own, while the faces are
// gathered in one further group and sewn together.
TEST(StepImport, FaceRootsShareOneGroupSewnLast) {
    TempDir dir;
    const std::string path = dir.file("faces.step");
    std::vector<ColoredShape> shapes;
    shapes.push_back({makeBox(10, 0, 0, 1, 1, 1), std::nullopt, {}});
    for (const TopoDS_Face& face : looseCubeFaces(2))
        shapes.push_back({face, Quantity_Color(0.2, 0.4, 0.6, Quantity_TOC_RGB), {}});
    writeStepWithColors(shapes, path);
    // The loose faces have to be roots themselves for this test, so the written file is changed
    // before it is imported. One solid and six faces then make the seven roots expected below.
    unwrapFaceModels(path, 6);

    StepImport import;
    const ImportRun result = runImport(import, path);
    ASSERT_TRUE(result.ok);
    std::vector<std::string> expected = {"Number of styles 6", "Number of roots: 7"};
    // Root 1 is the solid without a colour and prints 0. Roots 2 to 7 are the faces and print 1 to
    // 6, because they add to one shared group.
    for (int i = 1; i <= 7; ++i) {
        expected.push_back("------ Transferring root [" + std::to_string(i) + "] -------");
        expected.push_back("Number of label info: N");
        // The spare-face group's count grows from one face root to the next.
        expected.push_back("Number of color info: " + std::to_string(i - 1));
    }
    // The timing lines follow at once: with spare faces present, the line saying none were found
    // must be missing.
    expected.push_back("Read and transfer time: T");
    expected.push_back("Adapt time: T");
    EXPECT_EQ(maskTimes(result.out), expected);

    const SceneNode* root = import.getRoot();
    ASSERT_EQ(root->getChildren().size(), 2u) << describeTree(*root);
    // The solid's group first, the spare faces last: one sewn shell.
    const SceneNode* spare = root->getChildren()[1];
    ASSERT_EQ(spare->getChildren().size(), 1u);
    const SceneNode* sewn = spare->getChildren()[0];
    // The sewn shell is made during import and matches no labelled entity of the file, hence the
    // fallback name.
    EXPECT_EQ(sewn->getName(), "UNKNOWN");
    ASSERT_EQ(sewn->getFaceSets().size(), 6u);
    // All six faces were written with the same colour, so the first RGB entity stands for them
    // all. at() throws if the file has none, where indexing would read out of range.
    const int colour = fileRgbColours(path).at(0);
    for (const FaceSet* faceSet : sewn->getFaceSets()) EXPECT_EQ(faceSet->material.diffuse.getRGB(), colour);
}
