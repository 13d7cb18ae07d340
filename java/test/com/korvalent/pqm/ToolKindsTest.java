package com.korvalent.pqm;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.function.LongSupplier;
import org.junit.jupiter.api.Test;

/**
 * Cylinder, cone, sphere and rhombus tools and stocks, made and cut from Java.
 *
 * <p>The stock is a box of half sizes 10 (x and y from -10 to 10, z from 0 to 20) with requested
 * spacing 1. The tools are small enough to lie wholly inside it, so that every cut leaves a closed
 * cavity and every ray through the cavity gains one segment.
 */
class ToolKindsTest {
    private static final long STOCK_MEMORY = Memory.fullStock(25, 25, 25);

    /** The four kinds, each a new shape on every call. */
    private static final LongSupplier[] KINDS = {
        () -> WQmLibrary.newCylinder(2, 4),
        () -> WQmLibrary.newCone(2, 4),
        () -> WQmLibrary.newSphere(2),
        () -> WQmLibrary.newRhombus(2, 1.5f, 2),
    };
    private static final String[] NAMES = {"cylinder", "cone", "sphere", "rhombus"};
    private static final boolean[] SWEEPS = {true, true, true, false};

    /** Tilted by 0.3 about x, at (x, y, z). */
    private static float[] tilted(float x, float y, float z) {
        float c = (float) Math.cos(0.3), s = (float) Math.sin(0.3);
        return new float[] {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, x, y, z, 1};
    }

    /** A workspace with the box stock. */
    private static final class Scene {
        final long workSpace = WQmLibrary.newWorkSpace(0.1f);
        final long piece;

        Scene() {
            long shape = WQmLibrary.newBox(10, 10, 10);
            piece = WQmLibrary.newPiece(shape, 1);
            WQmLibrary.disposeParametric(shape);
            WQmLibrary.WorkSpace_addPiece(workSpace, "stock", piece);
        }

        long tool(int kind) {
            long shape = KINDS[kind].getAsLong();
            long tool = WQmLibrary.WorkSpace_createTool(workSpace, NAMES[kind], shape);
            WQmLibrary.disposeParametric(shape);
            assertNotEquals(0L, tool, NAMES[kind]);
            return tool;
        }

        void moveTo(long tool, float[] pose) {
            WQmLibrary.RS_setTransform(tool, pose);
            assertTrue(WQmLibrary.WorkSpace_performWork(workSpace));
        }

        long memory() {
            return WQmLibrary.Piece_getMemoryUsage(piece);
        }

        void dispose() {
            WQmLibrary.disposeWorkSpace(workSpace);
        }
    }

    @Test
    void everyKindMakesAToolAndAStock() {
        for (int k = 0; k < KINDS.length; k++) {
            long shape = KINDS[k].getAsLong();
            long tool = WQmLibrary.newTool(shape, 0.1f);
            assertNotEquals(0L, tool, NAMES[k]);
            assertTrue(WQmLibrary.Tool_isActive(tool));
            WQmLibrary.disposeTool(tool);

            long piece = WQmLibrary.newPiece(shape, 0.25f);
            assertNotEquals(0L, piece, NAMES[k]);
            assertTrue(WQmLibrary.Piece_getMemoryUsage(piece) > 0, NAMES[k]);
            WQmLibrary.disposePiece(piece);
            WQmLibrary.disposeParametric(shape);
        }
    }

    /** A tilted tool inside the stock leaves a cavity: the rays through it gain a segment each. */
    @Test
    void aTiltedToolCutsACavity() {
        for (int k = 0; k < KINDS.length; k++) {
            Scene scene = new Scene();
            long tool = scene.tool(k);
            scene.moveTo(tool, tilted(0.3f, -0.2f, 8));
            long gained = scene.memory() - STOCK_MEMORY;
            assertTrue(gained >= 20 * Memory.PER_SEGMENT, NAMES[k] + " gained " + gained);
            assertEquals(0L, gained % Memory.PER_SEGMENT, NAMES[k]);
            scene.dispose();
        }
    }

    /**
     * A tool moved across the stock in one step removes what it removes in forty small steps: the
     * tunnel it passed through. One that does not sweep leaves the two cavities of its two poses,
     * as two tools standing there would.
     */
    @Test
    void aSweptMoveRemovesTheTunnel() {
        final int steps = 40;
        for (int k = 0; k < KINDS.length; k++) {
            Scene oneMove = new Scene();
            long tool = oneMove.tool(k);
            oneMove.moveTo(tool, tilted(-5, 0.13f, 8.1f));
            oneMove.moveTo(tool, tilted(5, 0.13f, 8.1f));

            Scene smallMoves = new Scene();
            long walker = smallMoves.tool(k);
            for (int i = 0; i <= steps; i++) smallMoves.moveTo(walker, tilted(-5 + 10f * i / steps, 0.13f, 8.1f));

            Scene twoCavities = new Scene();
            long first = twoCavities.tool(k);
            long second = twoCavities.tool(k);
            WQmLibrary.RS_setTransform(first, tilted(-5, 0.13f, 8.1f));
            twoCavities.moveTo(second, tilted(5, 0.13f, 8.1f));

            long swept = oneMove.memory(), walked = smallMoves.memory(), apart = twoCavities.memory();
            String what = NAMES[k] + ": one move " + swept + ", small moves " + walked + ", apart " + apart;
            if (SWEEPS[k]) {
                assertTrue(Math.abs(swept - walked) <= 4 * Memory.PER_SEGMENT, what);
                assertTrue(Math.abs(swept - apart) >= 20 * Memory.PER_SEGMENT, what);
            } else {
                assertEquals(apart, swept, what);
                assertTrue(Math.abs(swept - walked) >= 20 * Memory.PER_SEGMENT, what);
            }
            oneMove.dispose();
            smallMoves.dispose();
            twoCavities.dispose();
        }
    }

    /** Degenerate sizes make neither a tool nor a stock, and the library carries on. */
    @Test
    void degenerateSizesAreRefused() {
        long[] shapes = {
            WQmLibrary.newCone(2, 0), WQmLibrary.newCone(Float.NaN, 2),
            WQmLibrary.newSphere(0), WQmLibrary.newSphere(Float.POSITIVE_INFINITY),
            WQmLibrary.newRhombus(0, 0, 1), WQmLibrary.newRhombus(1, 1, -1),
            WQmLibrary.newCylinder(-1, 3), WQmLibrary.newCylinder(1, Float.NaN),
        };
        Scene scene = new Scene();
        for (long shape : shapes) {
            assertNotEquals(0L, shape);
            assertEquals(0L, WQmLibrary.newTool(shape, 0.1f));
            assertEquals(0L, WQmLibrary.WorkSpace_createTool(scene.workSpace, "bad", shape));
            assertEquals(0L, WQmLibrary.newPiece(shape, 0.5f));
            WQmLibrary.disposeParametric(shape);
        }
        // The workspace still cuts with a sound tool.
        long tool = scene.tool(0);
        scene.moveTo(tool, tilted(0, 0, 8));
        assertTrue(scene.memory() > STOCK_MEMORY);
        scene.dispose();
    }
}
