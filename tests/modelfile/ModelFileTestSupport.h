#pragma once
// Shared helpers of the model-file tests and the fuzzer's seed generator:
// model files built byte by byte in memory, files on disk, and a capture of
// the diagnostic log.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "LogCapture.h"

namespace modeltest {

// Bytes of a model file: every number 32-bit big-endian.
class Bytes {
public:
    Bytes& word(std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) data_.push_back(static_cast<char>((v >> shift) & 0xFF));
        return *this;
    }
    Bytes& integer(std::int32_t v) { return word(static_cast<std::uint32_t>(v)); }
    Bytes& real(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return word(bits);
    }
    Bytes& raw(const std::string& bytes) {
        data_ += bytes;
        return *this;
    }
    // A length-prefixed field: its length, then its bytes.
    Bytes& field(const std::string& bytes) { return integer(static_cast<std::int32_t>(bytes.size())).raw(bytes); }
    Bytes& append(const Bytes& other) { return raw(other.data_); }

    const std::string& str() const { return data_; }
    std::size_t size() const { return data_.size(); }

private:
    std::string data_;
};

struct MeshData {
    std::vector<std::uint32_t> uints;
    std::vector<float> floatsA, positions, floatsB, floatsC;
};

struct MaterialData {
    std::uint32_t ambient = 0x333333, diffuse = 0xCCCCCC, specular = 0, emission = 0;
    float shininess = 0.0f;
    std::int32_t flags = 0;
};

struct TextureData {
    std::uint32_t flags = 0;
    std::string first, fileName, data;  // length-prefixed fields, written only when flags != 0
};

struct ObjectData {
    std::string name;  // the name field's bytes, zero padding included
    MeshData mesh;
    MaterialData material;
    TextureData texture;
};

inline Bytes meshBytes(const MeshData& m) {
    Bytes b;
    b.integer(static_cast<std::int32_t>(m.uints.size()));
    for (std::uint32_t v : m.uints) b.word(v);
    for (const std::vector<float>* a : {&m.floatsA, &m.positions, &m.floatsB, &m.floatsC}) {
        b.integer(static_cast<std::int32_t>(a->size()));
        for (float v : *a) b.real(v);
    }
    return b;
}

inline Bytes materialBytes(const MaterialData& m) {
    return Bytes().word(m.ambient).word(m.diffuse).word(m.specular).word(m.emission).real(m.shininess).integer(m.flags);
}

inline Bytes textureBytes(const TextureData& t) {
    Bytes b;
    b.word(t.flags);
    if (t.flags != 0) b.field(t.first).field(t.fileName).field(t.data);
    return b;
}

inline Bytes objectBytes(const ObjectData& o) {
    return Bytes()
        .field(o.name)
        .append(meshBytes(o.mesh))
        .append(materialBytes(o.material))
        .append(textureBytes(o.texture));
}

// A whole file: header word, object count, then the objects.
inline Bytes fileBytes(const std::vector<ObjectData>& objects, std::uint32_t header = 0x4D4F444C) {
    Bytes b;
    b.word(header).integer(static_cast<std::int32_t>(objects.size()));
    for (const ObjectData& o : objects) b.append(objectBytes(o));
    return b;
}

inline float floatOf(std::uint32_t bits) {
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

// ---- sample objects ----------------------------------------------------

// An object with every field set: a name padded with zero bytes, values
// whose byte order shows, and no texture.
inline ObjectData cube() {
    ObjectData o;
    o.name = std::string("cube\0\0\0\0", 8);
    o.mesh.uints = {0x01020304u, 0xFFFFFFFFu, 0u};
    o.mesh.floatsA = {-1.5f, 1e-30f};
    o.mesh.positions = {0, 1, 2, 3, 4, 5};
    o.mesh.floatsB = {floatOf(0x7FC00123u)};  // a NaN with a payload: kept bit for bit
    o.mesh.floatsC = {};
    o.material = {0xFF8040C0u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0.25f, 7};
    return o;
}

// A name without a zero byte and a texture block whose file name is cut at
// its zero byte.
inline ObjectData wheel() {
    ObjectData o;
    o.name = "wheel";
    o.mesh.positions = {-1, -2, -3};
    o.mesh.floatsC = {42.0f};
    o.texture = {0x1, "a string nobody reads", std::string("wood.png\0junk", 13), "0123456789"};
    return o;
}

// An empty name and a texture block with empty fields.
inline ObjectData bare() {
    ObjectData o;
    o.texture = {0x2, "", "", ""};
    return o;
}

// ---- files and the log -------------------------------------------------

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

using testlog::LogCapture;

}  // namespace modeltest
