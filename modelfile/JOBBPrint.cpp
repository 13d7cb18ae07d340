/*
 * Writes a bounding box to the stream it is given, handing both rotations to the row printer and
 * adding no newline; the 4x4 printer picks its own destination, the diagnostic log.
 */
#include "modelfile/JOBBPrint.h"

#include <ostream>

#include "geometry/DiagnosticLog.h"

namespace matrix {

std::ostream& printLong(std::ostream& os, const JOBB& box) {
    os << "OBB( orCenter=" << box.orCenter.transpose() << "; center=" << box.center.transpose() << "; orRotation=";
    printRotationRows(os, box.orRotation);
    os << "; rotation=";
    printRotationRows(os, box.rotation);
    return os << "; semiExt=(x=" << box.semiExt.x() << " y=" << box.semiExt.y() << " z=" << box.semiExt.z()
              << ") )";
}

void printRotationRows(std::ostream& os, const Eigen::Matrix3f& m) {
    // transpose() turns each column into a row, which Eigen prints on one line; a bare column
    // would print one coefficient per line.
    os << "[" << m.col(0).transpose() << "|" << m.col(1).transpose() << "|" << m.col(2).transpose() << "]";
}

void printMatrix4(const Eigen::Matrix4f& m) {
    std::ostream& log = geom::diagnosticLog();
    for (int row = 0; row < 4; ++row) log << m.row(row) << std::endl;
}

#ifdef _WIN32
std::ostream& operator<<(std::ostream& os, const JOBB& box) { return printLong(os, box); }
#endif

}  // namespace matrix
