// The main road of the system, end to end.
#include <iostream>

#include "geometry/Color.h"

int main() {
    std::cout << "solvanto demo: tool colour 0x" << std::hex << geom::COLOR_RED.getRGB() << "\n";
    return 0;
}
