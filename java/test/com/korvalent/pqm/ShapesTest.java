package com.korvalent.pqm;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;

import org.junit.jupiter.api.Test;

/** Shapes and profile lists. */
class ShapesTest {
    /** The rectangle (0, 0) to (4, 2) as a closed chain of four lines. */
    static long rectangleProfile() {
        long list = WQmLibrary.newProfileList();
        WQmLibrary.ProfileList_addLine(list, 0, 0, 4, 0);
        WQmLibrary.ProfileList_addLine(list, 4, 0, 4, 2);
        WQmLibrary.ProfileList_addLine(list, 4, 2, 0, 2);
        WQmLibrary.ProfileList_addLine(list, 0, 2, 0, 0);
        return list;
    }

    /** A half-section of radius 3 and height 8 with a rounded top edge, bottom to top. */
    static long roundedProfile() {
        long list = WQmLibrary.newProfileList();
        WQmLibrary.ProfileList_addLine(list, 0, 0, 3, 0);
        WQmLibrary.ProfileList_addLine(list, 3, 0, 3, 7);
        WQmLibrary.ProfileList_addArc(list, 3, 7, 2, 8, 1, true);
        WQmLibrary.ProfileList_addLine(list, 2, 8, 0, 8);
        return list;
    }

    /** One shape of every kind; the profile lists are disposed, the shapes hold copies. */
    static long[] oneOfEachKind() {
        long rectangle = rectangleProfile();
        long rounded = roundedProfile();
        long[] shapes = {
            WQmLibrary.newBox(1, 2, 3),
            WQmLibrary.newSphere(2),
            WQmLibrary.newCylinder(2, 5),
            WQmLibrary.newCone(2, 5),
            WQmLibrary.newRhombus(2, 1, 1),
            WQmLibrary.newExtrusion(rectangle, 5),
            WQmLibrary.newRevolution(rounded),
        };
        WQmLibrary.disposeProfileList(rectangle);
        WQmLibrary.disposeProfileList(rounded);
        return shapes;
    }

    @Test
    void everyKindIsMade() {
        for (long shape : oneOfEachKind()) {
            assertNotEquals(0L, shape);
            WQmLibrary.disposeParametric(shape);
        }
    }

    @Test
    void zeroHandlesDoNothing() {
        assertEquals(0L, WQmLibrary.newExtrusion(0, 5));
        assertEquals(0L, WQmLibrary.newRevolution(0));
        WQmLibrary.ProfileList_addLine(0, 0, 0, 1, 1);
        WQmLibrary.ProfileList_addArc(0, 0, 0, 1, 1, 1, true);
        WQmLibrary.disposeProfileList(0);
        WQmLibrary.disposeParametric(0);
    }
}
