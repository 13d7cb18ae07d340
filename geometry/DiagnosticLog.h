#pragma once
// The stream that the face arrays and the model-file reader write their
// diagnostic lines to: the library's standard output, which init(true) sends
// to "log.txt".

#include <iostream>

namespace geom {

inline std::ostream& diagnosticLog() { return std::cout; }

}  // namespace geom
