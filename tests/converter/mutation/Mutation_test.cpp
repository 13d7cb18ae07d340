// The converters on damaged copies of the public models: every run ends by
// itself within its time limit, with exit 0 or 3, and leaves a complete
// output file only after exit 0 (scripts/mutate-converters.sh runs the same
// for longer); and the guard that turns crashes inside the CAD library into
// its exceptions.
#include <gtest/gtest.h>

#include <OSD_Signal.hxx>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "ConverterTestSupport.h"
#include "converter/CadSignals.h"
#include "mutation/MutantRun.h"

using namespace convtest;

namespace {

const std::string MODELS = SOLVANTO_MODELS_DIR;

std::string text(const std::string& path) {
    const std::vector<std::uint8_t> bytes = readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST(ModelMutator, CopiesAreRepeatableAndDamaged) {
    for (const std::string model : {"occt_screw.step", "occt_bearing.iges"}) {
        if (!fileExists(MODELS + "/" + model)) GTEST_SKIP() << "no public models in " << MODELS;
        const std::string original = text(MODELS + "/" + model);
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE(model + " " + mutationName(mutationOf(k)));
            std::mt19937 first(40 + k);
            std::mt19937 second(40 + k);
            const std::string copy = mutateModel(original, mutationOf(k), first);
            EXPECT_EQ(copy, mutateModel(original, mutationOf(k), second));
            EXPECT_NE(copy, original);
            // Flipped bytes and broken references keep the layout (IGES columns).
            if (mutationOf(k) == Mutation::CutLines) {
                EXPECT_LT(copy.size(), original.size());
            } else {
                EXPECT_EQ(copy.size(), original.size());
            }
        }
    }
}

TEST(ConverterMutants, DamagedModelsEndInOrder) {
    struct Case {
        std::string program;
        std::string model;
        std::vector<std::string> options;
    };
    // The bearing is sewn with a tolerance below its size, which keeps each
    // run short.
    const Case cases[] = {
        {TAVROSK_PATH, "occt_screw.step", {}},
        {MELVORAN_PATH, "occt_bearing.iges", {"-s", "0.001"}},
    };
    for (const Case& c : cases) {
        if (!fileExists(MODELS + "/" + c.model)) GTEST_SKIP() << "no public models in " << MODELS;
        MutantPlan plan;
        plan.program = c.program;
        plan.options = c.options;
        plan.model = MODELS + "/" + c.model;
        plan.count = 18;
        plan.seed = 2017;
        plan.timeLimit = 120.0;
        for (const MutantOutcome& outcome : runMutants(plan))
            EXPECT_EQ(outcome.fault(), "") << c.model << " copy " << outcome.index << " ("
                                           << mutationName(outcome.kind) << "), seed " << plan.seed << ": "
                                           << outcome.err;
    }
}

TEST(CadSignals, CrashInsideAGuardedCallBecomesTheLibrarysException) {
    for (const int signalNumber : {SIGSEGV, SIGBUS, SIGILL}) {
        SCOPED_TRACE(signalNumber);
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            enableCadSignals();
            try {
                underCadSignals([&] { std::raise(signalNumber); });
            } catch (const OSD_Signal&) {
                ::_exit(0);
            }
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}
