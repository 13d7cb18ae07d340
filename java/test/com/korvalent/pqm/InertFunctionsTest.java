package com.korvalent.pqm;

import static org.junit.jupiter.api.Assertions.assertEquals;

import org.junit.jupiter.api.Test;

/** Entry points of features the library does not provide: they exist and do nothing. */
class InertFunctionsTest {
    @Test
    void triangleShaperAndWorkspaceSplitDoNothing() {
        assertEquals(0L, WQmLibrary.newPieceTriShaper(0x1234L, 0.5f));
        assertEquals(0L, WQmLibrary.newTriangleShaper());
        // Whatever handle they get, they touch nothing.
        WQmLibrary.TriangleShaper_setBounds(0x1234L, 0, 0, 0, 1, 1, 1);
        WQmLibrary.TriangleShaper_addFace(0x1234L, 0, 0, 0, 1, 0, 0, 0, 1, 0);
        WQmLibrary.disposeTriangleShaper(0x1234L);
        WQmLibrary.WorkSpace_splitPiece(0x1234L, 0x5678L);
    }
}
