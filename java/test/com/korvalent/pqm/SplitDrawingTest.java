package com.korvalent.pqm;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.jogamp.opengl.GL;
import com.jogamp.opengl.GL2;
import com.jogamp.opengl.fixedfunc.GLMatrixFunc;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;

/**
 * A slotted stock split in two and both halves drawn, as the application draws them.
 *
 * <p>The stock is a box of half sizes 10 (x and y from -10 to 10, z from 0 to 20) with requested
 * spacing 1; a box tool cuts a slot 4 wide and 5 deep along y (x from -2 to 2, from z = 15 up).
 * The plane x = 1 with cut divides it through the slot's floor. Seen along y, 30 units across 160
 * pixels, 16/3 pixels per unit.
 */
@Tag("gl")
class SplitDrawingTest {
    private static final int SIZE = 160;
    private static final float HALF_VIEW = 15f;

    private SlottedStock stock;
    private long piece;
    private long made;

    @BeforeEach
    void slotAndSplit() {
        stock = new SlottedStock(5, 15);
        piece = stock.piece;
        long[] result = new long[2];
        assertTrue(WQmLibrary.Piece_splitPlane(piece, true, 1, 0, 0, -1, result));
        assertEquals(piece, result[0]);  // the grid origin lies where x < 1
        made = result[1];
        assertNotEquals(0, made);
    }

    @AfterEach
    void dispose() {
        WQmLibrary.disposePiece(made);
        stock.close();
    }

    /** Looking along +y, z up the screen, at the square [-15, 15] x [-5, 25] of the x-z plane. */
    private static void sideView(GL2 gl) {
        gl.glViewport(0, 0, SIZE, SIZE);
        gl.glClearColor(0f, 0f, 0f, 1f);
        gl.glClear(GL.GL_COLOR_BUFFER_BIT | GL.GL_DEPTH_BUFFER_BIT);
        gl.glEnable(GL.GL_DEPTH_TEST);
        gl.glMatrixMode(GLMatrixFunc.GL_PROJECTION);
        gl.glLoadIdentity();
        gl.glOrtho(-HALF_VIEW, HALF_VIEW, 10 - HALF_VIEW, 10 + HALF_VIEW, -100, 100);
        gl.glMatrixMode(GLMatrixFunc.GL_MODELVIEW);
        gl.glLoadIdentity();
        gl.glRotatef(-90f, 1f, 0f, 0f);
    }

    /** Rebuilds and draws the pieces in white, unlit: their silhouettes. */
    private static void drawSilhouettes(GL2 gl, long... pieces) {
        gl.glColor3f(1f, 1f, 1f);
        for (long p : pieces) {
            WQmLibrary.Piece_updateFaces(p, false);
            WQmLibrary.Piece_render(p, 0);
        }
    }

    private static int px(float x) {
        return Math.round((x + HALF_VIEW) * SIZE / (2 * HALF_VIEW));
    }

    private static int pz(float z) {
        return Math.round((z - 10 + HALF_VIEW) * SIZE / (2 * HALF_VIEW));
    }

    private static boolean drawn(OffscreenDrawing.Pixels p, float x, float z) {
        return p.channel(px(x), pz(z), 0) > 128;
    }

    @Test
    void bothHalvesDrawWhereTheyLie() throws Exception {
        try (OffscreenDrawing drawing = new OffscreenDrawing(SIZE, SIZE)) {
            OffscreenDrawing.Pixels both = drawing.draw(gl -> {
                sideView(gl);
                drawSilhouettes(gl, piece, made);
            });
            both.writePng(OffscreenDrawing.outputFolder().resolve("split-both-halves.png"));
            // The stock beside the slot reaches z = 20 on both sides; the slot is empty above z = 15.
            for (float x : new float[] {-9.6f, -2.4f, 2.4f, 9.6f}) {
                assertTrue(drawn(both, x, 19.6f), "stock at x " + x);
                assertFalse(drawn(both, x, 20.4f), "nothing above x " + x);
            }
            assertFalse(drawn(both, -1.6f, 15.4f));
            assertFalse(drawn(both, 1.6f, 19.6f));
            assertTrue(drawn(both, -1.6f, 0.4f));
            assertTrue(drawn(both, 3f, 0.4f));

            OffscreenDrawing.Pixels left = drawing.draw(gl -> {
                sideView(gl);
                drawSilhouettes(gl, piece);
            });
            left.writePng(OffscreenDrawing.outputFolder().resolve("split-left-half.png"));
            OffscreenDrawing.Pixels right = drawing.draw(gl -> {
                sideView(gl);
                drawSilhouettes(gl, made);
            });
            right.writePng(OffscreenDrawing.outputFolder().resolve("split-right-half.png"));
            // Each half draws only its own side of x = 1 (away from the corners, which the
            // surface bevels within a lattice step).
            for (float z : new float[] {3f, 10f, 13f}) {
                assertTrue(drawn(left, -5f, z));
                assertTrue(drawn(left, 0.6f, z));
                assertFalse(drawn(left, 1.4f, z));
                assertFalse(drawn(left, 5f, z));
                assertTrue(drawn(right, 5f, z));
                assertTrue(drawn(right, 1.4f, z));
                assertFalse(drawn(right, 0.6f, z));
                assertFalse(drawn(right, -5f, z));
            }
            assertTrue(WQmLibrary.Piece_getTriangleCount(piece) > 0);
            assertTrue(WQmLibrary.Piece_getTriangleCount(made) > 0);
        }
    }
}
