package com.korvalent.pqm;

import static org.junit.jupiter.api.Assertions.assertTrue;

/**
 * A box stock of half sizes 10 (x and y from -10 to 10, z from 0 to 20) with requested spacing 1,
 * held by its own workspace, with a slot cut along y by a box tool of half sizes (2, 15, h) standing
 * at the given height: x from -2 to 2, from that height up. The tool leaves the workspace after the
 * cut; closing disposes the workspace and everything it holds.
 */
final class SlottedStock implements AutoCloseable {
    final long workSpace = WQmLibrary.newWorkSpace(0.1f);
    final long piece;

    SlottedStock(float toolHalfHeight, float toolBottom) {
        long stockShape = WQmLibrary.newBox(10, 10, 10);
        piece = WQmLibrary.newPiece(stockShape, 1);
        WQmLibrary.disposeParametric(stockShape);
        WQmLibrary.WorkSpace_addPiece(workSpace, "stock", piece);
        long toolShape = WQmLibrary.newBox(2, 15, toolHalfHeight);
        long tool = WQmLibrary.WorkSpace_createTool(workSpace, "slot mill", toolShape);
        WQmLibrary.disposeParametric(toolShape);
        WQmLibrary.RS_setTransform(tool, Poses.translation(0, 0, toolBottom));
        assertTrue(WQmLibrary.WorkSpace_performWork(workSpace));
        WQmLibrary.WorkSpace_removeTool(workSpace, tool);
        WQmLibrary.disposeTool(tool);
    }

    @Override
    public void close() {
        WQmLibrary.disposeWorkSpace(workSpace);
    }
}
