#include "converter/ModelImport.h"

#include <iostream>

#include "converter/PhaseClock.h"
#include "converter/ShapeWalk.h"

ModelImport::ModelImport() = default;

ModelImport::~ModelImport() { releaseRoot(); }

void ModelImport::releaseRoot() {
    delete root;
    root = nullptr;
}

void ModelImport::buildScene(Groups& groups, std::unique_ptr<ShapeWalk> spareFaces, double startTime) {
    if (spareFaces->getRootCount() == 0) {
        std::cout << "Did not find any spare face" << std::endl;
        spareFaces.reset();
    } else {
        groups.push_back(std::move(spareFaces));
    }
    std::cout << "Read and transfer time: " << wallClockSeconds() - startTime << std::endl;

    const double adaptStart = wallClockSeconds();
    std::unique_ptr<SceneNode> tree(new SceneNode(""));
    tree->getName() = "root";
    for (std::unique_ptr<ShapeWalk>& group : groups) {
        group->process();
        tree->getChildren().push_back(group->getNode());
        group.reset();
    }
    groups.clear();
    std::cout << "Adapt time: " << wallClockSeconds() - adaptStart << std::endl;
    releaseRoot();
    root = tree.release();
}
