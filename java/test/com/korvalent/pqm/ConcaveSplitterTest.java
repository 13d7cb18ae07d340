package com.korvalent.pqm;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;

import com.korvalent.geometry.parametric.utils.W2DPoint;
import org.junit.jupiter.api.Test;

/** Convex decomposition driven from Java: the parts come back as new point lists. */
class ConcaveSplitterTest {
    private static long pointList(float... xy) {
        long list = WQmLibrary.newPointList();
        for (int i = 0; i < xy.length; i += 2) {
            WQmLibrary.PointList_add(list, xy[i], xy[i + 1]);
        }
        return list;
    }

    /** The list's coordinates as x0, y0, x1, y1, ... */
    private static double[] coordinates(long list) {
        int n = WQmLibrary.PointList_getPointCount(list);
        double[] xy = new double[2 * n];
        for (int i = 0; i < n; ++i) {
            W2DPoint p = (W2DPoint) WQmLibrary.PointList_getPoint(list, i);
            xy[2 * i] = p.x;
            xy[2 * i + 1] = p.y;
        }
        return xy;
    }

    /** Part {@code index} of the splitter, read and disposed. */
    private static double[] part(long splitter, int index) {
        long list = WQmLibrary.ConcaveSplitter_getPointList(splitter, index);
        assertNotEquals(0L, list);
        double[] xy = coordinates(list);
        WQmLibrary.disposePointList(list);
        return xy;
    }

    // An L, counterclockwise, with its one reflex corner at (1, 1).
    private static final float[] L = {0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2};

    @Test
    void anLSplitsAtItsReflexCorner() {
        long polygon = pointList(L);
        long splitter = WQmLibrary.newConcaveSplitter(polygon);
        assertNotEquals(0L, splitter);
        // Before any decomposition the polygon is its one part.
        assertEquals(1, WQmLibrary.ConcaveSplitter_size(splitter));
        assertArrayEquals(new double[] {0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2}, part(splitter, 0));

        WQmLibrary.ConcaveSplitter_deconcavize(splitter, false);
        assertEquals(2, WQmLibrary.ConcaveSplitter_size(splitter));
        // The diagonal from (1, 1) to (0, 0) bounds both parts.
        assertArrayEquals(new double[] {1, 1, 1, 2, 0, 2, 0, 0}, part(splitter, 0));
        assertArrayEquals(new double[] {0, 0, 2, 0, 2, 1, 1, 1}, part(splitter, 1));
        assertEquals(0L, WQmLibrary.ConcaveSplitter_getPointList(splitter, 2));
        assertEquals(0L, WQmLibrary.ConcaveSplitter_getPointList(splitter, -1));

        // The splitter never owned the polygon.
        WQmLibrary.disposeConcaveSplitter(splitter);
        assertEquals(6, WQmLibrary.PointList_getPointCount(polygon));
        WQmLibrary.disposePointList(polygon);
    }

    @Test
    void symmetricDecompositionJoinsMirrorCorners() {
        // A T, symmetric about x = 0: the reflex corners (1, 2) and (-1, 2) are joined.
        long polygon = pointList(1, 0, 1, 2, 3, 2, 3, 3, -3, 3, -3, 2, -1, 2, -1, 0);
        long splitter = WQmLibrary.newConcaveSplitter(polygon);
        WQmLibrary.ConcaveSplitter_deconcavize(splitter, true);
        assertEquals(2, WQmLibrary.ConcaveSplitter_size(splitter));
        assertArrayEquals(new double[] {1, 2, 3, 2, 3, 3, -3, 3, -3, 2, -1, 2}, part(splitter, 0));
        assertArrayEquals(new double[] {-1, 2, -1, 0, 1, 0, 1, 2}, part(splitter, 1));
        WQmLibrary.disposeConcaveSplitter(splitter);
        WQmLibrary.disposePointList(polygon);

        // The L has no mirror image: the symmetric mode fails on it.
        long l = pointList(L);
        splitter = WQmLibrary.newConcaveSplitter(l);
        WQmLibrary.ConcaveSplitter_deconcavize(splitter, true);
        assertEquals(0, WQmLibrary.ConcaveSplitter_size(splitter));
        WQmLibrary.disposeConcaveSplitter(splitter);
        WQmLibrary.disposePointList(l);
    }

    @Test
    void refusedPolygonsHaveNoParts() {
        long clockwise = pointList(0, 0, 0, 1, 1, 1, 1, 0);
        // One point more than the decomposition can number.
        long tooLarge = WQmLibrary.newPointList();
        for (int i = 0; i < 65536; ++i) {
            WQmLibrary.PointList_add(tooLarge, i % 256, i / 256);
        }
        for (long polygon : new long[] {clockwise, tooLarge}) {
            long splitter = WQmLibrary.newConcaveSplitter(polygon);
            WQmLibrary.ConcaveSplitter_deconcavize(splitter, false);
            assertEquals(0, WQmLibrary.ConcaveSplitter_size(splitter));
            assertEquals(0L, WQmLibrary.ConcaveSplitter_getPointList(splitter, 0));
            WQmLibrary.disposeConcaveSplitter(splitter);
            WQmLibrary.disposePointList(polygon);
        }
    }

    @Test
    void zeroHandlesDoNothing() {
        assertEquals(0L, WQmLibrary.newConcaveSplitter(0));
        WQmLibrary.ConcaveSplitter_deconcavize(0, true);
        assertEquals(0, WQmLibrary.ConcaveSplitter_size(0));
        assertEquals(0L, WQmLibrary.ConcaveSplitter_getPointList(0, 0));
        WQmLibrary.disposeConcaveSplitter(0);
    }
}
