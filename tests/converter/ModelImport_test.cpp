// What both import objects share: an input that cannot be read (missing,
// not a regular file, not a model of the reader's format, nothing in it that
// converts) builds nothing, reports nothing and says why.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ConverterTestSupport.h"
#include "converter/StepImport.h"
#include "converter/iges/IgesImport.h"

using namespace convtest;

namespace {

struct Importer {
    const char* name;
    std::function<std::unique_ptr<ModelImport>()> make;
};

const Importer IMPORTERS[] = {
    {"STEP", [] { return std::unique_ptr<ModelImport>(new StepImport()); }},
    {"IGES", [] { return std::unique_ptr<ModelImport>(new IgesImport()); }},
};

// An IGES file of a box whose parameter lines are all blanked: the reader
// takes its entities, none of which transfers.
void writeIgesWithoutParameters(const std::string& path) {
    writeIges({makeBox(0, 0, 0, 1, 1, 1)}, 1, {}, path);
    std::ifstream in(path);
    std::string text;
    for (std::string line; std::getline(in, line);) {
        if (line.size() >= 73 && line[72] == 'P') line = std::string("0;") + std::string(62, ' ') + line.substr(64);
        text += line + "\n";
    }
    writeBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// An unreadable input, made in the given directory; returns its path.
struct UnreadableInput {
    const char* what;
    std::function<std::string(const TempDir&)> make;
};

const UnreadableInput UNREADABLE_INPUTS[] = {
    {"missing file", [](const TempDir& dir) { return dir.file("missing.model"); }},
    {"empty file",
     [](const TempDir& dir) {
         writeBytes(dir.file("empty.model"), {});
         return dir.file("empty.model");
     }},
    {"directory", [](const TempDir& dir) { return dir.path(); }},
    {"device", [](const TempDir&) { return std::string("/dev/zero"); }},
    {"garbage",
     [](const TempDir& dir) {
         writeBytes(dir.file("garbage.model"), {'n', 'o', ' ', 'm', 'o', 'd', 'e', 'l', '\n'});
         return dir.file("garbage.model");
     }},
    {"IGES file of which no entity converts",
     [](const TempDir& dir) {
         writeIgesWithoutParameters(dir.file("empty-entities.igs"));
         return dir.file("empty-entities.igs");
     }},
};

}  // namespace

TEST(ModelImport, UnreadableInputBuildsNothing) {
    for (const Importer& importer : IMPORTERS) {
        for (const UnreadableInput& input : UNREADABLE_INPUTS) {
            SCOPED_TRACE(std::string(importer.name) + ": " + input.what);
            TempDir dir;
            const std::unique_ptr<ModelImport> import = importer.make();
            const ImportRun result = runImport(*import, input.make(dir));
            EXPECT_FALSE(result.ok);
            EXPECT_FALSE(import->getReadError().empty());
            EXPECT_EQ(import->getRoot(), nullptr);
            // At most the header of a file that was read but converts to nothing.
            for (const std::string& event : result.events) EXPECT_EQ(event.rfind("info:", 0), 0u) << event;
            EXPECT_TRUE(result.out.empty());
        }
    }
}
