// Drawing the workpiece's surface with OpenGL 1.1 client arrays into the
// caller's current context. The only surface file that calls OpenGL.

#ifdef __APPLE__
#include <OpenGL/gl.h>
#else
#include <GL/gl.h>
#endif

#include "simulation/WorkPiece.h"

namespace modifier {

void WorkPiece::render() const {
    glPushMatrix();
    // The vertices are relative to the grid origin: place them in the
    // piece's own frame.
    glTranslatef(gridOrigin.x(), gridOrigin.y(), gridOrigin.z());
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, surface.vertices.data());
    glNormalPointer(GL_FLOAT, 0, surface.normals.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(surface.vertices.size() / 3));
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopMatrix();
}

}  // namespace modifier
