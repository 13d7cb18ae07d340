// STEP import: header, grouping of roots, labels, style colours and the
// printed counts, on models written with OpenCASCADE at test time.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ConverterTestSupport.h"
#include "converter/StepImport.h"

using namespace convtest;

namespace {

// True when the line is the prefix followed by a number and nothing else.
bool isNumberLine(const std::string& line, const std::string& prefix) {
    if (line.rfind(prefix, 0) != 0 || line.size() == prefix.size()) return false;
    const char* start = line.c_str() + prefix.size();
    char* end = nullptr;
    std::strtod(start, &end);
    return *end == '\0';
}

// The lines with the timing values and label counts masked.
std::vector<std::string> maskTimes(const std::vector<std::string>& lines) {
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
        const std::size_t comma = record.args.find(',');
        EXPECT_EQ(std::sscanf(record.args.c_str() + comma, ",%lf,%lf,%lf", &r, &g, &b), 3) << record.text;
        colours.push_back(
            geom::Color(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)).getRGB());
    }
    return colours;
}

// The instance label ("#n") of the first entity of the given type.
std::string entityLabel(const std::string& path, const std::string& type) {
    for (const StepRecord& record : stepRecords(path))
        if (record.type == type) return record.id;
    return "?";
}

}  // namespace

TEST(StepImport, HeaderIsReportedInOrder) {
    TempDir dir;
    struct Case {
        const char* author;
    };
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
        EXPECT_EQ(result.events[5].rfind("info:schema=AUTOMOTIVE_DESIGN", 0), 0u) << result.events[5];
        EXPECT_EQ(import.getAuthor(), c.author);
    }
}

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
    const std::vector<int> colours = fileRgbColours(path);
    ASSERT_EQ(colours.size(), 1u);
    const int expectedColour[] = {colours[0], 0x7F7F7F};
    for (std::size_t k = 0; k < 2; ++k) {
        const SceneNode* group = root->getChildren()[k];
        EXPECT_EQ(group->getName(), "");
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
    ASSERT_TRUE(fileRgbColours(path).empty());  // written as a pre-defined colour
    StepImport import;
    const ImportRun result = runImport(import, path);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.out[0], "Number of styles 1");
    const std::vector<const FaceSet*> faceSets = allFaceSets(*import.getRoot());
    ASSERT_EQ(faceSets.size(), 6u);
    for (const FaceSet* faceSet : faceSets) EXPECT_EQ(faceSet->material.diffuse.getRGB(), 0x7F7F7F);
}

TEST(StepImport, FaceRootsShareOneGroupSewnLast) {
    TempDir dir;
    const std::string path = dir.file("faces.step");
    std::vector<ColoredShape> shapes;
    shapes.push_back({makeBox(10, 0, 0, 1, 1, 1), std::nullopt, {}});
    for (const TopoDS_Face& face : looseCubeFaces(2))
        shapes.push_back({face, Quantity_Color(0.2, 0.4, 0.6, Quantity_TOC_RGB), {}});
    writeStepWithColors(shapes, path);
    unwrapFaceModels(path, 6);

    StepImport import;
    const ImportRun result = runImport(import, path);
    ASSERT_TRUE(result.ok);
    std::vector<std::string> expected = {"Number of styles 6", "Number of roots: 7"};
    for (int i = 1; i <= 7; ++i) {
        expected.push_back("------ Transferring root [" + std::to_string(i) + "] -------");
        expected.push_back("Number of label info: N");
        // The spare-face group's count grows from one face root to the next.
        expected.push_back("Number of color info: " + std::to_string(i - 1));
    }
    expected.push_back("Read and transfer time: T");
    expected.push_back("Adapt time: T");
    EXPECT_EQ(maskTimes(result.out), expected);

    const SceneNode* root = import.getRoot();
    ASSERT_EQ(root->getChildren().size(), 2u) << describeTree(*root);
    // The solid's group first, the spare faces last: one sewn shell.
    const SceneNode* spare = root->getChildren()[1];
    ASSERT_EQ(spare->getChildren().size(), 1u);
    const SceneNode* sewn = spare->getChildren()[0];
    EXPECT_EQ(sewn->getName(), "UNKNOWN");
    ASSERT_EQ(sewn->getFaceSets().size(), 6u);
    const int colour = fileRgbColours(path).at(0);
    for (const FaceSet* faceSet : sewn->getFaceSets()) EXPECT_EQ(faceSet->material.diffuse.getRGB(), colour);
}
