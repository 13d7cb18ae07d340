#pragma once
// Big-endian writer of the IFS scene file, and the tree writer that stores a
// whole scene tree through it.
//
// The file is written to a temporary file beside the target and renamed into
// place only by a successful close(), after its data reached the disk, so
// that the target is either left as it was or replaced by a complete file.
// Any failed write is remembered; close() then removes the temporary file and
// reports the failure. A writer destroyed without close() discards its file.

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "converter/SceneNode.h"

class IfsWriter {
public:
    explicit IfsWriter(const std::string& path);
    // Discards the file when close() was not called.
    ~IfsWriter();
    IfsWriter(const IfsWriter&) = delete;
    IfsWriter& operator=(const IfsWriter&) = delete;

    // Why a file cannot be written at the path, found without writing
    // anything: a missing or unwritable folder, a directory or an unwritable
    // file at the path. Empty when nothing stands in the way.
    static std::string checkTarget(const std::string& path);
    // Makes SIGINT, SIGTERM and SIGHUP remove the temporary file of the
    // writer that is open, if any, before the process ends by the signal.
    static void removeTemporaryOnInterrupt();

    // True while the file is open for writing.
    bool isOpen() const { return file != nullptr; }
    // Finishes the file: flushes it to disk and renames it into place. True
    // when every write succeeded and the file now stands complete at the
    // target path; false otherwise (nothing is left
    // at the target path that was not there before). Calling it again returns
    // the first result.
    bool close();
    // Gives up the file: the temporary file is removed, the target untouched.
    void discard();
    // Records a failure that is not the stream's own; later writes do nothing
    // and close() gives up the file.
    void markFailed(const std::string& reason);
    // The reason the file could not be opened or completed, empty when none.
    const std::string& error() const { return errorText; }

    // Values are gathered in a buffer and reach the file in large blocks;
    // a failed write shows when a block is sent or at close().
    void write(const void* data, std::size_t size, std::size_t count);
    void writeInt(int value);
    void writeFloat(float value);
    void writeDouble(double value);
    void writeBool(bool value);
    void writeString(const std::string& value);
    void writeAxisAngle(const AxisAngle& value);
    void writeVector(const Float3& value);
    void writeFloat3(const Float3& value);
    void writeFloat2(const Float2& value);

    // Room for `bytes` more bytes in the buffer, to be filled at once by the
    // caller; null when the writer has failed or is not open (the caller then
    // writes nothing). A block longer than the buffer fails the writer.
    unsigned char* room(std::size_t bytes) {
        if (bytes <= BUFFER_SIZE - buffered && file != nullptr && !failed) {
            unsigned char* at = buffer.data() + buffered;
            buffered += bytes;
            return at;
        }
        return roomAfterFlush(bytes);
    }

private:
    bool open(const std::string& path);
    // Deletes the temporary file, or only lets go of its name once it was
    // renamed into place.
    void removeTemporary();
    void forgetTemporary();
    // Sends the buffered bytes to the file.
    void flushBuffer();
    // room() when the buffer is too full: flushes it first.
    unsigned char* roomAfterFlush(std::size_t bytes);

    static constexpr std::size_t BUFFER_SIZE = 64 * 1024;

    std::FILE* file = nullptr;
    std::vector<unsigned char> buffer;
    std::size_t buffered = 0;
    std::string targetPath;
    std::string tempPath;
    std::string errorText;
    bool failed = false;
    bool closed = false;
};

void writeNode(const SceneNode& node, IfsWriter& writer);
void writeFaceSet(const FaceSet& faceSet, IfsWriter& writer);
void writeTransform(const NodeTransform& transform, IfsWriter& writer);
void writeMaterial(const FaceMaterial& material, IfsWriter& writer);
void writeFaces(const std::vector<Face>& faces, bool hasNormals, bool hasTexCoords, IfsWriter& writer);
// Write -1 and return false for an empty list; otherwise the count and the
// elements, and return true.
bool writeFloat3List(const std::vector<Float3>& list, IfsWriter& writer);
bool writeFloat2List(const std::vector<Float2>& list, IfsWriter& writer);
