// The converter program: command line, console lines, exit codes and the
// output file, run as a separate process; and the option plumbing in-process.
#include <gtest/gtest.h>

#include <OSD_SIGSEGV.hxx>
#include <Standard_Failure.hxx>
#include <Standard_NullObject.hxx>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ConverterTestSupport.h"
#include "converter/ConverterMain.h"

using namespace convtest;

namespace {

const std::string TAVROSK = TAVROSK_PATH;

class ConverterProgram : public ::testing::Test {
protected:
    void SetUp() override { writeStep({makeBox(0, 0, 0, 1, 2, 3)}, dir.file("box.step")); }

    // Takes the options by value and overwrites their workDir, so relative names on the command
    // line resolve inside the fixture's directory. Limits and environment entries set by the
    // caller stay in force.
    RunResult run(const std::vector<std::string>& args, RunOptions options = RunOptions()) {
        options.workDir = dir.path();
        return runProgram(TAVROSK, args, options);
    }

    TempDir dir;
};

// Keeps the lines with a listener prefix and drops the rest, which are the counts and times. An
// empty result therefore means that the listener printed nothing.
std::vector<std::string> withoutCounts(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const std::string& line : lines)
        if (line.rfind("prg:", 0) == 0 || line.rfind("msg:", 0) == 0 || line.rfind("info:", 0) == 0)
            kept.push_back(line);
    return kept;
}

}  // namespace

TEST_F(ConverterProgram, HelpAndMissingInput) {
    // Help wins over a usable input: the exit code is 1 and no out.ifs appears, although -i names
    // a readable model.
    const RunResult help = run({"--help", "-i", "box.step"});
    EXPECT_EQ(help.exitCode, 1);
    const std::vector<std::string> listing = lines(help.out);
    ASSERT_GE(listing.size(), 12u);
    EXPECT_EQ(listing[0], "STEP converter options:");
    // One line per option, in declaration order, with the library's layout.
    const char* const starts[] = {"  --help ", "  -i [ --input ] arg ", "  -o [ --ouput ] arg (=out.ifs) ",
                                  "  -s [ --sewing-tolerance ] arg (=0.1", "  -d [ --mesh-deflection ] arg (=0.1",
                                  "  -a [ --mesh-angle ] arg (=0.5) "};
    // The starts for -s and -d stop right after 0.1, without the closing parenthesis, so a default
    // printed with more digits still matches.
    for (std::size_t k = 0; k < 6; ++k) {
        bool found = false;
        for (const std::string& line : listing) found = found || line.rfind(starts[k], 0) == 0;
        EXPECT_TRUE(found) << starts[k];
    }
    EXPECT_NE(help.out.find("STEP (.stp) input file"), std::string::npos);
    EXPECT_NE(help.out.find("Mesh: consider deflection as relative"), std::string::npos);
    // The help text closes with an empty line. The size check on the listing above already
    // guarantees the two characters that substr needs here.
    EXPECT_EQ(help.out.substr(help.out.size() - 2), "\n\n");
    EXPECT_FALSE(fileExists(dir.file("out.ifs")));

    const RunResult missing = run({});
    EXPECT_EQ(missing.exitCode, 1);
    // Without an input the program prints one line, with a blank before its newline, and then
    // exactly the text of --help on the same stream.
    EXPECT_EQ(missing.out, "input file is required \n" + help.out);
}

TEST_F(ConverterProgram, RejectedCommandLinesWriteNothing) {
    const std::vector<std::vector<std::string>> cases = {
        {"--input", "box.step", "--output", "x.ifs"},  // the option is spelled "ouput"
        {"--input", "box.step", "--bogus"},
        {"--input", "box.step", "--mesh", "1"},  // ambiguous prefix
        {"--input", "box.step", "-s"},           // missing value
        {"--input", "box.step", "-s", "wide"},   // malformed value
        {"--input", "box.step", "--verbose=1"},  // value given to a switch
        {"--input", "box.step", "--verbose", "--verbose"},
        {"-i", "box.step", "-i", "box.step"},
        {"box.step"},  // free argument
    };
    // Each refusal must look the same from outside: the bad-command-line code, one line on stderr,
    // nothing on stdout and no new file. box.step exists in the directory, so a missing model
    // cannot be the cause.
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        const RunResult result = run(args);
        EXPECT_EQ(result.exitCode, converter::EXIT_BAD_COMMAND_LINE);
        EXPECT_EQ(lines(result.err).size(), 1u) << result.err;
        EXPECT_TRUE(result.out.empty());
        EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"box.step"});
    }
}

TEST_F(ConverterProgram, OutputNamingTheInputIsRefusedBeforeReading) {
    // The link's target is relative and resolves against the directory that holds the link, so
    // soft.step leads to box.step there. A symbolic link can be resolved by path, but hard.step is
    // an equal second name of the same inode, which no comparison of path texts would reveal.
    ASSERT_EQ(::symlink("box.step", dir.file("soft.step").c_str()), 0);
    ASSERT_EQ(::link(dir.file("box.step").c_str(), dir.file("hard.step").c_str()), 0);
    const std::vector<std::uint8_t> model = readBytes(dir.file("box.step"));
    // Taken after the links are made, so the expected listing holds box.step, hard.step and
    // soft.step.
    const std::vector<std::string> files = listDir(dir.path());
    const std::vector<std::string> outputs = {"box.step", "./box.step", dir.file("box.step"), "soft.step",
                                              "hard.step"};
    for (const std::string& output : outputs) {
        SCOPED_TRACE(output);
        const RunResult result = run({"-i", "box.step", "-o", output, "--verbose"});
        EXPECT_EQ(result.exitCode, converter::EXIT_BAD_COMMAND_LINE);
        // --verbose gives this check its force: a run that begins to load prints "msg:Loading..."
        // first, so an empty stdout shows that the refusal came earlier.
        EXPECT_EQ(result.out, "");  // nothing was read
        ASSERT_EQ(lines(result.err).size(), 1u) << result.err;
        EXPECT_NE(result.err.find(output), std::string::npos);
        EXPECT_EQ(readBytes(dir.file("box.step")), model);
        EXPECT_EQ(listDir(dir.path()), files);
    }
}

TEST_F(ConverterProgram, UnusableOptionValuesAreRefusedBeforeReading) {
    // NaN and infinity need cases of their own, because every ordering comparison with NaN is
    // false and infinity passes a plain "greater than zero" test. Deflection and angle must be
    // above 0, while the sewing tolerance is refused only below 0 or when not finite.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--mesh-deflection", "nan"}, {"--mesh-deflection", "0"},  {"--mesh-deflection", "-0.1"},
        {"--mesh-deflection", "inf"}, {"--mesh-angle", "nan"},     {"--mesh-angle", "0"},
        {"--mesh-angle", "-1"},       {"--mesh-angle", "inf"},     {"--sewing-tolerance", "nan"},
        {"--sewing-tolerance", "-0.5"}, {"--sewing-tolerance", "inf"}, {"--sewing-tolerance", "-inf"},
    };
    for (const auto& [option, value] : cases) {
        SCOPED_TRACE(option + " " + value);
        const RunResult result = run({"-i", "box.step", option, value, "--verbose"});
        EXPECT_EQ(result.exitCode, converter::EXIT_BAD_COMMAND_LINE);
        EXPECT_EQ(result.out, "");
        ASSERT_EQ(lines(result.err).size(), 1u) << result.err;
        // The one error line has to name the option as it was typed, so that the user can tell
        // which value was refused.
        EXPECT_NE(result.err.find(option), std::string::npos) << result.err;
        EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"box.step"});
    }
    // A sewing tolerance of 0 is usable.
    EXPECT_EQ(run({"-i", "box.step", "-s", "0"}).exitCode, 0);
    // No -o was given, so the result lands under the default name out.ifs.
    EXPECT_TRUE(readIfs(dir.file("out.ifs")));
}

TEST_F(ConverterProgram, VerboseRunPrintsItsLinesInOrder) {
    // --in is a shortened --input, accepted because no other option starts that way. The prefix
    // --mesh is refused elsewhere in these tests because several options share it.
    const RunResult result = run({"--in", "box.step", "--verbose"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> all = lines(result.out);
    const std::vector<std::string> listener = withoutCounts(all);
    // Eleven lines come from the listener: two for loading, six header entries and three for
    // writing.
    ASSERT_EQ(listener.size(), 11u) << result.out;
    EXPECT_EQ(listener[0], "msg:Loading...");
    EXPECT_EQ(listener[1], "prg:-1");
    const char* const keys[] = {"author", "original-file", "sender-system", "date", "description", "schema"};
    // Entries 2 to 7 are the header fields in a fixed order. Only the key and the equals sign are
    // compared, as the values depend on how the model was written.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(listener[2 + k].rfind(std::string("info:") + keys[k] + "=", 0), 0u);
    EXPECT_EQ(listener[8], "msg:Writing...");
    EXPECT_EQ(listener[9], "prg:-1");
    EXPECT_EQ(listener[10], "prg:100");
    // The counts come between the header and the writing.
    ASSERT_EQ(all.size(), 11u + 8u);
    // Two loading lines and six header lines fill all[0] to all[7]. The eight lines of counts and
    // times then take all[8] to all[15], which moves "msg:Writing..." from index 8 in the filtered
    // list to 16 here.
    EXPECT_EQ(all[8], "Number of styles 0");
    EXPECT_EQ(all[15].rfind("Adapt time: ", 0), 0u);
    EXPECT_EQ(all[16], "msg:Writing...");

    const std::unique_ptr<SceneNode> tree = readIfs(dir.file("out.ifs"));
    ASSERT_TRUE(tree);
    // One face set is expected for each of the six sides of the box.
    EXPECT_EQ(allFaceSets(*tree).size(), 6u);
}

TEST_F(ConverterProgram, QuietRunPrintsOnlyCountsAndTimes) {
    const RunResult result = run({"-i", "box.step", "-o", "box.ifs"});
    EXPECT_EQ(result.exitCode, 0);
    const std::vector<std::string> all = lines(result.out);
    // Without --verbose the listener lines vanish, but the same eight lines of counts and times
    // remain on stdout.
    EXPECT_TRUE(withoutCounts(all).empty());
    ASSERT_EQ(all.size(), 8u);
    EXPECT_EQ(all[0], "Number of styles 0");
    EXPECT_EQ(all[7].rfind("Adapt time: ", 0), 0u);
    // The exact listing also proves that no temporary file stays behind next to the finished
    // output.
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"box.ifs", "box.step"}));
    EXPECT_TRUE(readIfs(dir.file("box.ifs")));
}

TEST_F(ConverterProgram, LongOutputOptionSetsThePath) {
    const RunResult result = run({"--input=box.step", "--ouput=long.ifs"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(readIfs(dir.file("long.ifs")));
}

TEST_F(ConverterProgram, UnreadableInputEndsWithZeroAndNoFile) {
    // A model that cannot be read still ends with exit code 0. A caller has to notice the failure
    // by the line on stderr or by the absent output file. Progress jumps from -1 to 100 and the
    // writing message never comes.
    const RunResult result = run({"-i", "missing.step", "--verbose"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(lines(result.out), (std::vector<std::string>{"msg:Loading...", "prg:-1", "prg:100"}));
    const std::vector<std::string> err = lines(result.err);
    ASSERT_EQ(err.size(), 1u);
    EXPECT_NE(err[0].find("missing.step"), std::string::npos);
    EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"box.step"});
}

TEST_F(ConverterProgram, OutputThatCannotBeCreatedIsFoundBeforeReading) {
    // Three different obstacles: a directory that does not exist, a regular file used as a
    // directory, and an output path that is itself a directory.
    for (const std::string output : {"no/such/dir/out.ifs", "box.step/out.ifs", "."}) {
        SCOPED_TRACE(output);
        const RunResult result = run({"-i", "box.step", "-o", output, "--verbose"});
        EXPECT_EQ(result.exitCode, converter::EXIT_OUTPUT_FAILED);
        EXPECT_EQ(result.out, "");  // nothing was read
        ASSERT_EQ(lines(result.err).size(), 1u) << result.err;
        EXPECT_NE(result.err.find(output), std::string::npos);
        EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"box.step"});
    }
}

TEST_F(ConverterProgram, FailedWriteLeavesTheOldFile) {
    // The old content is a marker: it survives only if a failed write never touches the file under
    // its final name.
    writeBytes(dir.file("out.ifs"), {'o', 'l', 'd'});
    RunOptions options;
    // The limit covers every regular file the child writes, including those that catch its stdout
    // and stderr. Error text may be cut off at 100 bytes too, and the test asks only that there is
    // some.
    options.fileSizeLimit = 100;  // the write fails with "file too large"
    const RunResult result = run({"-i", "box.step"}, options);
    EXPECT_EQ(result.exitCode, converter::EXIT_OUTPUT_FAILED);
    EXPECT_FALSE(result.err.empty());
    EXPECT_EQ(readBytes(dir.file("out.ifs")), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    // The listing rules out a half-written file left under another name.
    EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"box.step", "out.ifs"}));
}

TEST_F(ConverterProgram, FileNamesAreBytesWhateverTheLocale) {
    struct Case {
        std::string input;
        std::string output;
        std::string locale;
    };
    // The literal is split before the last "e" because e is a hexadecimal digit: in one piece,
    // \x9Fe would be read as a single escape that does not fit a char.
    const Case cases[] = {
        {"gr\xC3\xB6\xC3\x9F" "e.step", "ausgabe-\xC3\xBC.ifs", "C.UTF-8"},  // "größe.step" in UTF-8
        {"gr\xC3\xB6\xC3\x9F" "e.step", "ausgabe-\xC3\xBC.ifs", "C"},
        {"gr\xC3\xB6\xC3\x9F" "e.step", "ausgabe-\xC3\xBC.ifs", "POSIX"},
        {"latin-\xE4.step", "latin-\xFC.ifs", "C.UTF-8"},  // not UTF-8 at all
        {"latin-\xE4.step", "latin-\xFC.ifs", "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale + " " + c.input);
        // Every case works in its own directory, so the final listing must hold exactly one input
        // and one output.
        TempDir own;
        writeBytes(own.file(c.input), readBytes(dir.file("box.step")));
        RunOptions options;
        options.workDir = own.path();
        // LC_ALL overrides LANG and the single categories. runProgram drops inherited entries of
        // the same names, so the locale of the test machine does not leak in.
        options.environment = {"LC_ALL=" + c.locale, "LANG=" + c.locale};
        const RunResult result = runProgram(TAVROSK, {"-i", c.input, "-o", c.output}, options);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(readIfs(own.file(c.output)));
        std::vector<std::string> names = {c.output, c.input};
        // Sorted by bytes, as listDir does, since the order differs between cases: "ausgabe-"
        // comes before "gr", but the input with \xE4 comes before the output with \xFC.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(listDir(own.path()), names);
    }
}

// ---- in-process: what the options hand to the import object ----------------

namespace {

// What the fake import saw during one run. It is kept in a global because runConverter creates the
// import object itself through a factory without arguments, so the test never holds that object.
// Every run must start from a fresh Seen, or the read count and the values of the previous run
// carry over.
struct Seen {
    int reads = 0;
    std::string path;
    ConversionParams params;
    std::function<void()> fail;  // raises the failure of the read, if any
};
Seen seen;

// Stands in for a real import: it reads no file and only copies the settings it was given into the
// global record.
class FakeImport : public ModelImport {
public:
    bool read(const std::string& path) override {
        ++seen.reads;
        seen.path = path;
        seen.params.sewingTolerance = sewingTolerance();
        seen.params.sewingNonManifold = sewingNonManifold();
        seen.params.sewingDegenerated = sewingDegenerated();
        seen.params.sewingCutFree = sewingCutFree();
        seen.params.meshDeflection = meshDeflection();
        seen.params.meshAngle = meshAngle();
        seen.params.meshRelative = meshRelative();
        // Raised last, after the path and settings are recorded. When no failure is set, read
        // returns false, which the program treats like an unreadable model and ends with 0.
        if (seen.fail) seen.fail();
        return false;
    }

protected:
    bool transfer(const std::string&, Groups&, std::unique_ptr<ShapeWalk>&) override { return false; }
};

std::unique_ptr<ModelImport> makeFake() { return std::make_unique<FakeImport>(); }

// Calls the converter's entry point in this process with a wide-character command line. The argv
// entries point into args, which outlives the call. The closing null is not counted: two arguments
// give four entries and an argc of 3.
int runFake(const std::vector<std::wstring>& args) {
    std::vector<const wchar_t*> argv{L"tavrosk"};
    for (const std::wstring& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    const converter::ProgramTexts texts{"caption", "input"};
    return converter::runConverter(static_cast<int>(argv.size() - 1), argv.data(), texts, makeFake);
}

}  // namespace

TEST(ConverterOptions, ValuesReachTheImportUnchanged) {
    struct Case {
        std::vector<std::wstring> args;
        std::string path;
        ConversionParams params;
    };
    // 0.25, 2 and 0.75 have exact binary forms, so the parsed values can be compared with == and
    // no tolerance.
    ConversionParams given;
    given.sewingTolerance = 0.25f;
    given.meshDeflection = 2.0f;
    given.meshAngle = 0.75f;
    given.sewingCutFree = true;
    given.meshRelative = true;
    ConversionParams switches;  // the defaults, with the two other switches on
    switches.sewingNonManifold = true;
    switches.sewingDegenerated = true;
    // The two cases turn on different pairs of switches, so all four are covered and a mix-up
    // between the pairs would show. The second also joins the value directly to -i.
    const Case cases[] = {
        {{L"-i", L"in.step", L"-s", L"0.25", L"-d", L"2", L"-a", L"0.75", L"--sewing-cutfree", L"--mesh-relative"},
         "in.step",
         given},
        {{L"-iother.step", L"--sewing-nonmanifold", L"--sewing-degenerated"}, "other.step", switches},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        seen = Seen();
        EXPECT_EQ(runFake(c.args), 0);
        EXPECT_EQ(seen.reads, 1);
        EXPECT_EQ(seen.path, c.path);
        EXPECT_EQ(seen.params.sewingTolerance, c.params.sewingTolerance);
        EXPECT_EQ(seen.params.meshDeflection, c.params.meshDeflection);
        EXPECT_EQ(seen.params.meshAngle, c.params.meshAngle);
        EXPECT_EQ(seen.params.sewingNonManifold, c.params.sewingNonManifold);
        EXPECT_EQ(seen.params.sewingDegenerated, c.params.sewingDegenerated);
        EXPECT_EQ(seen.params.sewingCutFree, c.params.sewingCutFree);
        EXPECT_EQ(seen.params.meshRelative, c.params.meshRelative);
    }
}

TEST(ConverterOptions, CadLibraryErrorEndsInOrderWithOneCleanLine) {
    // The messages cover what a clean line has to cope with: plain text, addresses with a 0x
    // prefix and a line break, an address without the prefix, and a standard exception that spans
    // two lines.
    const std::vector<std::function<void()>> failures = {
        [] { throw Standard_Failure("simulated failure"); },
        [] { throw Standard_NullObject("0x55d0c0ffee10 : entity missing\nat 0x7ffc12345678"); },
        [] { throw OSD_SIGSEGV("SIGSEGV 'segmentation violation' detected. Address 55d0c0ffee10"); },
        [] { throw std::runtime_error("two\nlines"); },
    };
    for (const std::function<void()>& failure : failures) {
        seen = Seen();
        seen.fail = failure;
        TempDir dir;
        const std::string path = dir.file("out.ifs");
        // Widens byte by byte, which is right for an ASCII path. The directory comes from TMPDIR
        // or /tmp.
        const std::wstring output(path.begin(), path.end());
        int exitCode = 0;
        std::string err;
        {
            // The inner block ends the capture before the checks run, so messages of failed checks
            // reach the real std::cerr.
            StreamCapture capture(std::cerr);
            exitCode = runFake({L"-i", L"in.step", L"-o", output});
            err = capture.text();
        }
        EXPECT_EQ(exitCode, converter::EXIT_CONVERSION_FAILED);
        EXPECT_TRUE(listDir(dir.path()).empty());
        const std::vector<std::string> errLines = lines(err);
        ASSERT_EQ(errLines.size(), 1u) << err;
        EXPECT_EQ(errLines[0].rfind("Error: cannot convert 'in.step': ", 0), 0u) << errLines[0];
        EXPECT_EQ(errLines[0].find("0x"), std::string::npos) << errLines[0];
        // Looks for the bare digits as well, because the simulated signal message carries its
        // address without 0x, which the check above would miss.
        EXPECT_EQ(errLines[0].find("55d0c0ffee10"), std::string::npos) << errLines[0];
    }
}

TEST_F(ConverterProgram, SampleModelOfTheDemoConverts) {
    const RunResult made = runProgram(MAKE_SAMPLE_STEP_PATH, {dir.file("sample.step"), "2"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const RunResult result = run({"-i", "sample.step", "-o", "sample.ifs"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.out.find("Number of color info: 4\n"), std::string::npos);
    const std::unique_ptr<SceneNode> tree = readIfs(dir.file("sample.ifs"));
    ASSERT_TRUE(tree);
    const std::vector<const FaceSet*> faceSets = allFaceSets(*tree);
    // 28 face sets in all, although only four colour entries are reported.
    EXPECT_EQ(faceSets.size(), 4u * 7u);
    for (const FaceSet* faceSet : faceSets) EXPECT_NE(faceSet->material.diffuse.getRGB(), 0x7F7F7F);
}

TEST_F(ConverterProgram, PartialConversionSaysWhatWasLost) {
    const RunResult made = runProgram(MAKE_SAMPLE_STEP_PATH, {dir.file("block.step"), "1"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // The undamaged block has to convert without a warning, so the warning further down can only
    // stem from the edit. Its output also serves as the baseline for the face count.
    ASSERT_EQ(run({"-i", "block.step", "-o", "whole.ifs"}).err, "");
    // A negative radius: the transfer of the drilled hole's surface fails,
    // and its face with it.
    std::string text;
    for (const std::uint8_t byte : readBytes(dir.file("block.step"))) text += static_cast<char>(byte);
    const std::size_t at = text.find("CYLINDRICAL_SURFACE('',");
    ASSERT_NE(at, std::string::npos);
    // Steps over two commas to the third argument. In "CYLINDRICAL_SURFACE('',#12,5.)" the first
    // comma follows the empty name and the second follows #12, so the position is that of "5." and
    // the insertion gives "-5.".
    const std::size_t radius = text.find(',', text.find(',', at) + 1) + 1;
    text.insert(radius, "-");
    writeBytes(dir.file("damaged.step"), std::vector<std::uint8_t>(text.begin(), text.end()));

    const RunResult result = run({"-i", "damaged.step", "-o", "part.ifs"});
    // A partial conversion counts as success: the file is written and only the warning on stderr
    // tells of the loss.
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(lines(result.err),
              std::vector<std::string>{"Warning: 'damaged.step' converted only in part: 0 of 1 roots gave no shape, "
                                       "1 entities could not be read or transferred"});
    const std::unique_ptr<SceneNode> whole = readIfs(dir.file("whole.ifs"));
    const std::unique_ptr<SceneNode> part = readIfs(dir.file("part.ifs"));
    ASSERT_TRUE(whole && part);
    // Exactly one face set is missing, so the damage to one surface did not take neighbouring
    // faces with it.
    EXPECT_EQ(allFaceSets(*part).size() + 1, allFaceSets(*whole).size());
}
