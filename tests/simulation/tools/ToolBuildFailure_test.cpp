// Tools whose construction runs out of memory: whichever allocation fails,
// the failure reaches the caller as std::bad_alloc (never as a refused
// shape), and nothing that was built before it is left behind. The
// revolution tool's general cutter is assembled like an extrusion's, from
// a decomposition that needs no triangulation: it checks that path exactly.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "../ExtrusionProfiles.h"
#include "../RevolutionTestUtil.h"
#include "FailingAllocation.h"
#include "LogCapture.h"
#include "geometry/JParametric.h"
#include "simulation/tools/Tool.h"

namespace {

struct Case {
    const char* name;
    std::unique_ptr<parametric::JParametric> shape;
    // Blocks the triangulation library may lose when it runs out of memory
    // while growing its storage; the tool's own code loses none.
    std::size_t libraryLoss = 0;
};

std::vector<Case> shapes() {
    std::vector<Case> cases;
    cases.push_back({"box", std::make_unique<parametric::JBox>(2, 3, 4)});
    cases.push_back({"cylinder", std::make_unique<parametric::JCylinder>(2, 10)});
    cases.push_back({"cone", std::make_unique<parametric::JCone>(3, 9)});
    cases.push_back({"sphere", std::make_unique<parametric::JSphere>(4)});
    cases.push_back({"rhombus", std::make_unique<parametric::JRhombus>(5, 6, 7)});
    // Lines and arcs: every cutter of the tool, and a tester per element.
    parametric::J2DProfileList bull;
    revtest::bullNose(bull, 3, 1, 8);
    cases.push_back({"bull-nose revolution", std::make_unique<parametric::JRevolution>(bull)});
    // Concave, with a bulging and a hollow arc: convex parts and both kinds of segment.
    const extest::ProfileSpec notch{{{0, 0}, {6, 0}, {6, 4}, {4, 4}, {3, 2}, {2, 4}, {0, 4}},
                                    {0, 2.5f, 0, 0, 0, 0, -3},
                                    std::vector<bool>(7, false)};
    cases.push_back(
        {"notched extrusion", std::make_unique<parametric::JExtrusion>(*extest::makeProfile(notch), 2), 1});
    return cases;
}

TEST(ToolBuildFailure, EveryFailedAllocationIsReportedAndLeavesNothingBehind) {
    for (const Case& c : shapes()) {
        {
            testlog::LogCapture log;
            ASSERT_NE(modifier::Tool::build(c.shape.get(), 1.0f), nullptr) << c.name << "\n" << log.text();
        }
        for (std::size_t grant = 0;; ++grant) {
            const std::string where = std::string(c.name) + ", allocation " + std::to_string(grant);
            bool refused = false, thrown = false;
            std::size_t before = 0, after = 0;
            std::string logged;
            {
                testlog::LogCapture log;
                before = testalloc::liveAllocations();
                std::unique_ptr<modifier::Tool> tool;
                try {
                    testalloc::FailingAllocation failing(grant);
                    tool = modifier::Tool::build(c.shape.get(), 1.0f);
                    refused = failing.refused();
                } catch (const std::bad_alloc&) {
                    thrown = true;
                    refused = true;
                }
                tool.reset();
                after = testalloc::liveAllocations();
                logged = log.text();
            }
            EXPECT_EQ(thrown, refused) << where;
            EXPECT_EQ(logged, "") << where;
            EXPECT_GE(after, before) << where;
            EXPECT_LE(after - before, c.libraryLoss) << where;
            if (!refused || HasFailure()) break;
        }
    }
}

}  // namespace
