// Runs a converter on damaged copies of a model and lists every run that
// did not end in order (crash, hang, unexpected exit code, file left behind).
//
//   converter_mutants <program> <model> <count> <seed> <seconds per run> <keep-dir> [options...]
//
// Exit 0 when every run ended in order, 1 otherwise.
#include <cstdlib>
#include <iostream>
#include <string>

#include "mutation/MutantRun.h"

int main(int argc, char** argv) {
    if (argc < 7) {
        std::cerr << "usage: converter_mutants <program> <model> <count> <seed> <seconds per run> <keep-dir> "
                     "[options...]\n";
        return 2;
    }
    convtest::MutantPlan plan;
    plan.program = argv[1];
    plan.model = argv[2];
    plan.count = std::atoi(argv[3]);
    plan.seed = static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10));
    plan.timeLimit = std::atof(argv[5]);
    plan.keepDir = argv[6];
    for (int k = 7; k < argc; ++k) plan.options.push_back(argv[k]);
    int faults = 0;
    for (const convtest::MutantOutcome& outcome : convtest::runMutants(plan)) {
        const std::string fault = outcome.fault();
        std::cout << "mutant " << outcome.index << " (" << convtest::mutationName(outcome.kind) << "): exit "
                  << outcome.exitCode << (outcome.leftFiles.empty() ? ", no file" : ", file")
                  << (fault.empty() ? "" : ": FAULT: " + fault)
                  << (outcome.keptAs.empty() ? "" : ", kept as " + outcome.keptAs) << "\n";
        if (!outcome.err.empty()) std::cout << "    " << outcome.err.substr(0, outcome.err.find('\n')) << "\n";
        if (!fault.empty()) ++faults;
    }
    std::cout << faults << " of " << plan.count << " runs not in order\n";
    return faults == 0 ? 0 : 1;
}
