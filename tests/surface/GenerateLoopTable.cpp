// Prints the rows of modifier::loops_map, derived from the loop rule, as C++
// initialisers: `surface_loop_table_gen > rows.inc` and paste them into
// surface/LoopTable.cpp. The surface tests check the committed table against
// the same rule.

#include <cstdio>

#include "LoopRule.h"

int main() {
    for (int type = 0; type < 255; ++type) {
        const auto row = looprule::tableRow(type);
        std::size_t used = 0;
        while (row[used] != 200) ++used;
        std::printf("    /* %3d */ {", type);
        for (std::size_t i = 0; i <= used; ++i) std::printf(i == 0 ? "%llu" : ", %llu", (unsigned long long)row[i]);
        std::printf("},\n");
    }
    return 0;
}
