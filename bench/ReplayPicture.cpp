/*
 * Renders a work piece into an offscreen framebuffer and saves the pixels as a PNG. writePicture
 * makes an EGL context that lives until it returns, looks up the framebuffer entry points,
 * attaches colour and depth storage, sets the view, lets the piece draw itself, then reads the
 * pixels back for writePng. The order matters: GL calls need the context current, and drawing
 * needs the framebuffer bound. Failures come back as false with a reason in `why`.
 */
#include "bench/ReplayPicture.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "simulation/WorkPiece.h"

namespace replay {

namespace {

// A current OpenGL (compatibility) context on Mesa's surfaceless platform,
// released on destruction.
class OffscreenContext {
public:
    // Each early return leaves a complete object, so the destructor still runs and frees whatever
    // was obtained; callers must test `current` before making GL calls.
    explicit OffscreenContext(std::string& why) {
        auto platformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!platformDisplay) {
            why = "EGL has no platform displays";
            return;
        }
        display = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
            why = "no surfaceless EGL display";
            // Resetting the handle keeps the destructor from terminating a display that was not
            // initialised.
            display = EGL_NO_DISPLAY;
            return;
        }
        // A surface type of 0 asks for no surface support; left out, EGL would default to
        // requiring window support.
        const EGLint wanted[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint found = 0;
        // eglChooseConfig can succeed with zero matches, hence the separate test of `found`.
        if (!eglBindAPI(EGL_OPENGL_API) || !eglChooseConfig(display, wanted, &config, 1, &found) || found < 1) {
            why = "no OpenGL configuration on the EGL display";
            return;
        }
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
        if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
            why = "no current OpenGL context without a surface";
            return;
        }
        current = true;
    }
    ~OffscreenContext() {
        // The context is released from the thread first, because EGL defers destroying a context
        // that is still current.
        if (current) eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
        if (display != EGL_NO_DISPLAY) eglTerminate(display);
    }
    // A copy would destroy the same EGL handles a second time.
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    bool current = false;

private:
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
};

// Only casts the address: F must match the entry point's real signature, and the caller must check
// for null.
template <typename F>
F glFunction(const char* name) {
    return reinterpret_cast<F>(eglGetProcAddress(name));
}

// The lit orthographic view of the surface demo, scaled to a piece whose
// lattice box has the given centre and largest half extent.
void litView(int width, int height, const float centre[3], float half) {
    // The width follows the picture's aspect ratio so that the piece is not stretched: half = 40
    // in a 1600 x 800 picture gives halfHeight 50 and halfWidth 100.
    const float halfHeight = 1.25f * half;
    const float halfWidth = halfHeight * static_cast<float>(width) / static_cast<float>(height);
    glViewport(0, 0, width, height);
    glClearColor(0.16f, 0.2f, 0.28f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The corners of the box lie at most sqrt(3) * half from its centre, so a depth of 4 * half
    // either way does not clip them.
    glOrtho(-halfWidth, halfWidth, -halfHeight, halfHeight, -4 * half, 4 * half);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat light[] = {0.4f, 0.6f, 1.0f, 0.0f};
    // GL transforms the light by the current modelview matrix; set while that is the identity, the
    // light stays fixed to the viewer. The fourth component 0 makes it directional.
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glEnable(GL_COLOR_MATERIAL);
    glColor3f(0.78f, 0.78f, 0.8f);
    // The last call acts on the vertices first: the centre moves to the origin, the piece turns
    // about z, then tilts about x.
    glRotatef(-60.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(-30.0f, 0.0f, 0.0f, 1.0f);
    glTranslatef(-centre[0], -centre[1], -centre[2]);
}

bool writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    // libpng reports errors by jumping back here with a nonzero value, which skips the rest of the
    // writing and goes on to the cleanup. Keep objects with destructors out of the branch below,
    // since the jump would bypass them.
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    else if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // OpenGL reads the bottom row first; PNG wants the top row first.
        for (int y = height - 1; y >= 0; --y)
            png_write_row(png, rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4);
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, info ? &info : nullptr);
    // Closing flushes the last buffered bytes, so a full disk may show only here. fclose stands
    // first in the expression so that it runs even after an earlier error.
    ok = (std::fclose(file) == 0) && ok;
    // A partly written picture is not left behind.
    if (!ok) std::remove(path.c_str());
    return ok;
}

}  // namespace

bool writePicture(const modifier::WorkPiece& piece, const std::string& path, int width, int height,
                  std::string& why) {
    OffscreenContext context(why);
    if (!context.current) return false;
    // The lookups come after the context is current, and all seven are checked together before the
    // first is used.
    auto genFramebuffers = glFunction<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers");
    auto bindFramebuffer = glFunction<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
    auto genRenderbuffers = glFunction<PFNGLGENRENDERBUFFERSPROC>("glGenRenderbuffers");
    auto bindRenderbuffer = glFunction<PFNGLBINDRENDERBUFFERPROC>("glBindRenderbuffer");
    auto renderbufferStorage = glFunction<PFNGLRENDERBUFFERSTORAGEPROC>("glRenderbufferStorage");
    auto framebufferRenderbuffer = glFunction<PFNGLFRAMEBUFFERRENDERBUFFERPROC>("glFramebufferRenderbuffer");
    auto checkFramebuffer = glFunction<PFNGLCHECKFRAMEBUFFERSTATUSPROC>("glCheckFramebufferStatus");
    if (!genFramebuffers || !bindFramebuffer || !genRenderbuffers || !bindRenderbuffer || !renderbufferStorage ||
        !framebufferRenderbuffer || !checkFramebuffer) {
        why = "the OpenGL context has no framebuffer objects";
        return false;
    }
    // A context without a surface has no default framebuffer to draw into. These objects are not
    // deleted one by one; they go with the context, which shares them with no other.
    GLuint framebuffer = 0, buffers[2] = {0, 0};
    genFramebuffers(1, &framebuffer);
    bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    genRenderbuffers(2, buffers);
    bindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
    renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
    bindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
    renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
    if (checkFramebuffer(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        why = "the offscreen framebuffer is incomplete";
        return false;
    }

    // The largest half extent sets the scale for all directions: extents of 50, 30 and 10 give
    // half = 50.
    float centre[3], half = 0.0f;
    for (int a = 0; a < 3; ++a) {
        centre[a] = piece.obb.center[a];
        half = std::max(half, piece.obb.semiExt[a]);
    }
    litView(width, height, centre, half);
    piece.render();
    glFinish();
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // writePng expects row y at byte y * width * 4, so rows must be packed without padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (!writePng(path, width, height, rgba)) {
        why = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace replay
