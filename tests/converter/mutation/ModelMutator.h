#pragma once
// Damaged copies of CAD model files, for running the converters on input
// that no writer would produce: bytes flipped, lines cut out or the file cut
// short, references sent to other or missing entities.

#include <cstdint>
#include <random>
#include <string>

namespace convtest {

enum class Mutation { FlipBytes, CutLines, BreakReferences };

// The mutation a run of the given index uses: the three kinds in turn.
Mutation mutationOf(int index);
const char* mutationName(Mutation kind);

// A mutated copy of the text of a STEP or IGES file. The random engine makes
// it repeatable: the same seed gives the same copies.
std::string mutateModel(const std::string& text, Mutation kind, std::mt19937& random);

}  // namespace convtest
