package com.korvalent.pqm;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.Test;

/**
 * Workspaces, tools, pieces and poses driven as the application drives them.
 *
 * <p>The stock is a box of half sizes 10 (x and y from -10 to 10, z from 0 to 20) with requested
 * spacing 1: each axis gets 3 cells, 25 lattice points and the spacing d = 20/22.1 = 0.9049774, with
 * the grid origin 0.95 d below the box. Lattice point i of x or y lies at -10.859729 + i d, so
 * i = 11, 12, 13 lie at -0.905, 0, 0.905 and i = 14, 15, 16 at 1.810, 2.715, 3.620; lattice point
 * k of z lies at -0.8597285 + k d, so k = 22, 23 lie at 19.05 and 19.95, the only inner heights
 * above 19.
 */
class SimulationTest {
    private static final long STOCK_MEMORY = Memory.fullStock(25, 25, 25);

    /** The stock, on its own. */
    private static long boxStock() {
        long shape = WQmLibrary.newBox(10, 10, 10);
        long piece = WQmLibrary.newPiece(shape, 1);
        WQmLibrary.disposeParametric(shape);
        return piece;
    }

    /**
     * A workspace holding the stock and a box tool of half sizes 1 (x, y from -1 to 1, z from 0 to
     * 2 in its frame); the shapes are disposed.
     */
    private static final class Milling {
        final long workSpace = WQmLibrary.newWorkSpace(0.1f);
        final long piece;
        final long tool;

        Milling() {
            piece = boxStock();
            WQmLibrary.WorkSpace_addPiece(workSpace, "stock", piece);
            long toolShape = WQmLibrary.newBox(1, 1, 1);
            tool = WQmLibrary.WorkSpace_createTool(workSpace, "mill", toolShape);
            WQmLibrary.disposeParametric(toolShape);
        }
    }

    @Test
    void boxStockMemoryFollowsItsLattice() {
        long piece = boxStock();
        assertNotEquals(0L, piece);
        assertEquals(219504L, STOCK_MEMORY);
        assertEquals(STOCK_MEMORY, WQmLibrary.Piece_getMemoryUsage(piece));
        WQmLibrary.disposePiece(piece);
    }

    /** The tool pockets the top of the stock, step by step; each segment a ray gains adds 88 bytes. */
    @Test
    void stepsCutTheStock() {
        Milling m = new Milling();
        long workSpace = m.workSpace;
        long piece = m.piece;
        long tool = m.tool;
        assertNotEquals(0L, tool);
        assertTrue(WQmLibrary.Tool_isActive(tool));
        assertTrue(WQmLibrary.Piece_isActive(piece));
        assertTrue(WQmLibrary.Piece_isToolColorsEnabled(piece));
        assertArrayEquals(Poses.identity(), Poses.poseOf(tool));

        // At (0, 0, 19) the tool spans z 19 to 21: the X and Y rays at i or j = 11..13 and k = 22, 23
        // are split in two (6 + 6 new segments); the Z rays under it are only shortened.
        WQmLibrary.RS_setTransform(tool, Poses.translation(0, 0, 19));
        assertTrue(WQmLibrary.WorkSpace_performWork(workSpace));
        long memory = STOCK_MEMORY + 12 * Memory.PER_SEGMENT;
        assertEquals(memory, WQmLibrary.Piece_getMemoryUsage(piece));

        // Nothing moved: the tool cuts again where it is, and removes nothing more.
        assertTrue(WQmLibrary.WorkSpace_performWork(workSpace));
        assertEquals(memory, WQmLibrary.Piece_getMemoryUsage(piece));

        // A move of 2.5 along x sweeps the slab 0.9 <= x <= 3.5: the Y rays at i = 14, 15 split.
        WQmLibrary.RS_setTransform(tool, Poses.translation(2.5f, 0, 19));
        assertTrue(WQmLibrary.WorkSpace_performWork(workSpace));
        memory += 4 * Memory.PER_SEGMENT;
        assertEquals(memory, WQmLibrary.Piece_getMemoryUsage(piece));

        // An inactive tool cuts nothing, wherever it goes.
        WQmLibrary.Tool_setActive(tool, false);
        assertFalse(WQmLibrary.Tool_isActive(tool));
        WQmLibrary.RS_setTransform(tool, Poses.translation(0, 5, 19));
        assertFalse(WQmLibrary.WorkSpace_performWork(workSpace));
        assertEquals(memory, WQmLibrary.Piece_getMemoryUsage(piece));

        // Active again, it cuts at (0, 5, 19): X rays at j = 17, 18 split (4), and the Y rays at
        // i = 11..13 get a second gap at y 4 to 6 (6).
        WQmLibrary.Tool_setActive(tool, true);
        assertTrue(WQmLibrary.WorkSpace_performWork(workSpace));
        memory += 10 * Memory.PER_SEGMENT;
        assertEquals(memory, WQmLibrary.Piece_getMemoryUsage(piece));

        // An inactive piece is not cut either.
        WQmLibrary.Piece_setActive(piece, false);
        assertFalse(WQmLibrary.Piece_isActive(piece));
        assertFalse(WQmLibrary.WorkSpace_performWork(workSpace));

        WQmLibrary.disposeWorkSpace(workSpace);
    }

    @Test
    void removedItemsGoBackToTheCaller() {
        Milling m = new Milling();
        long workSpace = m.workSpace;
        long piece = m.piece;
        long tool = m.tool;
        // At (0, 0, -0.5) the tool spans z -0.5 to 1.5: the X and Y rays at i or j = 11..13 and
        // k = 1, 2 (z 0.045, 0.950) split in two.
        WQmLibrary.RS_setTransform(tool, Poses.translation(0, 0, -0.5f));
        assertTrue(WQmLibrary.WorkSpace_performWork(workSpace));
        long memory = STOCK_MEMORY + 12 * Memory.PER_SEGMENT;
        assertEquals(memory, WQmLibrary.Piece_getMemoryUsage(piece));

        WQmLibrary.WorkSpace_removeTool(workSpace, tool);
        assertFalse(WQmLibrary.WorkSpace_performWork(workSpace), "no pair is left");
        WQmLibrary.WorkSpace_removeTool(workSpace, tool); // not held any more: nothing happens
        WQmLibrary.RS_setTransform(tool, Poses.translation(1, 2, 3));
        assertArrayEquals(Poses.translation(1, 2, 3), Poses.poseOf(tool));
        WQmLibrary.disposeTool(tool);

        WQmLibrary.WorkSpace_removePiece(workSpace, piece);
        WQmLibrary.disposeWorkSpace(workSpace);
        assertEquals(memory, WQmLibrary.Piece_getMemoryUsage(piece), "the removed piece outlives the workspace");
        WQmLibrary.disposePiece(piece);
    }

    /**
     * A piece or tool that a workspace holds is neither disposed nor added to a second workspace: the
     * workspace keeps using it and alone frees it. Removing it gives it back.
     */
    @Test
    void ownedItemsAreNeitherDisposedNorAddedTwice() {
        Milling m = new Milling();
        WQmLibrary.disposePiece(m.piece);
        WQmLibrary.disposeTool(m.tool);
        long other = WQmLibrary.newWorkSpace(0.1f);
        long otherShape = WQmLibrary.newBox(1, 1, 1);
        long otherTool = WQmLibrary.WorkSpace_createTool(other, "drill", otherShape);
        WQmLibrary.disposeParametric(otherShape);
        WQmLibrary.WorkSpace_addPiece(other, "stock", m.piece);
        assertFalse(WQmLibrary.WorkSpace_performWork(other), "the piece stayed out of the second workspace");

        WQmLibrary.RS_setTransform(m.tool, Poses.translation(0, 0, -0.5f));
        assertTrue(WQmLibrary.WorkSpace_performWork(m.workSpace));
        long memory = STOCK_MEMORY + 12 * Memory.PER_SEGMENT;
        assertEquals(memory, WQmLibrary.Piece_getMemoryUsage(m.piece), "the piece is alive and cut");

        WQmLibrary.WorkSpace_removePiece(m.workSpace, m.piece);
        WQmLibrary.WorkSpace_addPiece(other, "stock", m.piece);
        assertTrue(WQmLibrary.WorkSpace_performWork(other), "once removed, the piece can go elsewhere");
        WQmLibrary.disposeWorkSpace(m.workSpace);
        WQmLibrary.disposeWorkSpace(other);
        assertTrue(otherTool != 0);
    }

    @Test
    void toolsOutsideAWorkspace() {
        long shape = WQmLibrary.newBox(2, 2, 5);
        long tool = WQmLibrary.newTool(shape, 0.1f);
        WQmLibrary.disposeParametric(shape);
        assertNotEquals(0L, tool);
        assertTrue(WQmLibrary.Tool_isActive(tool));
        WQmLibrary.Tool_setColor(tool, 1, 1, 1);
        WQmLibrary.Tool_setSweptGap(tool, 0.01f);
        assertArrayEquals(Poses.identity(), Poses.poseOf(tool));
        WQmLibrary.disposeTool(tool);
    }

    @Test
    void posesRoundTripExactly() {
        long shape = WQmLibrary.newBox(1, 2, 3);
        long tool = WQmLibrary.newTool(shape, 0.1f);
        long piece = WQmLibrary.newPiece(shape, 0.5f);
        WQmLibrary.disposeParametric(shape);
        float[] pose = Poses.quarterTurnZ(1.25f, -2.5f, 1e-7f);
        for (long item : new long[] {tool, piece}) {
            WQmLibrary.RS_setTransform(item, pose);
            assertArrayEquals(pose, Poses.poseOf(item));
            // Arrays that are not 16 floats long are left alone either way.
            WQmLibrary.RS_setTransform(item, new float[15]);
            WQmLibrary.RS_setTransform(item, new float[17]);
            WQmLibrary.RS_setTransform(item, null);
            assertArrayEquals(pose, Poses.poseOf(item));
            float[] tooShort = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
            WQmLibrary.RS_getTransform(item, tooShort);
            assertArrayEquals(new float[] {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, tooShort);
            WQmLibrary.RS_getTransform(item, null);
        }
        WQmLibrary.disposeTool(tool);
        WQmLibrary.disposePiece(piece);
    }

    @Test
    void flagsAndColours() {
        long piece = boxStock();
        assertTrue(WQmLibrary.Piece_isToolColorsEnabled(piece));
        WQmLibrary.Piece_setToolColorsEnabled(piece, false);
        assertFalse(WQmLibrary.Piece_isToolColorsEnabled(piece));
        WQmLibrary.Piece_setColor(piece, 0.5f, 0.25f, 1);
        WQmLibrary.Piece_setActive(piece, false);
        assertFalse(WQmLibrary.Piece_isActive(piece));
        WQmLibrary.Piece_setActive(piece, true);
        assertTrue(WQmLibrary.Piece_isActive(piece));
        // Entering a workspace turns the tool colours back on.
        long workSpace = WQmLibrary.newWorkSpace(0.1f);
        WQmLibrary.WorkSpace_addPiece(workSpace, "stock", piece);
        assertTrue(WQmLibrary.Piece_isToolColorsEnabled(piece));
        WQmLibrary.disposeWorkSpace(workSpace);
    }

    @Test
    void unreadableNamesLeaveAToolUnnamedAndAPieceOutside() {
        long shape = WQmLibrary.newBox(10, 10, 10);
        long workSpace = WQmLibrary.newWorkSpace(0.1f);
        long piece = WQmLibrary.newPiece(shape, 1);
        long tool = WQmLibrary.WorkSpace_createTool(workSpace, null, shape);
        WQmLibrary.disposeParametric(shape);
        assertNotEquals(0L, tool);
        WQmLibrary.WorkSpace_addPiece(workSpace, null, piece);
        assertFalse(WQmLibrary.WorkSpace_performWork(workSpace), "the piece was not added");
        WQmLibrary.disposeWorkSpace(workSpace);
        WQmLibrary.disposePiece(piece);
    }

    @Test
    void zeroHandlesDoNothing() {
        long shape = WQmLibrary.newBox(1, 1, 1);
        long workSpace = WQmLibrary.newWorkSpace(0.1f);
        assertEquals(0L, WQmLibrary.WorkSpace_createTool(0, "t", shape));
        assertEquals(0L, WQmLibrary.WorkSpace_createTool(workSpace, "t", 0));
        assertEquals(0L, WQmLibrary.newPiece(0, 1));
        assertEquals(0L, WQmLibrary.newTool(0, 0.1f));
        WQmLibrary.WorkSpace_addPiece(0, "p", 0);
        WQmLibrary.WorkSpace_addPiece(workSpace, "p", 0);
        WQmLibrary.WorkSpace_removeTool(0, 0);
        WQmLibrary.WorkSpace_removeTool(workSpace, 0);
        WQmLibrary.WorkSpace_removePiece(0, 0);
        WQmLibrary.WorkSpace_removePiece(workSpace, 0);
        assertFalse(WQmLibrary.WorkSpace_performWork(0));
        assertFalse(WQmLibrary.WorkSpace_performWork(workSpace));
        WQmLibrary.disposeWorkSpace(0);
        WQmLibrary.disposePiece(0);
        WQmLibrary.Piece_setActive(0, true);
        assertFalse(WQmLibrary.Piece_isActive(0));
        WQmLibrary.Piece_setColor(0, 1, 1, 1);
        WQmLibrary.Piece_setToolColorsEnabled(0, true);
        assertFalse(WQmLibrary.Piece_isToolColorsEnabled(0));
        assertEquals(0L, WQmLibrary.Piece_getMemoryUsage(0));
        WQmLibrary.disposeTool(0);
        WQmLibrary.Tool_setActive(0, true);
        assertFalse(WQmLibrary.Tool_isActive(0));
        WQmLibrary.Tool_setColor(0, 1, 1, 1);
        WQmLibrary.Tool_setSweptGap(0, 1);
        WQmLibrary.RS_setTransform(0, Poses.identity());
        float[] untouched = Poses.translation(4, 5, 6);
        WQmLibrary.RS_getTransform(0, untouched);
        assertArrayEquals(Poses.translation(4, 5, 6), untouched);
        WQmLibrary.disposeWorkSpace(workSpace);
        WQmLibrary.disposeParametric(shape);
    }

    /** Sizes a piece cannot be built from give no piece, and the library carries on. */
    @Test
    void unbuildablePiecesGiveZero() {
        long shape = WQmLibrary.newBox(10, 10, 10);
        for (float spacing : new float[] {0, -1, Float.NaN, Float.POSITIVE_INFINITY}) {
            assertEquals(0L, WQmLibrary.newPiece(shape, spacing), "spacing " + spacing);
        }
        // More rays than can be counted, and a lattice that fits no address space.
        long huge = WQmLibrary.newBox(1e6f, 1e6f, 1e6f);
        assertEquals(0L, WQmLibrary.newPiece(huge, 1e-3f));
        WQmLibrary.disposeParametric(huge);
        long rod = WQmLibrary.newBox(1e9f, 0.5f, 0.5f);
        assertEquals(0L, WQmLibrary.newPiece(rod, 0.01f));
        WQmLibrary.disposeParametric(rod);
        // Nothing was left broken.
        long piece = WQmLibrary.newPiece(shape, 1);
        assertEquals(STOCK_MEMORY, WQmLibrary.Piece_getMemoryUsage(piece));
        WQmLibrary.disposePiece(piece);
        WQmLibrary.disposeParametric(shape);
    }
}
