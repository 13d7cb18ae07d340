package com.korvalent.pqm;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.jogamp.opengl.GL;
import com.jogamp.opengl.GL2;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;

/** The offscreen drawing harness itself: clear, draw, read back, save. */
@Tag("gl")
class OffscreenDrawingTest {
    @Test
    void clearsDrawsAndReadsBack() throws Exception {
        try (OffscreenDrawing drawing = new OffscreenDrawing(64, 48)) {
            OffscreenDrawing.Pixels pixels = drawing.draw(gl -> {
                gl.glViewport(0, 0, 64, 48);
                gl.glClearColor(0.25f, 0.5f, 0.75f, 1f);
                gl.glClear(GL.GL_COLOR_BUFFER_BIT | GL.GL_DEPTH_BUFFER_BIT);
                // A red quad over the right half, drawn with the fixed-function pipeline.
                gl.glMatrixMode(GL2.GL_PROJECTION);
                gl.glLoadIdentity();
                gl.glMatrixMode(GL2.GL_MODELVIEW);
                gl.glLoadIdentity();
                gl.glColor3f(1f, 0f, 0f);
                gl.glBegin(GL2.GL_QUADS);
                gl.glVertex2f(0f, -1f);
                gl.glVertex2f(1f, -1f);
                gl.glVertex2f(1f, 1f);
                gl.glVertex2f(0f, 1f);
                gl.glEnd();
            });
            // Left half: the clear colour, each channel rounded to the nearest of 255 steps.
            assertEquals(64, pixels.channel(5, 5, 0));
            assertEquals(128, pixels.channel(5, 5, 1));
            assertEquals(191, pixels.channel(5, 5, 2));
            assertEquals(255, pixels.channel(5, 5, 3));
            // Right half: the quad.
            assertEquals(255, pixels.channel(50, 40, 0));
            assertEquals(0, pixels.channel(50, 40, 1));
            assertEquals(0, pixels.channel(50, 40, 2));

            Path png = OffscreenDrawing.outputFolder().resolve("offscreen-harness.png");
            pixels.writePng(png);
            assertTrue(Files.size(png) > 0);
        }
    }
}
