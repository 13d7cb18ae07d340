// Boxes along the frame's axes take a shorter overlap test: a box whose axes
// differ from the frame's in any one entry must not take it.
#include <gtest/gtest.h>

#include <Eigen/Core>

#include "geometry/JOBB.h"

namespace {

using Eigen::Matrix3f;
using Eigen::Vector3f;

// For each entry of the axes in turn, a long box whose axes differ from the
// frame's in that entry alone (an axis leaning towards another, or one
// twice as long), and a small box around a point well inside it but beyond
// where the long box would reach along the frame's axes: they overlap.
TEST(JOBBFrameAxes, AxesOffTheFrameInAnyEntryAreHonoured) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            Matrix3f axes = Matrix3f::Identity();
            axes(i, j) = i == j ? 2.0f : 0.5f;
            Vector3f half = Vector3f::Constant(0.1f);
            half[j] = 10.0f;
            matrix::JOBB along(Vector3f(1.0f, 2.0f, 3.0f), half);
            along.orRotation = axes;
            along.rotation = axes;
            // Eight tenths of the way along the long axis.
            const Vector3f inside = along.center + 8.0f * axes.col(j);
            const matrix::JOBB small(inside, Vector3f::Constant(0.1f));
            EXPECT_TRUE(along.overlaps(small)) << "entry " << i << " " << j;
            EXPECT_TRUE(small.overlaps(along)) << "entry " << i << " " << j;
        }
    }
}

}  // namespace
