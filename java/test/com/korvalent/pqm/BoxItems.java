package com.korvalent.pqm;

/** Box-shaped stocks and tools made in a workspace, their shapes disposed once used. */
final class BoxItems {
    private BoxItems() {}

    /** A stock piece of a box of the given half sizes (standing on z = 0), added to the workspace. */
    static long stock(long workSpace, float hx, float hy, float hz, float spacing) {
        long shape = WQmLibrary.newBox(hx, hy, hz);
        long piece = WQmLibrary.newPiece(shape, spacing);
        WQmLibrary.disposeParametric(shape);
        WQmLibrary.WorkSpace_addPiece(workSpace, "stock", piece);
        return piece;
    }

    /** A box tool of the given half sizes, made in the workspace. */
    static long tool(long workSpace, String name, float hx, float hy, float hz) {
        long shape = WQmLibrary.newBox(hx, hy, hz);
        long tool = WQmLibrary.WorkSpace_createTool(workSpace, name, shape);
        WQmLibrary.disposeParametric(shape);
        return tool;
    }
}
