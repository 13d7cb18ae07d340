/*
 * Turns a stream of records into objects, with one ModelFileInput carrying the bytes left and the
 * first failure through each call. The block readers do not test every field: after a failure they
 * read on, get zeros or empty arrays, and check ok() before returning a result. Whole-file reading
 * closes an open stream whether or not it succeeds. The single-block functions build a fresh input
 * at the current position and, on success, leave the stream just after their block, so they must
 * be called in file order.
 */
#include "modelfile/ModelFile.h"

#include <cstdint>
#include <ostream>
#include <utility>

#include "geometry/DiagnosticLog.h"
#include "modelfile/ModelFileInput.h"

namespace {

// Texture blocks of this kind cannot be read.
constexpr std::uint32_t TEXTURE_UNSUPPORTED = 0x8;

void reportNoFile() { geom::diagnosticLog() << "ERROR: no model file open" << std::endl; }

// Silent while the input is good, so it can follow any block. A refused texture kind logs its own
// message and leaves ok() true, so it is not reported twice.
void reportFailure(const ModelFileInput& in) {
    if (!in.ok()) geom::diagnosticLog() << "ERROR: model file " << in.failure() << std::endl;
}

std::unique_ptr<ModelMesh> readMesh(ModelFileInput& in) {
    auto mesh = std::make_unique<ModelMesh>();
    // The inner readInt runs before the array read it feeds, so each count is taken from just
    // ahead of its data. Counts are in elements: 6 positions are two vertices, 24 bytes.
    mesh->uints = in.readWords(in.readInt("a mesh array count"), "mesh array 1");
    mesh->floatsA = in.readFloats(in.readInt("a mesh array count"), "mesh array 2");
    mesh->positions = in.readFloats(in.readInt("a mesh array count"), "the positions");
    mesh->floatsB = in.readFloats(in.readInt("a mesh array count"), "mesh array 4");
    mesh->floatsC = in.readFloats(in.readInt("a mesh array count"), "mesh array 5");
    // A count of 0 or less is no failure and leaves that array empty; only a failed read discards
    // the mesh.
    if (!in.ok()) return nullptr;
    return mesh;
}

// A colour word 0xAARRGGBB; the top byte is ignored.
geom::Color readColor(ModelFileInput& in) { return geom::Color(static_cast<int>(in.readWord("a colour"))); }

std::unique_ptr<FaceMaterial> readMaterial(ModelFileInput& in) {
    auto material = std::make_unique<FaceMaterial>();
    material->ambient = readColor(in);
    material->diffuse = readColor(in);
    material->specular = readColor(in);
    material->emission = readColor(in);
    material->shininess = in.readFloat("the shininess");
    material->flags = in.readInt("the material flags");
    if (!in.ok()) return nullptr;
    return material;
}

bool readTexture(ModelFileInput& in) {
    const std::uint32_t flags = in.readWord("the texture flags");
    if (!in.ok()) return false;
    // With zero flags the block ends here. No lengths follow, and reading them would consume the
    // bytes of the next record.
    if (flags == 0) return true;
    in.skip(in.readInt("a texture field length"), "the first texture field");
    const std::string fileName = in.readString(in.readInt("a texture field length"), "the texture file name");
    in.skip(in.readInt("a texture field length"), "the texture data");
    if (!in.ok()) return false;
    // Tested after the three fields are consumed, so the stream already stands past the block on
    // refusal. Flags of 0x9 are refused too, since only this bit is looked at.
    if ((flags & TEXTURE_UNSUPPORTED) != 0) {
        geom::diagnosticLog() << "ERROR: not implemented!" << std::endl;
        return false;
    }
    geom::diagnosticLog() << "tex filename=" << fileName << std::endl;
    return true;
}

// One object record; null when it cannot be read whole.
std::unique_ptr<ModelObject> readObject(ModelFileInput& in) {
    auto object = std::make_unique<ModelObject>();
    object->name = in.readString(in.readInt("the name length"), "the name");
    if (!in.ok()) return nullptr;
    object->mesh = readMesh(in);
    if (!object->mesh) return nullptr;
    object->material = readMaterial(in);
    if (!object->material) return nullptr;
    if (!readTexture(in)) return nullptr;
    return object;
}

// One block read from where the stream stands: what `read` gives, or the
// empty value (null, false) without a stream.
template <typename Read>
auto readBlock(std::FILE* holder, Read read) -> decltype(read(std::declval<ModelFileInput&>())) {
    if (holder == nullptr) {
        reportNoFile();
        return {};
    }
    ModelFileInput in(holder);
    auto block = read(in);
    reportFailure(in);
    return block;
}

bool readObjects(std::FILE* stream, std::vector<std::unique_ptr<ModelObject>>& objects) {
    ModelFileInput in(stream);
    in.readWord("the header");
    const std::int32_t count = in.readInt("the object count");
    // A count that could not be read comes back as 0, so the loop does not run and ok() below
    // gives false.
    for (std::int32_t i = 0; in.ok() && i < count; ++i) {
        std::unique_ptr<ModelObject> object = readObject(in);
        if (!object) {
            reportFailure(in);
            // Not in.ok(), which is still true when only the texture kind was refused.
            return false;
        }
        objects.push_back(std::move(object));
    }
    reportFailure(in);
    return in.ok();
}

}  // namespace

// The old pointer is overwritten, so a stream already in the holder must be closed first.
void openModelFile(std::FILE*& holder, const std::string& path) { holder = std::fopen(path.c_str(), "rb"); }

void closeModelFile(std::FILE*& holder) {
    if (holder != nullptr) std::fclose(holder);
    holder = nullptr;
}

bool readModelFile(std::FILE*& holder, std::vector<std::unique_ptr<ModelObject>>& objects) {
    if (holder == nullptr) {
        reportNoFile();
        return false;
    }
    const bool read = readObjects(holder, objects);
    closeModelFile(holder);
    return read;
}

std::unique_ptr<ModelMesh> readModelMesh(std::FILE* holder) { return readBlock(holder, readMesh); }

std::unique_ptr<FaceMaterial> readFaceMaterial(std::FILE* holder) { return readBlock(holder, readMaterial); }

bool readTextureInfo(std::FILE* holder) { return readBlock(holder, readTexture); }
