/*
 * Carries a read from path to scene tree: the path is checked, the derived class's transfer()
 * fills the groups, and buildScene() walks them one after the other. Each step starts only when
 * the one before it succeeded, and the reason of a refusal is kept for getReadError().
 */
#include "converter/ModelImport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <utility>

#include "converter/HeapPolicy.h"
#include "converter/PhaseClock.h"
#include "converter/ShapeWalk.h"

ModelImport::ModelImport() = default;

ModelImport::~ModelImport() { releaseRoot(); }

void ModelImport::releaseRoot() {
    delete root;
    root = nullptr;
}

bool ModelImport::read(const std::string& path) {
    const double start = wallClockSeconds();
    if (!checkInput(path)) return false;
    Groups groups;
    std::unique_ptr<ShapeWalk> spareFaces;
    if (!transfer(path, groups, spareFaces)) return false;
    buildScene(groups, std::move(spareFaces), start);
    return true;
}

bool ModelImport::checkInput(const std::string& path) {
    readError.clear();
    // O_NONBLOCK makes opening a pipe that has no writer return at once instead of waiting for
    // one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return refuse(std::strerror(errno));
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return regular || refuse(S_ISDIR(info.st_mode) ? "it is a directory" : "it is not a regular file");
}

bool ModelImport::refuse(const std::string& reason) {
    readError = reason;
    return false;
}

void ModelImport::buildScene(Groups& groups, std::unique_ptr<ShapeWalk> spareFaces, double startTime) {
    // transfer() must hand over a spare-face group even when it holds no roots.
    if (spareFaces->getRootCount() == 0) {
        std::cout << "Did not find any spare face" << std::endl;
        spareFaces.reset();
    } else {
        groups.push_back(std::move(spareFaces));
    }
    std::cout << "Read and transfer time: " << wallClockSeconds() - startTime << std::endl;

    const double adaptStart = wallClockSeconds();
    converter::tuneHeapForMeshing();
    std::unique_ptr<SceneNode> tree(new SceneNode(""));
    tree->getName() = "root";
    for (std::unique_ptr<ShapeWalk>& group : groups) {
        group->process();
        tree->getChildren().push_back(group->getNode());
        // Dropping the walk here ends its hold on its shapes before the next group is meshed.
        group.reset();
    }
    groups.clear();
    std::cout << "Adapt time: " << wallClockSeconds() - adaptStart << std::endl;
    // Until this point an exception from process() frees the partial tree and leaves the earlier
    // one installed.
    releaseRoot();
    root = tree.release();
}
