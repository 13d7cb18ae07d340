package com.korvalent.pqm.demo;

import com.korvalent.pqm.WQmLibrary;

/**
 * Drives the library as the application does: a box stock, a cylinder end mill moving through it
 * step by step, and the piece's memory estimate after each step.
 */
public final class SolvantoDemo {
    private SolvantoDemo() {}

    private static float[] translation(float x, float y, float z) {
        return new float[] {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    }

    public static void main(String[] args) {
        WQmLibrary.init(false);

        long stockShape = WQmLibrary.newBox(10, 10, 10);
        long toolShape = WQmLibrary.newCylinder(1, 2);
        long workSpace = WQmLibrary.newWorkSpace(0.1f);
        long piece = WQmLibrary.newPiece(stockShape, 1);
        if (piece == 0) {
            System.err.println("java demo: the stock could not be built");
            System.exit(1);
        }
        WQmLibrary.WorkSpace_addPiece(workSpace, "stock", piece);
        long tool = WQmLibrary.WorkSpace_createTool(workSpace, "end mill", toolShape);
        WQmLibrary.disposeParametric(stockShape);
        WQmLibrary.disposeParametric(toolShape);

        System.out.println("java demo: stock 20 x 20 x 20, end mill 2 across, 2 long");
        System.out.println("java demo: memory before cutting " + WQmLibrary.Piece_getMemoryUsage(piece) + " bytes");
        // A slot along x across the top of the stock, 1 deep.
        float[] xs = {-12, -8, -4, 0, 4, 8, 12};
        for (int step = 0; step < xs.length; ++step) {
            WQmLibrary.RS_setTransform(tool, translation(xs[step], 0, 19));
            boolean cut = WQmLibrary.WorkSpace_performWork(workSpace);
            System.out.printf("java demo: step %d, tool at x=%.0f, cut=%b, memory %d bytes%n",
                    step + 1, xs[step], cut, WQmLibrary.Piece_getMemoryUsage(piece));
        }
        WQmLibrary.disposeWorkSpace(workSpace);
        System.out.println("java demo: done");
    }
}
