#pragma once
// A picture of a machined piece: its surface drawn with OpenGL into an
// offscreen framebuffer, lit and seen from above at an angle as the surface
// demo shows it, and written as a PNG. Uses a surfaceless EGL context (Mesa),
// so no display is needed.

#include <string>

namespace modifier {
class WorkPiece;
}

namespace replay {

// Draws the piece's current surface into a width x height picture at
// `path`. False, with the reason in `why`, when no OpenGL context can be
// made or the file cannot be written.
bool writePicture(const modifier::WorkPiece& piece, const std::string& path, int width, int height,
                  std::string& why);

}  // namespace replay
