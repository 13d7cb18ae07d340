#include "converter/IfsWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void putBigEndian32(std::uint32_t bits, unsigned char* out) {
    out[0] = static_cast<unsigned char>(bits >> 24);
    out[1] = static_cast<unsigned char>(bits >> 16);
    out[2] = static_cast<unsigned char>(bits >> 8);
    out[3] = static_cast<unsigned char>(bits);
}

void putInt(int value, unsigned char* out) { putBigEndian32(static_cast<std::uint32_t>(value), out); }

void putFloat(float value, unsigned char* out) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    putBigEndian32(bits, out);
}

std::string systemError(const std::string& what, const std::string& path) {
    return what + " '" + path + "': " + std::strerror(errno);
}

// Permission bits a file created with fopen would get.
mode_t creationMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

// The list's element count as the file's int; lists beyond INT_MAX elements
// cannot be represented and are refused before anything is written.
bool fitsInt(std::size_t n) { return n <= static_cast<std::size_t>(INT_MAX); }

// A colour packed for the file: each channel clamped to 0 to 1 first (NaN
// counts as 0), so that no channel spills into its neighbours.
int packedColor(const geom::Color& color) {
    const auto clamp = [](float c) { return c > 0.0f ? (c < 1.0f ? c : 1.0f) : 0.0f; };
    return geom::Color(clamp(color.r), clamp(color.g), clamp(color.b)).getRGB();
}

// The folder that holds the file at the path.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that writing to the path replaces: the target of a link, else the
// path itself.
std::string replacedFile(const std::string& path) {
    std::string target = path;
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    return target;
}

// The temporary file of the writer that is open, for the interrupt handler:
// a fixed buffer, since the handler may only read memory and unlink.
char pendingTemporary[PATH_MAX + 1];
volatile std::sig_atomic_t pendingTemporarySet = 0;

void setPendingTemporary(const std::string& path) {
    if (path.size() > PATH_MAX) return;
    pendingTemporarySet = 0;
    std::memcpy(pendingTemporary, path.c_str(), path.size() + 1);
    pendingTemporarySet = 1;
}

extern "C" void removeTemporaryAndEnd(int signalNumber) {
    if (pendingTemporarySet) ::unlink(pendingTemporary);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

}  // namespace

IfsWriter::IfsWriter(const std::string& path) : buffer(BUFFER_SIZE) { open(path); }

IfsWriter::~IfsWriter() { discard(); }

std::string IfsWriter::checkTarget(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return "cannot create '" + path + "': it is a directory";
        // A device, pipe or the like is written directly.
        if (!S_ISREG(info.st_mode)) return std::string();
        if (::access(path.c_str(), W_OK) != 0) return systemError("cannot write", path);
    }
    const std::string folder = folderOf(replacedFile(path));
    if (::stat(folder.c_str(), &info) != 0) return systemError("cannot create", path);
    if (!S_ISDIR(info.st_mode)) {
        errno = ENOTDIR;
        return systemError("cannot create", path);
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return systemError("cannot create", path);
    return std::string();
}

void IfsWriter::removeTemporaryOnInterrupt() {
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) std::signal(signalNumber, removeTemporaryAndEnd);
}

bool IfsWriter::open(const std::string& path) {
    targetPath = path;
    struct stat info {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        // A device, pipe or the like: write to it directly.
        file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) markFailed(systemError("cannot open", path));
        return file != nullptr;
    }
    const std::string reason = checkTarget(path);
    if (!reason.empty()) {
        markFailed(reason);
        return false;
    }
    // Replace the file that a link points to, not the link. The temporary
    // name is short, so that every name the folder takes stays usable.
    const std::string target = exists ? replacedFile(path) : path;
    std::string pattern = folderOf(target) + "/.ifs-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        markFailed(systemError("cannot create", path));
        return false;
    }
    tempPath = pattern;
    targetPath = target;
    setPendingTemporary(tempPath);
    // An existing file keeps its permission bits.
    const mode_t mode = exists ? static_cast<mode_t>(info.st_mode & 07777) : creationMode();
    if (::fchmod(fd, mode) != 0 || (file = ::fdopen(fd, "wb")) == nullptr) {
        markFailed(systemError("cannot create", path));
        ::close(fd);
        removeTemporary();
        return false;
    }
    return true;
}

void IfsWriter::removeTemporary() {
    if (tempPath.empty()) return;
    ::unlink(tempPath.c_str());
    forgetTemporary();
}

void IfsWriter::forgetTemporary() {
    pendingTemporarySet = 0;
    tempPath.clear();
}

void IfsWriter::markFailed(const std::string& reason) {
    if (!failed) errorText = reason;
    failed = true;
}

bool IfsWriter::close() {
    if (closed) return !failed;
    closed = true;
    if (file == nullptr) {
        failed = true;
        return false;
    }
    if (!failed) flushBuffer();
    if (std::fflush(file) != 0 || std::ferror(file)) markFailed(systemError("cannot write", targetPath));
    // The data reaches the disk before the name does. The temporary file is
    // new, so its data and its size are all that reading it back needs:
    // fdatasync stores those, without the timestamps that fsync adds.
    if (!failed && !tempPath.empty() && ::fdatasync(::fileno(file)) != 0)
        markFailed(systemError("cannot write", targetPath));
    if (std::fclose(file) != 0) markFailed(systemError("cannot write", targetPath));
    file = nullptr;
    if (!tempPath.empty()) {
        if (!failed && std::rename(tempPath.c_str(), targetPath.c_str()) != 0)
            markFailed(systemError("cannot replace", targetPath));
        if (failed)
            removeTemporary();
        else
            forgetTemporary();
    }
    return !failed;
}

void IfsWriter::discard() {
    if (closed) return;
    closed = true;
    failed = true;
    if (file != nullptr) std::fclose(file);
    file = nullptr;
    removeTemporary();
}

void IfsWriter::write(const void* data, std::size_t size, std::size_t count) {
    if (file == nullptr || failed) return;
    if (count != 0 && size > SIZE_MAX / count) {
        markFailed("a block is too long to be written");
        return;
    }
    const std::size_t bytes = size * count;
    if (bytes == 0) return;
    if (bytes > buffer.size() - buffered) {
        flushBuffer();
        if (failed) return;
        if (bytes > buffer.size()) {
            if (std::fwrite(data, 1, bytes, file) != bytes) markFailed(systemError("cannot write", targetPath));
            return;
        }
    }
    std::memcpy(buffer.data() + buffered, data, bytes);
    buffered += bytes;
}

void IfsWriter::flushBuffer() {
    if (buffered == 0) return;
    if (std::fwrite(buffer.data(), 1, buffered, file) != buffered) markFailed(systemError("cannot write", targetPath));
    buffered = 0;
}

unsigned char* IfsWriter::roomAfterFlush(std::size_t bytes) {
    if (file == nullptr || failed) return nullptr;
    if (bytes > BUFFER_SIZE) {
        markFailed("a block is too long for the write buffer");
        return nullptr;
    }
    flushBuffer();
    if (failed) return nullptr;
    buffered = bytes;
    return buffer.data();
}

void IfsWriter::writeInt(int value) {
    if (unsigned char* out = room(4)) putInt(value, out);
}

void IfsWriter::writeFloat(float value) {
    if (unsigned char* out = room(4)) putFloat(value, out);
}

void IfsWriter::writeDouble(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    unsigned char bytes[8];
    putBigEndian32(static_cast<std::uint32_t>(bits >> 32), bytes);
    putBigEndian32(static_cast<std::uint32_t>(bits), bytes + 4);
    write(bytes, 1, 8);
}

void IfsWriter::writeBool(bool value) {
    const unsigned char byte = value ? 1 : 0;
    write(&byte, 1, 1);
}

void IfsWriter::writeString(const std::string& value) {
    if (!fitsInt(value.size())) {
        markFailed("a name is too long for the file format");
        return;
    }
    writeInt(static_cast<int>(value.size()));
    if (!value.empty()) write(value.data(), 1, value.size());
}

void IfsWriter::writeAxisAngle(const AxisAngle& value) {
    writeDouble(value.x);
    writeDouble(value.y);
    writeDouble(value.z);
    writeDouble(value.angle);
}

void IfsWriter::writeVector(const Float3& value) {
    writeDouble(value.x);
    writeDouble(value.y);
    writeDouble(value.z);
}

void IfsWriter::writeFloat3(const Float3& value) {
    if (unsigned char* out = room(12)) {
        putFloat(value.x, out);
        putFloat(value.y, out + 4);
        putFloat(value.z, out + 8);
    }
}

void IfsWriter::writeFloat2(const Float2& value) {
    if (unsigned char* out = room(8)) {
        putFloat(value.x, out);
        putFloat(value.y, out + 4);
    }
}

namespace {

// Writes the count of a list that is about to follow, or -1 for an empty one.
// False when the list is empty or too long for the format (the writer then
// records the failure).
bool writeListCount(std::size_t n, IfsWriter& writer) {
    if (n == 0) {
        writer.writeInt(-1);
        return false;
    }
    if (!fitsInt(n)) {
        writer.markFailed("a list is too long for the file format");
        return false;
    }
    writer.writeInt(static_cast<int>(n));
    return true;
}

}  // namespace

void writeNode(const SceneNode& node, IfsWriter& writer) {
    writer.writeString(node.getName());
    writeTransform(node.transform, writer);
    if (writeListCount(node.getFaceSets().size(), writer))
        for (const FaceSet* faceSet : node.getFaceSets()) writeFaceSet(*faceSet, writer);
    if (writeListCount(node.getChildren().size(), writer))
        for (const SceneNode* child : node.getChildren()) writeNode(*child, writer);
}

void writeTransform(const NodeTransform& transform, IfsWriter& writer) {
    writer.writeVector(transform.translation);
    writer.writeAxisAngle(transform.rotation);
    writer.writeAxisAngle(transform.scaleOrientation);
    writer.writeVector(transform.scale);
    writer.writeVector(transform.center);
}

void writeFaceSet(const FaceSet& faceSet, IfsWriter& writer) {
    writer.writeString(faceSet.name);
    writeFloat3List(faceSet.coordinates, writer);
    const bool hasNormals = writeFloat3List(faceSet.normals, writer);
    const bool hasTexCoords = writeFloat2List(faceSet.texCoords, writer);
    writeFaces(faceSet.faces, hasNormals, hasTexCoords, writer);
    writeMaterial(faceSet.material, writer);
}

void writeFaces(const std::vector<Face>& faces, bool hasNormals, bool hasTexCoords, IfsWriter& writer) {
    if (!fitsInt(faces.size())) {
        writer.markFailed("a list is too long for the file format");
        return;
    }
    writer.writeInt(static_cast<int>(faces.size()));
    // Each corner: its coordinate index, then its normal and texture
    // coordinate indices when the face set has those lists.
    const std::size_t cornerBytes = 4 * (1 + (hasNormals ? 1 : 0) + (hasTexCoords ? 1 : 0));
    for (const Face& face : faces) {
        if (!fitsInt(face.size())) {
            writer.markFailed("a face is too long for the file format");
            return;
        }
        writer.writeInt(static_cast<int>(face.size()));
        for (const CornerIndex& corner : face) {
            unsigned char* out = writer.room(cornerBytes);
            if (out == nullptr) return;
            putInt(corner.coordIndex, out);
            if (hasNormals) putInt(corner.normalIndex, out + 4);
            if (hasTexCoords) putInt(corner.texCoordIndex, out + cornerBytes - 4);
        }
    }
}

void writeMaterial(const FaceMaterial& material, IfsWriter& writer) {
    writer.writeInt(packedColor(material.ambient));
    writer.writeInt(packedColor(material.diffuse));
    writer.writeInt(packedColor(material.specular));
    writer.writeInt(packedColor(material.emission));
    writer.writeFloat(material.shininess);
    writer.writeInt(material.flags);
    writer.writeBool(false);
    writer.writeBool(false);
}

bool writeFloat3List(const std::vector<Float3>& list, IfsWriter& writer) {
    if (!writeListCount(list.size(), writer)) return false;
    for (const Float3& value : list) writer.writeFloat3(value);
    return true;
}

bool writeFloat2List(const std::vector<Float2>& list, IfsWriter& writer) {
    if (!writeListCount(list.size(), writer)) return false;
    for (const Float2& value : list) writer.writeFloat2(value);
    return true;
}
