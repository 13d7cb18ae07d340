// libFuzzer target of the model-file reader. Each input is read as a whole
// file and block by block; the reader must never crash, leak, read beyond
// the input or allocate for what the input cannot hold (the runs use
// -malloc_limit_mb), and must always close the file.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <streambuf>
#include <vector>

#include "modelfile/ModelFile.h"

namespace {

// Swallows the reader's diagnostic lines.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

// The fewest bytes an object record takes: name length, five array counts,
// a material and texture flags.
constexpr std::size_t SMALLEST_OBJECT = 4 + 5 * 4 + 6 * 4 + 4;

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "model-file fuzzer: %s\n", what);
        std::abort();
    }
}

// The bytes the objects' contents occupy in the file, at least.
std::size_t bytesHeld(const ModelObject& o) {
    const ModelMesh& m = *o.mesh;
    return SMALLEST_OBJECT + o.name.size() +
           4 * (m.uints.size() + m.floatsA.size() + m.positions.size() + m.floatsB.size() + m.floatsC.size());
}

std::FILE* open(const std::uint8_t* data, std::size_t size) {
    return fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static NullBuffer sink;
    std::cout.rdbuf(&sink);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;  // fmemopen wants a buffer

    std::FILE* holder = open(data, size);
    if (holder == nullptr) return 0;
    std::vector<std::unique_ptr<ModelObject>> objects;
    readModelFile(holder, objects);
    check(holder == nullptr, "the file was left open");

    std::size_t held = objects.empty() ? 0 : 8;  // the header and the count
    BoundingBox box;
    for (const auto& o : objects) {
        check(o->mesh != nullptr && o->material != nullptr, "an object without mesh or material");
        held += bytesHeld(*o);
        expandBoundingBox(*o, box);
        // An infinite or NaN shininess differs from itself by NaN.
        check(*o->material == *o->material || !std::isfinite(o->material->shininess),
              "a material unequal to itself");
    }
    check(held <= size, "objects hold more than the file");

    // The same bytes as single blocks from the start.
    std::FILE* blocks = open(data, size);
    if (blocks == nullptr) return 0;
    const std::unique_ptr<ModelMesh> mesh = readModelMesh(blocks);
    if (mesh) {
        const std::unique_ptr<FaceMaterial> material = readFaceMaterial(blocks);
        if (material) readTextureInfo(blocks);
    }
    closeModelFile(blocks);
    check(blocks == nullptr, "closeModelFile left the holder set");
    return 0;
}
