package com.korvalent.pqm;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Path;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * Extrusions of profiles of lines and arcs as tools and as stock. An L of side 4 with its right
 * foot bulging out in an arc and its top cut in by one is given counterclockwise, clockwise and
 * from another start element: all describe the same solid.
 */
class ExtrusionToolTest {
    /** Corners of the L, counterclockwise; a non-zero radius makes the side from it an arc. */
    private static final float[][] CORNERS = {{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}};
    private static final float[] RADII = {0, 1.5f, 0, 0, -1.2f, 0};

    /** The L's profile list from corner {@code start}, walked backwards when {@code clockwise}. */
    private static long profile(int start, boolean clockwise) {
        long list = WQmLibrary.newProfileList();
        int n = CORNERS.length;
        for (int k = 0; k < n; ++k) {
            // Side i runs from corner i to corner i + 1; backwards, from i + 1 to i, turned.
            int i = clockwise ? (start - k + n) % n : (start + k) % n;
            float[] a = CORNERS[clockwise ? (i + 1) % n : i];
            float[] b = CORNERS[clockwise ? i : (i + 1) % n];
            float radius = clockwise ? -RADII[i] : RADII[i];
            if (radius == 0) {
                WQmLibrary.ProfileList_addLine(list, a[0], a[1], b[0], b[1]);
            } else {
                WQmLibrary.ProfileList_addArc(list, a[0], a[1], b[0], b[1], radius, true);
            }
        }
        return list;
    }

    private static long extrusion(int start, boolean clockwise) {
        long list = profile(start, clockwise);
        long shape = WQmLibrary.newExtrusion(list, 2);
        WQmLibrary.disposeProfileList(list);
        return shape;
    }

    /** A profile whose sides cross: a bow tie. */
    private static long crossingExtrusion() {
        long list = WQmLibrary.newProfileList();
        float[][] p = {{0, 0}, {2, 2}, {2, 0}, {0, 1}};
        for (int i = 0; i < p.length; ++i) {
            float[] b = p[(i + 1) % p.length];
            WQmLibrary.ProfileList_addLine(list, p[i][0], p[i][1], b[0], b[1]);
        }
        long shape = WQmLibrary.newExtrusion(list, 1);
        WQmLibrary.disposeProfileList(list);
        return shape;
    }

    /**
     * The memory of a box stock (x, y from -10 to 10, z from 0 to 20, spacing 1) after the tool of
     * the shape has cut it at (-1, -1, 16), standing on its base; the tool's handle must not be 0.
     */
    private static long memoryAfterCut(long shape) {
        long workSpace = WQmLibrary.newWorkSpace(0.1f);
        long stockShape = WQmLibrary.newBox(10, 10, 10);
        long piece = WQmLibrary.newPiece(stockShape, 1);
        WQmLibrary.disposeParametric(stockShape);
        WQmLibrary.WorkSpace_addPiece(workSpace, "stock", piece);
        long tool = WQmLibrary.WorkSpace_createTool(workSpace, "extruded", shape);
        assertNotEquals(0L, tool);
        assertTrue(WQmLibrary.Tool_isActive(tool));
        WQmLibrary.RS_setTransform(tool, Poses.translation(-1, -1, 16));
        assertTrue(WQmLibrary.WorkSpace_performWork(workSpace));
        long memory = WQmLibrary.Piece_getMemoryUsage(piece);
        WQmLibrary.disposeWorkSpace(workSpace);
        return memory;
    }

    @Test
    void newToolMakesAToolOfAnExtrusion() {
        long shape = extrusion(0, false);
        long tool = WQmLibrary.newTool(shape, 0.1f);
        WQmLibrary.disposeParametric(shape);
        assertNotEquals(0L, tool);
        assertTrue(WQmLibrary.Tool_isActive(tool));
        WQmLibrary.disposeTool(tool);
    }

    @Test
    void aToolInAWorkspaceCutsTheSameWhateverStartAndOrientation() {
        long stock = Memory.fullStock(25, 25, 25);
        long reference = -1;
        for (boolean clockwise : new boolean[] {false, true}) {
            for (int start = 0; start < CORNERS.length; start += 2) {
                long shape = extrusion(start, clockwise);
                long memory = memoryAfterCut(shape);
                WQmLibrary.disposeParametric(shape);
                assertTrue(memory > stock, "the tool split rays of the stock");
                if (reference < 0) reference = memory;
                assertEquals(reference, memory, "start " + start + (clockwise ? " clockwise" : ""));
            }
        }
    }

    @Test
    void newPieceShapesAStockOfAnExtrusion() {
        long reference = -1;
        for (boolean clockwise : new boolean[] {false, true}) {
            long shape = extrusion(3, clockwise);
            long piece = WQmLibrary.newPiece(shape, 0.25f);
            WQmLibrary.disposeParametric(shape);
            assertNotEquals(0L, piece);
            long memory = WQmLibrary.Piece_getMemoryUsage(piece);
            WQmLibrary.disposePiece(piece);
            if (reference < 0) reference = memory;
            assertEquals(reference, memory);
        }
    }

    @Test
    void openOrCrossingProfilesMakeNoToolAndNoPiece() {
        for (long shape : new long[] {ExtrusionProbe.openExtrusion(), crossingExtrusion()}) {
            assertEquals(0L, WQmLibrary.newTool(shape, 0.1f));
            assertEquals(0L, WQmLibrary.newPiece(shape, 0.1f));
            long workSpace = WQmLibrary.newWorkSpace(0.1f);
            assertEquals(0L, WQmLibrary.WorkSpace_createTool(workSpace, "refused", shape));
            WQmLibrary.disposeWorkSpace(workSpace);
            WQmLibrary.disposeParametric(shape);
        }
    }

    @TempDir Path temp;

    @Test
    void aRefusedProfileIsLogged() throws Exception {
        ChildJvm run = ChildJvm.run(temp, ExtrusionProbe.class);
        assertEquals(0, run.exitCode, run.stderr);
        assertTrue(run.stdout.contains("ExtrusionTool: cannot make a tool of this extrusion (open profile)"), run.stdout);
        assertTrue(run.stdout.contains("tool 0"), run.stdout);
        assertTrue(run.stdout.contains("piece 0"), run.stdout);
    }
}
