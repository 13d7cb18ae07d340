package com.korvalent.pqm;

/** The library's memory estimate of a piece, from its lattice and its segment count. */
final class Memory {
    private Memory() {}

    static final long PIECE_OBJECT = 47472;
    static final long PER_RAY = 16;
    static final long PER_CELL = 88;
    static final long PER_SEGMENT = 88;

    /** A piece of nx x ny x nz lattice points (each 8 cells + 1), with no surface built. */
    static long of(long nx, long ny, long nz, long segments) {
        long rays = ny * (nx + nz) + nx * nz;
        long cells = ((nx - 1) / 8) * ((ny - 1) / 8) * ((nz - 1) / 8);
        return PER_RAY * rays + PER_CELL * cells + PIECE_OBJECT + PER_SEGMENT * segments;
    }

    /** A fresh stock whose every inner ray crosses the solid once, as for a box. */
    static long fullStock(long nx, long ny, long nz) {
        long innerRays = (ny - 2) * (nz - 2) + (nx - 2) * (nz - 2) + (nx - 2) * (ny - 2);
        return of(nx, ny, nz, innerRays);
    }
}
