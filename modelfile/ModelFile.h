#pragma once
// Reader of the big-endian model file: a header word, an object count and
// that many objects, each a name, a mesh of five arrays, a material and a
// texture block. Numbers are 32-bit big-endian; every length and count is
// checked against the bytes left in the file before anything is read or
// allocated for it.
//
// The file holder is a C stream owned by the caller, null when closed.
// Failures are written to the library's diagnostic log and returned.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "modelfile/ModelObject.h"

// Opens `path` for binary reading into `holder`; null when it cannot be opened.
void openModelFile(std::FILE*& holder, const std::string& path);
// Closes the holder's stream, if any, and sets it to null.
void closeModelFile(std::FILE*& holder);

// Reads the file from the holder's stream, appending one object per record
// to `objects`, then closes the stream and sets the holder to null. False
// when there is no stream, when the file ends before what its counts
// announce or cannot be read, or at a texture block of an unsupported kind
// (flag 0x8); the objects read before the failure stay in `objects`.
bool readModelFile(std::FILE*& holder, std::vector<std::unique_ptr<ModelObject>>& objects);

// The single blocks of an object record, read from the stream's position;
// they leave the stream open. Null (false) on failure.
std::unique_ptr<ModelMesh> readModelMesh(std::FILE* holder);
std::unique_ptr<FaceMaterial> readFaceMaterial(std::FILE* holder);
// Reads past a texture block, logging its file name; its contents are not
// kept.
bool readTextureInfo(std::FILE* holder);
