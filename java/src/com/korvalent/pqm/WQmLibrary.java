package com.korvalent.pqm;

/**
 * The native machining-simulation library.
 *
 * <p>Every native object is a {@code long} handle holding its address; 0 stands for no object, and a
 * call with a 0 handle does nothing and returns 0, false or null. Objects made by a {@code new...}
 * method belong to the caller until disposed with the matching {@code dispose...} method, except
 * that a workspace owns the tools it creates and the pieces added to it. A failure inside the library
 * returns 0, false or null and writes a line to its log (standard output, or "log.txt" after
 * {@code init(true)}).
 *
 * <p>Calls on the same objects must not overlap.
 */
public final class WQmLibrary {
    static {
        System.loadLibrary("solvanto");
    }

    private WQmLibrary() {}

    // Set-up and log

    /** Writes the log banner; with {@code toFile} the log goes to "log.txt" in the working directory. */
    public static native void init(boolean toFile);

    // Workspaces

    /** Not provided by the library: does nothing. */
    public static native void WorkSpace_splitPiece(long workSpace, long piece);

    // Triangle shaper: not provided by the library; these do nothing.

    public static native long newPieceTriShaper(long shape, float precision);

    public static native long newTriangleShaper();

    public static native void TriangleShaper_setBounds(
            long shaper, float x0, float y0, float z0, float x1, float y1, float z1);

    public static native void TriangleShaper_addFace(
            long shaper,
            float ax, float ay, float az,
            float bx, float by, float bz,
            float cx, float cy, float cz);

    public static native void disposeTriangleShaper(long shaper);
}
