package com.korvalent.pqm;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.function.Predicate;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/**
 * The three split functions as the application calls them.
 *
 * <p>The stock is a box of half sizes 10 (x and y from -10 to 10, z from 0 to 20) with requested
 * spacing 1, held by a workspace; a box tool 4 wide, 30 long and 30 high cuts a slot through it
 * along y, x from -2 to 2, leaving two blocks: x from -10 to -2 and from 2 to 10.
 */
class SplitTest {
    private SlottedStock stock;
    private long workSpace;
    private long piece;

    /** (Re)builds the two blocks. */
    @BeforeEach
    void twoBlocks() {
        dispose();
        stock = new SlottedStock(15, -5);
        workSpace = stock.workSpace;
        piece = stock.piece;
    }

    @AfterEach
    void dispose() {
        if (stock != null) stock.close();
        stock = null;
    }

    /** A split kind: calls one split function on the piece with the given array. */
    private interface Split {
        boolean apply(long piece, long[] result);
    }

    private static Split plane(boolean cut, double a, double b, double c, double d) {
        return (p, r) -> WQmLibrary.Piece_splitPlane(p, cut, a, b, c, d, r);
    }

    private static Split profile(int family, float x, float y, float z) {
        return (p, r) -> WQmLibrary.Piece_splitProfile(p, family, x, y, z, false, r);
    }

    private static Split connected(float x, float y, float z) {
        return (p, r) -> WQmLibrary.Piece_splitPiece(p, x, y, z, true, r);
    }

    /** The new piece of a split that wrote {@code result}: the handle that is not the piece. */
    private long madeBy(long[] result) {
        assertTrue(result[0] == piece || result[1] == piece);
        long made = result[0] == piece ? result[1] : result[0];
        assertNotEquals(0, made);
        assertNotEquals(piece, made);
        return made;
    }

    /** Element order of the result array for each split kind. */
    @Test
    void resultArraysHoldThePiecesInTheirOrder() {
        record Case(String name, Split split, boolean newPieceFirst) {}
        Case[] cases = {
            // x = 0: the grid origin (x = -10.86) is where x < 0, so the piece is the negative part.
            new Case("plane, origin negative", plane(false, 1, 0, 0, 0), false),
            // -x = 0: the grid origin is on the positive side: the new piece is the negative part.
            new Case("plane, origin positive", plane(false, -1, 0, 0, 0), true),
            new Case("plane with cut", plane(true, 1, 0, 0, -5), false),
            new Case("profile along z", profile(2, 6, 0, 10), false),
            new Case("profile along y", profile(1, -6, 3, 10), false),
            new Case("profile, negative family: along z", profile(-1, 6, 0, 10), false),
            new Case("connected part", connected(6, 0, 10), false),
        };
        for (Case c : cases) {
            twoBlocks();
            long[] result = {-1, -1};
            assertTrue(c.split.apply(piece, result), c.name);
            long made = madeBy(result);
            assertEquals(c.newPieceFirst ? made : piece, result[0], c.name);
            assertEquals(c.newPieceFirst ? piece : made, result[1], c.name);
            WQmLibrary.disposePiece(made);
        }
    }

    /**
     * Calls that cannot hand both pieces back, or whose plane or point is not finite, return false
     * and leave the piece as it was (its memory estimate counts every segment) and the array as it was.
     */
    @Test
    void refusedCallsLeaveThePieceAsItWas() {
        long memory = WQmLibrary.Piece_getMemoryUsage(piece);
        Split[] valid = {plane(false, 1, 0, 0, 0), plane(true, 1, 0, 0, -5), profile(2, 6, 0, 10), connected(6, 0, 10)};
        for (Split split : valid) {
            assertFalse(split.apply(piece, null));
            for (int length : new int[] {0, 1, 3}) {
                long[] result = new long[length];
                java.util.Arrays.fill(result, 7);
                assertFalse(split.apply(piece, result), "length " + length);
                for (long v : result) assertEquals(7, v);
            }
            assertEquals(memory, WQmLibrary.Piece_getMemoryUsage(piece));
        }
        double nan = Double.NaN;
        double inf = Double.POSITIVE_INFINITY;
        Split[] notFinite = {
            plane(false, nan, 0, 0, 0), plane(true, 1, inf, 0, 0), plane(true, 1, 0, 0, -inf), plane(true, 1e39, 0, 0, 0),
            profile(2, Float.NaN, 0, 10), profile(0, 6, Float.POSITIVE_INFINITY, 10),
            connected(6, 0, Float.NaN), connected(Float.NEGATIVE_INFINITY, 0, 10),
        };
        for (Split split : notFinite) {
            long[] result = {7, 7};
            assertFalse(split.apply(piece, result));
            assertArrayEquals(new long[] {7, 7}, result);
            assertEquals(memory, WQmLibrary.Piece_getMemoryUsage(piece));
        }
        // A 0 handle does nothing.
        long[] result = {7, 7};
        assertFalse(plane(false, 1, 0, 0, 0).apply(0, result));
        assertFalse(profile(2, 6, 0, 10).apply(0, result));
        assertFalse(connected(6, 0, 10).apply(0, result));
        assertArrayEquals(new long[] {7, 7}, result);
    }

    /** Splits that find nothing to split return true with 0 for the new piece and change nothing. */
    @Test
    void nothingToSplitLeavesThePieceAndWritesZero() {
        long memory = WQmLibrary.Piece_getMemoryUsage(piece);
        record Case(String name, Split split, long[] expected) {}
        Case[] cases = {
            new Case("plane above the piece", plane(true, 0, 0, 1, -30), new long[] {piece, 0}),
            new Case("plane through material", plane(false, 0, 1, 0, 0.3), new long[] {piece, 0}),
            new Case("plane above, origin positive", plane(true, 0, 0, -1, 30), new long[] {0, piece}),
            new Case("profile in the slot", profile(2, 0, 0, 10), new long[] {piece, 0}),
            new Case("profile along x: one part", profile(0, 6, 0, 10), new long[] {piece, 0}),
            new Case("connected part outside", connected(0, 0, 30), new long[] {piece, 0}),
        };
        for (Case c : cases) {
            long[] result = {7, 7};
            assertTrue(c.split.apply(piece, result), c.name);
            assertArrayEquals(c.expected, result, c.name);
            assertEquals(memory, WQmLibrary.Piece_getMemoryUsage(piece), c.name);
        }
    }

    /**
     * The new piece belongs to the caller: it has the default state (identity pose, active, every
     * cell dirty), splits and machines on its own, and goes into a workspace like any other piece.
     */
    @Test
    void theNewPieceIsTheCallersWithTheDefaultState() {
        for (Split split : new Split[] {plane(false, 1, 0, 0, 0), profile(2, 6, 0, 10), connected(6, 0, 10)}) {
            twoBlocks();
            long[] result = new long[2];
            assertTrue(split.apply(piece, result));
            long made = madeBy(result);
            assertArrayEquals(Poses.identity(), Poses.poseOf(made));
            assertTrue(WQmLibrary.Piece_isActive(made));
            assertTrue(WQmLibrary.Piece_isToolColorsEnabled(made));
            // Every cell is rebuilt by the first update: rebuilding every cell again gives as many triangles.
            assertEquals(0, WQmLibrary.Piece_getTriangleCount(made));
            WQmLibrary.Piece_updateFaces(made, false);
            long triangles = WQmLibrary.Piece_getTriangleCount(made);
            assertTrue(triangles > 0);
            WQmLibrary.Piece_setSkip(made, 2);
            WQmLibrary.Piece_setSkip(made, 1);
            WQmLibrary.Piece_updateFaces(made, false);
            assertEquals(triangles, WQmLibrary.Piece_getTriangleCount(made));

            // The split piece kept the other block and is still in the workspace.
            assertTrue(WQmLibrary.Piece_getMemoryUsage(piece) > 0);
            // The new piece goes into the workspace, which then owns and frees it, and a tool
            // over it (it holds the block at x from 2 to 10) cuts it there.
            WQmLibrary.WorkSpace_addPiece(workSpace, "half", made);
            long toolShape = WQmLibrary.newBox(1, 1, 1);
            long tool = WQmLibrary.WorkSpace_createTool(workSpace, "pocket", toolShape);
            WQmLibrary.disposeParametric(toolShape);
            long before = WQmLibrary.Piece_getMemoryUsage(made);
            WQmLibrary.RS_setTransform(tool, Poses.translation(6, 0, 10));
            assertTrue(WQmLibrary.WorkSpace_performWork(workSpace));
            assertNotEquals(before, WQmLibrary.Piece_getMemoryUsage(made));
        }
    }

    /** A new piece may be split again, and disposed by its owner. */
    @Test
    void aNewPieceSplitsAgainAndIsDisposedByItsOwner() {
        long[] result = new long[2];
        assertTrue(WQmLibrary.Piece_splitPlane(piece, false, -1, 0, 0, 0, result));
        long made = madeBy(result);
        // The new piece holds the block at x > 2: a plane at x = 6 with cut divides it again.
        long[] again = new long[2];
        assertTrue(WQmLibrary.Piece_splitPlane(made, true, 1, 0, 0, -6, again));
        assertEquals(made, again[0]);
        Predicate<Long> fresh = h -> h != 0 && h != made && h != piece;
        assertTrue(fresh.test(again[1]));
        WQmLibrary.disposePiece(again[1]);
        WQmLibrary.disposePiece(made);
    }
}
