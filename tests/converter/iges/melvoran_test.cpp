// The IGES program shares the STEP program's entry: the same options and
// exit codes, two other texts in the listing, four header lines.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "ConverterTestSupport.h"
#include "converter/ConverterMain.h"

using namespace convtest;

namespace {

// Both paths are macros set by the build. MELVORAN is the IGES program and TAVROSK the STEP
// program it is compared with.
const std::string MELVORAN = MELVORAN_PATH;
const std::string TAVROSK = TAVROSK_PATH;

// googletest makes a new fixture for each test, so each one starts in its own directory holding
// just box.igs, and the listings below can be compared exactly.
class IgesProgram : public ::testing::Test {
protected:
    void SetUp() override { writeIges({makeBox(0, 0, 0, 1, 2, 3)}, 1, {}, dir.file("box.igs")); }

    RunResult run(const std::vector<std::string>& args) { return run(MELVORAN, args); }
    // The program runs inside the temporary directory, so relative names such as box.igs resolve
    // there and default output lands there too.
    RunResult run(const std::string& program, const std::vector<std::string>& args) {
        RunOptions options;
        options.workDir = dir.path();
        return runProgram(program, args, options);
    }

    TempDir dir;
};

}  // namespace

TEST_F(IgesProgram, ListingDiffersFromTheStepProgramInTwoTexts) {
    const RunResult iges = run({"--help"});
    const RunResult step = runProgram(TAVROSK, {"--help"});
    // Asking for help ends with 1, not 0, since nothing was converted.
    EXPECT_EQ(iges.exitCode, 1);
    const std::vector<std::string> igesLines = lines(iges.out);
    const std::vector<std::string> stepLines = lines(step.out);
    ASSERT_EQ(igesLines.size(), stepLines.size());
    EXPECT_EQ(igesLines[0], "IGES converter options:");
    EXPECT_EQ(igesLines[2], "  -i [ --input ] arg                    IGES (.igs, .iges) input file");
    for (std::size_t k = 3; k < igesLines.size(); ++k) EXPECT_EQ(igesLines[k], stepLines[k]);
    EXPECT_EQ(igesLines[1], stepLines[1]);
}

TEST_F(IgesProgram, VerboseRun) {
    const RunResult result = run({"-i", "box.igs", "--verbose"});
    EXPECT_EQ(result.exitCode, 0);
    const std::vector<std::string> out = lines(result.out);
    // Two lines for loading, four for the header, three from the import and three for writing make
    // twelve. The count is asserted first because the checks below index into the list.
    ASSERT_EQ(out.size(), 12u) << result.out;
    EXPECT_EQ(out[0], "msg:Loading...");
    EXPECT_EQ(out[1], "prg:-1");
    const char* const keys[] = {"info:author=", "info:original-file=", "info:sender-system=", "info:date="};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(out[2 + k].rfind(keys[k], 0), 0u) << out[2 + k];
    EXPECT_EQ(out[6], "Did not find any spare face");
    EXPECT_EQ(out[7].rfind("Read and transfer time: ", 0), 0u);
    EXPECT_EQ(out[8].rfind("Adapt time: ", 0), 0u);
    EXPECT_EQ(out[9], "msg:Writing...");
    EXPECT_EQ(out[10], "prg:-1");
    EXPECT_EQ(out[11], "prg:100");
    // No output name was given, so the result must be in out.ifs in the working directory. Reading
    // it back shows that the file is complete enough to hold the six faces of the box.
    const std::unique_ptr<SceneNode> tree = readIfs(dir.file("out.ifs"));
    ASSERT_TRUE(tree);
    EXPECT_EQ(allFaceSets(*tree).size(), 6u);
}

TEST_F(IgesProgram, ExitCodesAndFilesAsTheStepProgram) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        bool err;
    };
    // The rows cover no arguments, an option that is not accepted, a missing input and an output
    // directory that doesn't exist. A missing input still ends with EXIT_CONVERTED, so the message
    // on the error stream is what tells it from success.
    const Case cases[] = {
        {{}, converter::EXIT_USAGE, false},
        {{"-i", "box.igs", "--output", "x.ifs"}, converter::EXIT_BAD_COMMAND_LINE, true},
        {{"-i", "missing.igs"}, converter::EXIT_CONVERTED, true},
        {{"-i", "box.igs", "-o", "no/such/dir/x.ifs"}, converter::EXIT_OUTPUT_FAILED, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exitCode);
        const RunResult result = run(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(!result.err.empty(), c.err) << result.err;
        // None of these runs may leave an output file behind, not even a partly written one.
        EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"box.igs"});
    }
}

TEST_F(IgesProgram, UnusableInputWritesNoFileAndSaysWhyInOneLine) {
    writeBytes(dir.file("empty.igs"), {});
    writeBytes(dir.file("garbage.igs"), {'n', 'o', ' ', 'm', 'o', 'd', 'e', 'l', '\n'});
    ASSERT_EQ(::mkdir(dir.file("folder.igs").c_str(), 0755), 0);
    // Taken after the unusable inputs are made, so any later difference comes from the program
    // under test.
    const std::vector<std::string> files = listDir(dir.path());
    for (const std::string& program : {MELVORAN, TAVROSK}) {
        // The inputs are an empty file, plain text, a directory, a device that never reaches an
        // end, and a name that doesn't exist. /dev/zero would keep a program busy for ever if it
        // tried to read its input to the end.
        for (const std::string input : {"empty.igs", "garbage.igs", "folder.igs", "/dev/zero", "missing.igs"}) {
            SCOPED_TRACE(program + " " + input);
            const RunResult result = run(program, {"-i", input, "--verbose"});
            EXPECT_EQ(result.exitCode, converter::EXIT_CONVERTED);
            // Progress still closes with prg:100, but "msg:Writing..." is missing, as there is
            // nothing to write.
            EXPECT_EQ(lines(result.out), (std::vector<std::string>{"msg:Loading...", "prg:-1", "prg:100"}));
            const std::vector<std::string> err = lines(result.err);
            ASSERT_EQ(err.size(), 1u) << result.err;
            EXPECT_NE(err[0].find("'" + input + "'"), std::string::npos) << err[0];
            const bool exists = input != "missing.igs";
            // Compares two truth values: an input that exists must not be reported as missing, and
            // missing.igs must be. Either wording, "not found" or "No such", counts as reporting
            // it missing.
            EXPECT_EQ(err[0].find("not found") == std::string::npos && err[0].find("No such") == std::string::npos,
                      exists)
                << err[0];
            EXPECT_EQ(listDir(dir.path()), files);
        }
    }
}
