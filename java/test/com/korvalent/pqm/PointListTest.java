package com.korvalent.pqm;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertInstanceOf;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;

import com.korvalent.geometry.parametric.utils.W2DPoint;
import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** Point lists built from Java and read back as Java points. */
class PointListTest {
    private static W2DPoint point(long list, int index) {
        return assertInstanceOf(W2DPoint.class, WQmLibrary.PointList_getPoint(list, index));
    }

    @Test
    void pointsComeBackAsDoublesOfTheStoredFloats() {
        long list = WQmLibrary.newPointList();
        assertNotEquals(0L, list);
        assertEquals(0, WQmLibrary.PointList_getPointCount(list));
        WQmLibrary.PointList_add(list, 1.5f, 2.5f);
        WQmLibrary.PointList_add(list, 0.1f, -1e-8f);
        assertEquals(2, WQmLibrary.PointList_getPointCount(list));
        assertEquals(1.5, point(list, 0).x);
        assertEquals(2.5, point(list, 0).y);
        // Stored in single precision and widened on the way back: not the double 0.1.
        assertEquals(0.10000000149011612, point(list, 1).x);
        assertEquals((double) -1e-8f, point(list, 1).y);
        WQmLibrary.disposePointList(list);
    }

    @Test
    void indicesOutsideTheListGiveNull() {
        long list = WQmLibrary.newPointList();
        assertNull(WQmLibrary.PointList_getPoint(list, 0));
        WQmLibrary.PointList_add(list, 1, 2);
        assertNull(WQmLibrary.PointList_getPoint(list, -1));
        assertNull(WQmLibrary.PointList_getPoint(list, 1));
        assertNull(WQmLibrary.PointList_getPoint(list, Integer.MIN_VALUE));
        assertEquals(1.0, point(list, 0).x);
        WQmLibrary.disposePointList(list);
    }

    @Test
    void zeroHandlesDoNothing() {
        WQmLibrary.PointList_add(0, 1, 2);
        assertEquals(0, WQmLibrary.PointList_getPointCount(0));
        assertNull(WQmLibrary.PointList_getPoint(0, 0));
        WQmLibrary.disposePointList(0);
    }

    /** Without the point class the library says so and gives null; the lookup's error stays raised. */
    @Test
    void missingPointClassGivesNull(@TempDir Path temp) throws Exception {
        Path classes = temp.resolve("classes");
        Path classFile = classes.resolve("com/korvalent/pqm/WQmLibrary.class");
        Files.createDirectories(classFile.getParent());
        try (InputStream in = WQmLibrary.class.getResourceAsStream("WQmLibrary.class")) {
            Files.copy(in, classFile);
        }
        Path work = Files.createDirectory(temp.resolve("work"));
        ChildJvm run = ChildJvm.run(work, IsolatedLibraryProbe.class, classes.toString());
        assertEquals(0, run.exitCode, run.stderr);
        assertEquals("Unable to find class\npoint=null thrown=java.lang.NoClassDefFoundError\n", run.stdout);
    }
}
