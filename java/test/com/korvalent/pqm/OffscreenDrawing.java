package com.korvalent.pqm;

import com.jogamp.opengl.GL;
import com.jogamp.opengl.GL2;
import com.jogamp.opengl.GLAutoDrawable;
import com.jogamp.opengl.GLEventListener;
import com.jogamp.opengl.GLOffscreenAutoDrawable;
import com.korvalent.pqm.demo.SurfaceDemo;
import java.awt.image.BufferedImage;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.function.Consumer;
import javax.imageio.ImageIO;

/**
 * An offscreen OpenGL 2 (fixed-function) drawable for tests: runs drawing code with its context
 * current and reads the pixels back. Needs an X display (the tests run under Xvfb).
 */
final class OffscreenDrawing implements AutoCloseable {
    final int width;
    final int height;
    private final GLOffscreenAutoDrawable drawable;

    OffscreenDrawing(int width, int height) {
        this.width = width;
        this.height = height;
        drawable = SurfaceDemo.offscreenDrawable(width, height);
    }

    /** The image after {@code draw} ran once with the context current, bottom row first as OpenGL reads it. */
    Pixels draw(Consumer<GL2> draw) {
        final Pixels[] result = new Pixels[1];
        GLEventListener listener = new GLEventListener() {
            @Override public void init(GLAutoDrawable d) {}
            @Override public void dispose(GLAutoDrawable d) {}
            @Override public void reshape(GLAutoDrawable d, int x, int y, int w, int h) {}

            @Override
            public void display(GLAutoDrawable d) {
                GL2 gl = d.getGL().getGL2();
                draw.accept(gl);
                gl.glFinish();
                ByteBuffer rgba = ByteBuffer.allocateDirect(width * height * 4);
                gl.glPixelStorei(GL.GL_PACK_ALIGNMENT, 1);
                gl.glReadPixels(0, 0, width, height, GL.GL_RGBA, GL.GL_UNSIGNED_BYTE, rgba);
                result[0] = new Pixels(width, height, rgba);
            }
        };
        drawable.addGLEventListener(listener);
        try {
            drawable.display();
        } finally {
            drawable.removeGLEventListener(listener);
        }
        return result[0];
    }

    @Override
    public void close() {
        drawable.destroy();
    }

    /** RGBA bytes read back from the drawable. */
    static final class Pixels {
        final int width;
        final int height;
        private final ByteBuffer rgba;

        Pixels(int width, int height, ByteBuffer rgba) {
            this.width = width;
            this.height = height;
            this.rgba = rgba;
        }

        /** Channel c (0 = red .. 3 = alpha) of the pixel x, y counted from the bottom left. */
        int channel(int x, int y, int c) {
            return rgba.get((y * width + x) * 4 + c) & 0xff;
        }

        /** Writes the image as a PNG, top row first. */
        void writePng(Path file) throws IOException {
            BufferedImage image = new BufferedImage(width, height, BufferedImage.TYPE_INT_ARGB);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    int argb = channel(x, y, 3) << 24 | channel(x, y, 0) << 16
                            | channel(x, y, 1) << 8 | channel(x, y, 2);
                    image.setRGB(x, height - 1 - y, argb);
                }
            }
            Files.createDirectories(file.getParent());
            if (!ImageIO.write(image, "png", file.toFile())) {
                throw new IOException("no PNG writer");
            }
        }
    }

    /**
     * Clears a square viewport of {@code size} pixels to black, turns the depth test on and looks
     * orthographically at the square of half width {@code half} about (cx, cy) of the view plane,
     * depths -100 to 100; the model-view matrix is left the identity.
     */
    static void orthoSquare(GL2 gl, int size, float cx, float cy, float half) {
        gl.glViewport(0, 0, size, size);
        gl.glClearColor(0f, 0f, 0f, 1f);
        gl.glClear(GL.GL_COLOR_BUFFER_BIT | GL.GL_DEPTH_BUFFER_BIT);
        gl.glEnable(GL.GL_DEPTH_TEST);
        gl.glMatrixMode(GL2.GL_PROJECTION);
        gl.glLoadIdentity();
        gl.glOrtho(cx - half, cx + half, cy - half, cy + half, -100, 100);
        gl.glMatrixMode(GL2.GL_MODELVIEW);
        gl.glLoadIdentity();
    }

    /** The folder for pictures that tests leave behind. */
    static Path outputFolder() {
        return Path.of(System.getProperty("solvanto.testOutput", "."));
    }
}
