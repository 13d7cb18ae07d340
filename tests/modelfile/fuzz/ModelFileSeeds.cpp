// Writes the seed files of the model-file fuzzer into the directory given:
// whole files of the sample objects, the header-only and negative-count
// cases, an unsupported texture block and a file of many small objects.

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "ModelFileTestSupport.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: model_file_seeds <directory>" << std::endl;
        return 1;
    }
    using namespace modeltest;
    const std::string dir = argv[1];

    ObjectData unsupported = wheel();
    unsupported.texture.flags = 0x9;
    std::vector<ObjectData> many(20, bare());
    for (std::size_t i = 0; i < many.size(); ++i) many[i].mesh.positions = {float(i), -float(i), 0.5f};

    const std::vector<std::pair<std::string, Bytes>> seeds = {
        {"three_objects", fileBytes({cube(), wheel(), bare()})},
        {"one_object", fileBytes({cube()})},
        {"no_objects", fileBytes({})},
        {"negative_count", Bytes().word(0).integer(-1)},
        {"unsupported_texture", fileBytes({cube(), unsupported})},
        {"many_objects", fileBytes(many)},
    };
    for (const auto& seed : seeds) writeFile(dir + "/" + seed.first, seed.second.str());
    return 0;
}
