#pragma once
// Runs a converter program on damaged copies of a model and judges how each
// run ended: within its time limit, by itself (no signal), with exit 0 or 3,
// and leaving a complete output file only after exit 0.

#include <string>
#include <vector>

#include "mutation/ModelMutator.h"

namespace convtest {

struct MutantPlan {
    std::string program;              // tavrosk or melvoran
    std::vector<std::string> options;  // given after "-i <mutant> -o out.ifs"
    std::string model;                // the intact model the copies are made from
    int count = 0;                    // how many copies
    unsigned seed = 0;
    double timeLimit = 60.0;          // wall seconds per run
    std::string keepDir;              // where failing copies are kept; empty: nowhere
};

struct MutantOutcome {
    int index = 0;
    Mutation kind = Mutation::FlipBytes;
    int exitCode = -1;
    int signal = 0;
    bool timedOut = false;
    std::vector<std::string> leftFiles;  // files in the work folder besides the mutant
    bool outputComplete = false;          // out.ifs exists and parses as one whole scene
    std::string err;                     // what the program wrote to standard error
    std::string keptAs;                  // the copy, when kept

    // Why the run is not in order; empty when it is.
    std::string fault() const;
};

// Runs the plan's copies one by one. Copy k is the model mutated with the
// engine seeded with seed + k, so any single copy can be made again.
std::vector<MutantOutcome> runMutants(const MutantPlan& plan);

}  // namespace convtest
