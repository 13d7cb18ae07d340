#pragma once
// Validation of the sizes a tool is made with.

#include <initializer_list>

namespace modifier {

// True when every size is finite and positive and its square is a normal
// finite float, so that no product the cutters form overflows or vanishes.
// Otherwise writes "<tool>: unusable size <value>" to the log and returns false.
bool usableSizes(const char* tool, std::initializer_list<float> sizes);

}  // namespace modifier
