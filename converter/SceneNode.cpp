/*
 * Deleting a node frees its whole subtree, so no pointer may be stored twice.
 */
#include "converter/SceneNode.h"

SceneNode::SceneNode(const std::string& name_) : name(name_) {}

SceneNode::~SceneNode() {
    for (FaceSet* faceSet : faceSets) delete faceSet;
    for (SceneNode* child : children) delete child;
}
