package com.korvalent.geometry.parametric.utils;

/** A point of the plane, as the native library hands points back. */
public final class W2DPoint {
    public final double x;
    public final double y;

    public W2DPoint(double x, double y) {
        this.x = x;
        this.y = y;
    }

    @Override
    public String toString() {
        return "(" + x + ", " + y + ")";
    }
}
