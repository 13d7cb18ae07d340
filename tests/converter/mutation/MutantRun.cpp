/*
 * Feeds a converter one damaged copy of a model after another and records how each run ended. The
 * model is read once; each pass of the loop mutates that text afresh, writes the copy into a new
 * work folder, runs the program there and fills one outcome from the result and the files left.
 * The verdict is not stored but derived from those fields, so they must be filled before it is
 * asked for.
 */
#include "mutation/MutantRun.h"

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <random>
#include <sstream>

#include "ConverterTestSupport.h"

namespace convtest {

std::string MutantOutcome::fault() const {
    std::ostringstream why;
    // The first matching branch wins, so a run with both a timeout and a signal is reported as
    // timed out. Exit 0 with no file left passes, as does exit 3 with none; exit 0 with two files
    // fails even when the output is complete.
    if (timedOut)
        why << "did not end within its time limit";
    else if (signal != 0)
        why << "ended by signal " << signal;
    else if (exitCode != 0 && exitCode != 3)
        why << "exit code " << exitCode;
    else if (exitCode != 0 && !leftFiles.empty())
        why << "exit code " << exitCode << " left " << leftFiles.front();
    else if (exitCode == 0 && !leftFiles.empty() && (leftFiles.size() != 1 || !outputComplete))
        why << "exit 0 left " << leftFiles.size() << " file(s), output " << (outputComplete ? "complete" : "broken");
    return why.str();
}

std::vector<MutantOutcome> runMutants(const MutantPlan& plan) {
    const std::vector<std::uint8_t> bytes = readBytes(plan.model);
    const std::string text(bytes.begin(), bytes.end());
    const std::string extension = plan.model.substr(plan.model.rfind('.'));
    // The runs start in a folder of their own.
    const std::string program = std::filesystem::absolute(plan.program).string();
    std::vector<MutantOutcome> outcomes;
    for (int k = 0; k < plan.count; ++k) {
        MutantOutcome outcome;
        outcome.index = k;
        outcome.kind = mutationOf(k);
        // A fresh engine per copy keeps copy k independent of the earlier ones. With seed 2017,
        // copy 4 uses engine seed 2021 and kind 4 % 3 = 1, cut lines; a plan seeded 2021 would
        // flip bytes in its copy 0 instead.
        std::mt19937 random(plan.seed + static_cast<unsigned>(k));
        const std::string mutant = mutateModel(text, outcome.kind, random);

        TempDir dir;
        const std::string input = "mutant" + extension;
        writeBytes(dir.file(input), std::vector<std::uint8_t>(mutant.begin(), mutant.end()));
        std::vector<std::string> args = {"-i", input, "-o", "out.ifs"};
        args.insert(args.end(), plan.options.begin(), plan.options.end());
        RunOptions options;
        options.workDir = dir.path();
        options.timeLimit = plan.timeLimit;
        // A crash caught inside the CAD library leaves the frames it jumped
        // over unfreed: in the sanitizer build, leaks are not what these
        // runs judge.
        options.environment = {"ASAN_OPTIONS=detect_leaks=0"};
        const RunResult result = runProgram(program, args, options);

        outcome.exitCode = result.exitCode;
        outcome.signal = result.signal;
        outcome.timedOut = result.timedOut;
        outcome.err = result.err;
        for (const std::string& name : listDir(dir.path()))
            if (name != input) outcome.leftFiles.push_back(name);
        outcome.outputComplete = fileExists(dir.file("out.ifs")) && readIfs(dir.file("out.ifs")) != nullptr;
        // Comes after the fields above are set, since the verdict reads them.
        if (!outcome.fault().empty() && !plan.keepDir.empty()) {
            outcome.keptAs = plan.keepDir + "/mutant-" + std::to_string(plan.seed) + "-" + std::to_string(k) + extension;
            writeBytes(outcome.keptAs, std::vector<std::uint8_t>(mutant.begin(), mutant.end()));
        }
        outcomes.push_back(outcome);
    }
    return outcomes;
}

}  // namespace convtest
