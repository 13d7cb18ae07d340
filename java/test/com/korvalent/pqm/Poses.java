package com.korvalent.pqm;

/** Column-major 4x4 pose matrices as the library takes them. */
final class Poses {
    private Poses() {}

    static float[] identity() {
        return translation(0, 0, 0);
    }

    static float[] translation(float x, float y, float z) {
        return new float[] {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    }

    /** A quarter turn about z, then a translation. */
    static float[] quarterTurnZ(float x, float y, float z) {
        return new float[] {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    }

    static float[] poseOf(long item) {
        float[] m = new float[16];
        java.util.Arrays.fill(m, Float.NaN);
        WQmLibrary.RS_getTransform(item, m);
        return m;
    }
}
