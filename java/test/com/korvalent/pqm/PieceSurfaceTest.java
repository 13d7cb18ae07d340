package com.korvalent.pqm;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.jogamp.opengl.GL;
import com.jogamp.opengl.GL2;
import com.jogamp.opengl.fixedfunc.GLLightingFunc;
import com.jogamp.opengl.fixedfunc.GLMatrixFunc;
import com.jogamp.opengl.fixedfunc.GLPointerFunc;
import com.korvalent.pqm.demo.SurfaceDemo;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;

/**
 * The piece surface drawn as the application draws it: rebuilt and rendered in the display
 * callback of an offscreen drawable, then looked at pixel by pixel.
 *
 * <p>The stock is a box of half sizes 10 (x and y from -10 to 10, z from 0 to 20) with requested
 * spacing 1: 25 lattice points and 3 surface cells per axis. The views are orthographic, 30 units
 * across 160 pixels: 16/3 pixels per unit.
 */
@Tag("gl")
class PieceSurfaceTest {
    private static final int SIZE = 160;
    private static final float HALF_VIEW = 15f;

    private long workSpace;
    private long piece;
    private long tool;

    @BeforeEach
    void machine() {
        workSpace = WQmLibrary.newWorkSpace(0.1f);
        piece = BoxItems.stock(workSpace, 10, 10, 10, 1);
        // A tool 4 wide in x, 30 long in y and 10 high, standing on its bottom face.
        tool = BoxItems.tool(workSpace, "slot mill", 2, 15, 5);
    }

    @AfterEach
    void dispose() {
        WQmLibrary.disposeWorkSpace(workSpace);
    }

    /** Cuts a slot across the stock along y: x from -2 to 2, from z = 15 up. */
    private void cutSlot() {
        WQmLibrary.RS_setTransform(tool, new float[] {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 15, 1});
        assertTrue(WQmLibrary.WorkSpace_performWork(workSpace));
    }

    /** Orthographic view of the square [-15, 15] around (cx, cy) of the view plane. */
    private static void project(GL2 gl, float cx, float cy) {
        OffscreenDrawing.orthoSquare(gl, SIZE, cx, cy, HALF_VIEW);
    }

    /** Rebuilds the surface and draws it in white, unlit: its silhouette. */
    private void drawSilhouette(GL2 gl) {
        WQmLibrary.Piece_updateFaces(piece, false);
        gl.glColor3f(1f, 1f, 1f);
        WQmLibrary.Piece_render(piece, 0);
    }

    /** The pixel column or row of view-plane coordinate v, for a view centred on c. */
    private static int pixel(float v, float c) {
        return Math.round((v - c + HALF_VIEW) * SIZE / (2 * HALF_VIEW));
    }

    private static boolean drawn(OffscreenDrawing.Pixels p, int x, int y) {
        return p.channel(x, y, 0) > 128;
    }

    @Test
    void topViewShowsTheStocksSquare() throws Exception {
        try (OffscreenDrawing drawing = new OffscreenDrawing(SIZE, SIZE)) {
            OffscreenDrawing.Pixels p = drawing.draw(gl -> {
                project(gl, 0, 0);
                drawSilhouette(gl);
            });
            p.writePng(OffscreenDrawing.outputFolder().resolve("piece-surface-top.png"));
            // Inside the square x, y in [-10, 10], a pixel in from each edge; outside, a pixel out.
            for (float v : new float[] {-9.7f, 0f, 9.7f}) {
                for (float w : new float[] {-9.7f, 0f, 9.7f}) {
                    assertTrue(drawn(p, pixel(v, 0), pixel(w, 0)), "inside at " + v + ", " + w);
                }
                for (float w : new float[] {-10.3f, 10.3f}) {
                    assertFalse(drawn(p, pixel(v, 0), pixel(w, 0)), "outside at " + v + ", " + w);
                    assertFalse(drawn(p, pixel(w, 0), pixel(v, 0)), "outside at " + w + ", " + v);
                }
            }
        }
        assertEquals(2132, WQmLibrary.Piece_getTriangleCount(piece));
    }

    /** Seen along y, the slot is a notch 4 wide and 5 deep in the top of the stock's square. */
    @Test
    void sideViewShowsTheSlotAtItsDepth() throws Exception {
        cutSlot();
        try (OffscreenDrawing drawing = new OffscreenDrawing(SIZE, SIZE)) {
            OffscreenDrawing.Pixels p = drawing.draw(gl -> {
                project(gl, 0, 10);
                gl.glRotatef(-90f, 1f, 0f, 0f);  // z up the screen, looking along +y
                drawSilhouette(gl);
            });
            p.writePng(OffscreenDrawing.outputFolder().resolve("piece-surface-slot-side.png"));
            // The slot: x in [-2, 2] above z = 15 is empty, below it is stock.
            assertFalse(drawn(p, pixel(0, 0), pixel(15.4f, 10)));
            assertFalse(drawn(p, pixel(1.6f, 0), pixel(19.6f, 10)));
            assertTrue(drawn(p, pixel(0, 0), pixel(14.6f, 10)));
            assertTrue(drawn(p, pixel(-1.6f, 0), pixel(0.4f, 10)));
            // Beside the slot the stock reaches z = 20.
            for (float x : new float[] {-9.6f, -2.4f, 2.4f, 9.6f}) {
                assertTrue(drawn(p, pixel(x, 0), pixel(19.6f, 10)), "stock at x " + x);
                assertFalse(drawn(p, pixel(x, 0), pixel(20.4f, 10)), "nothing above x " + x);
            }
        }
    }

    /** A lit picture of the slotted stock seen from above at an angle, for a person to look at. */
    @Test
    void litViewOfTheSlottedStock() throws Exception {
        cutSlot();
        WQmLibrary.Piece_setColor(piece, 0.75f, 0.75f, 0.75f);
        try (OffscreenDrawing drawing = new OffscreenDrawing(2 * SIZE, 2 * SIZE)) {
            OffscreenDrawing.Pixels p = drawing.draw(gl -> {
                SurfaceDemo.litView(gl, 2 * SIZE, 2 * SIZE, 20f);
                WQmLibrary.Piece_updateFaces(piece, true);
                WQmLibrary.Piece_render(piece, 0);
                gl.glDisable(GLLightingFunc.GL_LIGHTING);
            });
            p.writePng(OffscreenDrawing.outputFolder().resolve("piece-surface-lit.png"));
            // Something was drawn in the middle of the picture.
            assertTrue(p.channel(SIZE, SIZE, 0) > 60);
        }
    }

    /** Drawing changes neither the model-view matrix nor its stack, and leaves client arrays off. */
    @Test
    void renderLeavesTheCallersStateAsItFoundIt() throws Exception {
        try (OffscreenDrawing drawing = new OffscreenDrawing(SIZE, SIZE)) {
            drawing.draw(gl -> {
                project(gl, 0, 0);
                gl.glTranslatef(1f, 2f, 3f);
                gl.glRotatef(30f, 0f, 1f, 0f);
                float[] before = matrix(gl);
                int depth = stackDepth(gl);
                // An empty surface (nothing rebuilt yet) still draws: 0 vertices.
                WQmLibrary.Piece_render(piece, 0);
                assertArrayEquals(before, matrix(gl));
                WQmLibrary.Piece_updateFaces(piece, false);
                WQmLibrary.Piece_render(piece, 7);
                assertArrayEquals(before, matrix(gl));
                assertEquals(depth, stackDepth(gl));
                assertFalse(gl.glIsEnabled(GLPointerFunc.GL_VERTEX_ARRAY));
                assertFalse(gl.glIsEnabled(GLPointerFunc.GL_NORMAL_ARRAY));
                assertEquals(GL.GL_NO_ERROR, gl.glGetError());
            });
        }
    }

    private static float[] matrix(GL2 gl) {
        float[] m = new float[16];
        gl.glGetFloatv(GLMatrixFunc.GL_MODELVIEW_MATRIX, m, 0);
        return m;
    }

    private static int stackDepth(GL2 gl) {
        int[] depth = new int[1];
        gl.glGetIntegerv(GL2.GL_MODELVIEW_STACK_DEPTH, depth, 0);
        return depth[0];
    }

    /** Triangle counts of the uncut stock at each skip, and what the skip does to a piece. */
    @Test
    void triangleCountFollowsTheSkip() {
        assertEquals(0, WQmLibrary.Piece_getTriangleCount(piece));
        WQmLibrary.Piece_updateFaces(piece, false);
        assertEquals(2132, WQmLibrary.Piece_getTriangleCount(piece));
        int[][] skips = {{2, 836}, {4, 260}, {8, 44}, {3, 2132}, {-1, 44}, {0, 2132}, {100, 44}};
        for (int[] skip : skips) {
            WQmLibrary.Piece_setSkip(piece, skip[0]);
            WQmLibrary.Piece_updateFaces(piece, false);
            assertEquals(skip[1], WQmLibrary.Piece_getTriangleCount(piece), "skip " + skip[0]);
        }
        // Without a rebuild the count stands.
        WQmLibrary.Piece_setSkip(piece, 1);
        assertEquals(44, WQmLibrary.Piece_getTriangleCount(piece));
        // A 0 handle does nothing.
        WQmLibrary.Piece_setSkip(0, 4);
        WQmLibrary.Piece_updateFaces(0, true);
        WQmLibrary.Piece_render(0, 0);
        assertEquals(0, WQmLibrary.Piece_getTriangleCount(0));
    }
}
