package com.korvalent.pqm;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.Test;

/**
 * Tools and stocks of revolution made from profiles built in Java.
 *
 * <p>The box stock has half sizes 10 and requested spacing 1 (see {@link SimulationTest}): 25
 * lattice points per axis, spacing 0.9049774, lattice point i of x or y at -10.859729 + i d.
 */
class RevolutionTest {
    private static final long STOCK_MEMORY = Memory.fullStock(25, 25, 25);
    private static final float D = 0.9049774f;
    private static final float ORIGIN = -10.859729f;

    /** The rectangle of a cylinder of radius r and height h, drawn bottom up. */
    private static long cylinderProfile(float r, float h) {
        long list = WQmLibrary.newProfileList();
        WQmLibrary.ProfileList_addLine(list, 0, 0, r, 0);
        WQmLibrary.ProfileList_addLine(list, r, 0, r, h);
        WQmLibrary.ProfileList_addLine(list, r, h, 0, h);
        return list;
    }

    private static long revolution(long list) {
        long shape = WQmLibrary.newRevolution(list);
        WQmLibrary.disposeProfileList(list);
        return shape;
    }

    @Test
    void newToolAcceptsABallNoseRevolution() {
        long list = WQmLibrary.newProfileList();
        WQmLibrary.ProfileList_addArc(list, 0, 0, 2, 2, 2, true);
        WQmLibrary.ProfileList_addLine(list, 2, 2, 2, 8);
        WQmLibrary.ProfileList_addLine(list, 2, 8, 0, 8);
        long shape = revolution(list);
        long tool = WQmLibrary.newTool(shape, 0.1f);
        WQmLibrary.disposeParametric(shape);
        assertNotEquals(0L, tool);
        WQmLibrary.disposeTool(tool);
    }

    /**
     * A revolved rectangle of radius 1 and height 2 at (0, 0, 19) spans z 19 to 21: the X and Y
     * rays at y or x = -0.905, 0, 0.905 and z = 19.05, 19.95 cross it and split in two (12 new
     * segments), as under a box tool of the same reach; the Z rays under it are only shortened.
     */
    @Test
    void workSpaceToolOfRevolutionCutsTheStock() {
        long workSpace = WQmLibrary.newWorkSpace(0.1f);
        long boxShape = WQmLibrary.newBox(10, 10, 10);
        long piece = WQmLibrary.newPiece(boxShape, 1);
        WQmLibrary.disposeParametric(boxShape);
        WQmLibrary.WorkSpace_addPiece(workSpace, "stock", piece);
        long shape = revolution(cylinderProfile(1, 2));
        long tool = WQmLibrary.WorkSpace_createTool(workSpace, "mill", shape);
        WQmLibrary.disposeParametric(shape);
        assertNotEquals(0L, tool);

        WQmLibrary.RS_setTransform(tool, Poses.translation(0, 0, 19));
        assertTrue(WQmLibrary.WorkSpace_performWork(workSpace));
        assertEquals(STOCK_MEMORY + 12 * Memory.PER_SEGMENT, WQmLibrary.Piece_getMemoryUsage(piece));
        WQmLibrary.disposeWorkSpace(workSpace);
    }

    /**
     * A revolved rectangle of radius 10 and height 20 has the box stock's lattice. Every inner X
     * and Y ray crosses the cylinder once; the inner Z rays that lie outside its disc are empty.
     */
    @Test
    void newPieceOfARevolutionHoldsTheCylinder() {
        long shape = revolution(cylinderProfile(10, 20));
        long piece = WQmLibrary.newPiece(shape, 1);
        WQmLibrary.disposeParametric(shape);
        assertNotEquals(0L, piece);
        long outside = 0;
        for (int i = 1; i < 24; ++i) {
            for (int j = 1; j < 24; ++j) {
                float x = ORIGIN + i * D;
                float y = ORIGIN + j * D;
                if (x * x + y * y >= 100) ++outside;
            }
        }
        assertEquals(STOCK_MEMORY - outside * Memory.PER_SEGMENT, WQmLibrary.Piece_getMemoryUsage(piece));
        WQmLibrary.disposePiece(piece);
    }
}
