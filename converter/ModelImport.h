#pragma once
// What the STEP and IGES import objects share: the listener, the conversion
// parameters that main fills, the scene tree that a read builds, and the last
// steps of a read (grouping, timings, processing of the groups).

#include <memory>
#include <string>
#include <vector>

#include "converter/ConversionParams.h"
#include "converter/ProgressListener.h"
#include "converter/SceneNode.h"

class ShapeWalk;

class ModelImport {
public:
    ModelImport();
    // Releases the scene tree.
    virtual ~ModelImport();
    ModelImport(const ModelImport&) = delete;
    ModelImport& operator=(const ModelImport&) = delete;

    // Required before read(); not owned.
    void setListener(converter::ProgressListener* listener_) { listener = listener_; }
    // The scene tree; null until read() succeeds.
    SceneNode* getRoot() const { return root; }
    void releaseRoot();

    float& sewingTolerance() { return params.sewingTolerance; }
    bool& sewingNonManifold() { return params.sewingNonManifold; }
    bool& sewingDegenerated() { return params.sewingDegenerated; }
    bool& sewingCutFree() { return params.sewingCutFree; }
    bool& meshRelative() { return params.meshRelative; }
    float& meshDeflection() { return params.meshDeflection; }
    float& meshAngle() { return params.meshAngle; }

    // Converts the file into the scene tree. False when the file cannot be
    // read (nothing is built then). Errors of the CAD library propagate.
    // The transfer ends, and frees the reader with everything it holds,
    // before the groups are walked: the mesher then works in that memory
    // instead of growing the heap anew for every face.
    virtual bool read(const std::string& path);
    // Why the last read() returned false.
    const std::string& getReadError() const { return readError; }

protected:
    // True when the path names a regular file that can be opened for
    // reading; otherwise refuses it, before any reader touches it (a device
    // or a pipe could block or never end).
    bool checkInput(const std::string& path);
    // Records why the input cannot be read. Returns false.
    bool refuse(const std::string& reason);

    using Groups = std::vector<std::unique_ptr<ShapeWalk>>;

    // Reads the file with the format's reader and transfers its roots into
    // groups of tagged shapes, single faces into the spare-face group. The
    // reader is gone on return. False (with the reason) when the file cannot
    // be read.
    virtual bool transfer(const std::string& path, Groups& groups, std::unique_ptr<ShapeWalk>& spareFaces) = 0;

    // The steps after the transfer: appends the spare-face group to the
    // groups when it has roots, prints the transfer time since startTime,
    // then processes every group in order under a new root node "root",
    // prints the time that took and installs the tree.
    void buildScene(Groups& groups, std::unique_ptr<ShapeWalk> spareFaces, double startTime);

    converter::ProgressListener* listener = nullptr;
    ConversionParams params;

private:
    SceneNode* root = nullptr;
    std::string readError;
};
