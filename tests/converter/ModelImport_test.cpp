// What both import objects share: an input that cannot be read builds
// nothing and reports nothing.
#include <gtest/gtest.h>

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

// An unreadable input, made in the given directory; returns its path.
struct UnreadableInput {
    const char* what;
    std::function<std::string(const TempDir&)> make;
};

const UnreadableInput UNREADABLE_INPUTS[] = {
    {"missing file", [](const TempDir& dir) { return dir.file("missing.model"); }},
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
            EXPECT_EQ(import->getRoot(), nullptr);
            EXPECT_TRUE(result.events.empty());
            EXPECT_TRUE(result.out.empty());
        }
    }
}
