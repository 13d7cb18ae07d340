package com.korvalent.pqm;

/** Asks, in a JVM of its own, for a tool and a piece of an open extrusion profile. */
public final class ExtrusionProbe {
    private ExtrusionProbe() {}

    /** An extrusion of an open profile: three sides of a square. */
    static long openExtrusion() {
        long list = WQmLibrary.newProfileList();
        WQmLibrary.ProfileList_addLine(list, 0, 0, 1, 0);
        WQmLibrary.ProfileList_addLine(list, 1, 0, 1, 1);
        WQmLibrary.ProfileList_addLine(list, 1, 1, 0, 1);
        long shape = WQmLibrary.newExtrusion(list, 1);
        WQmLibrary.disposeProfileList(list);
        return shape;
    }

    public static void main(String[] args) {
        WQmLibrary.init(false);
        long shape = openExtrusion();
        System.out.println("tool " + WQmLibrary.newTool(shape, 0.1f));
        System.out.println("piece " + WQmLibrary.newPiece(shape, 0.1f));
        WQmLibrary.disposeParametric(shape);
    }
}
