#include <gtest/gtest.h>

#include <sstream>

#include "ModelFileTestSupport.h"
#include "modelfile/JOBBPrint.h"

namespace {

using Eigen::Matrix3f;
using Eigen::Vector3f;

// A quarter turn about z: the x axis along +y, the y axis along -x.
Matrix3f quarterTurn() {
    Matrix3f m;
    m << 0, -1, 0,
         1, 0, 0,
         0, 0, 1;
    return m;
}

TEST(JOBBPrint, RotationRowsAreTheAxes) {
    std::ostringstream os;
    matrix::printRotationRows(os, quarterTurn());
    EXPECT_EQ(os.str(), "[0 1 0|-1  0  0|0 0 1]");
}

TEST(JOBBPrint, LongFormHasBothFramesAndTheHalfSizes) {
    matrix::JOBB box(Vector3f(1, 2, 3), Vector3f(0.5f, 1, 2));
    box.center = Vector3f(4, 5.5f, -6);
    box.rotation = quarterTurn();
    std::ostringstream os;
    matrix::printLong(os, box);
    EXPECT_EQ(os.str(),
              "OBB( orCenter=1 2 3; center=  4 5.5  -6; orRotation=[1 0 0|0 1 0|0 0 1]; "
              "rotation=[0 1 0|-1  0  0|0 0 1]; semiExt=(x=0.5 y=1 z=2) )");
#ifdef _WIN32
    // In the Windows build it is the box's stream operator.
    std::ostringstream streamed;
    streamed << box;
    EXPECT_EQ(streamed.str(), os.str());
#endif
}

TEST(JOBBPrint, Matrix4GoesToTheLogRowByRow) {
    Eigen::Matrix4f m;
    m << 1, 2, 3, 4,
         10, -2, 0.5f, 7,
         0, 0, 0, 0,
         -1, -1, -1, 100;
    modeltest::LogCapture log;
    matrix::printMatrix4(m);
    EXPECT_EQ(log.text(), "1 2 3 4\n 10  -2 0.5   7\n0 0 0 0\n -1  -1  -1 100\n");
}

}  // namespace
