package com.korvalent.pqm;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import org.junit.jupiter.api.Test;

/**
 * Random sequences of calls as the application makes them, under -Xcheck:jni: pieces and tools of
 * every kind made, posed (rigid, tilted, not finite, huge, singular), swept, surfaced, split every
 * way, taken out, disposed. Every call returns; every split hands back the piece and a new piece or
 * 0; a pose reads back as it was set. The seeds and length are fixed; the properties
 * solvanto.randomSeed and solvanto.randomSteps run others for longer.
 */
class RandomSequenceTest {
    private static final int MAX_PIECES = 3;
    private static final int MAX_TOOLS = 3;

    private final List<Long> pieces = new ArrayList<>(); // held by the workspace
    private final List<Long> tools = new ArrayList<>(); // held by the workspace
    private Random rng;
    private long workSpace;

    private float uniform(float lo, float hi) {
        return lo + (hi - lo) * rng.nextFloat();
    }

    private long randomShape() {
        float a = uniform(0.3f, 3), b = uniform(0.3f, 3), c = uniform(0.3f, 3);
        switch (rng.nextInt(7)) {
            case 0:
                return WQmLibrary.newBox(a, b, c);
            case 1:
                return WQmLibrary.newCylinder(a, 2 * b);
            case 2:
                return WQmLibrary.newCone(a, 2 * b);
            case 3:
                return WQmLibrary.newSphere(a);
            case 4:
                return WQmLibrary.newRhombus(a, b, c);
            case 5: {
                long list = WQmLibrary.newProfileList();
                WQmLibrary.ProfileList_addLine(list, -a, -b, a, -b);
                WQmLibrary.ProfileList_addLine(list, a, -b, 0, b);
                WQmLibrary.ProfileList_addLine(list, 0, b, -a, -b);
                long shape = WQmLibrary.newExtrusion(list, 2 * c);
                WQmLibrary.disposeProfileList(list);
                return shape;
            }
            default: {
                long list = WQmLibrary.newProfileList();
                WQmLibrary.ProfileList_addLine(list, 0, 0, a, 0);
                WQmLibrary.ProfileList_addLine(list, a, 0, a, 2 * b);
                WQmLibrary.ProfileList_addLine(list, a, 2 * b, 0, 2 * b);
                long shape = WQmLibrary.newRevolution(list);
                WQmLibrary.disposeProfileList(list);
                return shape;
            }
        }
    }

    /** A rotation from a random unit quaternion and a translation within reach. */
    private float[] rigid(float reach) {
        float w = uniform(-1, 1), x = uniform(-1, 1), y = uniform(-1, 1), z = uniform(-1, 1);
        float n = (float) Math.sqrt(w * w + x * x + y * y + z * z);
        if (n < 1e-3f) {
            w = 1;
            n = 1;
        }
        w /= n;
        x /= n;
        y /= n;
        z /= n;
        return new float[] {
            1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y), 0,
            2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x), 0,
            2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y), 0,
            uniform(-reach, reach), uniform(-reach, reach), uniform(-reach, reach), 1
        };
    }

    private float[] anyPose() {
        float[] m = rigid(8);
        switch (rng.nextInt(10)) {
            case 0:
                m[4] += uniform(-0.5f, 0.5f); // tilted
                break;
            case 1:
                m[rng.nextInt(15)] = Float.NaN;
                break;
            case 2:
                m[12 + rng.nextInt(3)] = rng.nextBoolean() ? 1e30f : -1e30f;
                break;
            case 3:
                for (int i = 0; i < 11; ++i) if (i % 4 != 3) m[i] = 0; // singular
                break;
            case 4:
                m[rng.nextInt(11)] = Float.POSITIVE_INFINITY;
                break;
            default:
                break;
        }
        return m;
    }

    private void setPose(long item, float[] m) {
        WQmLibrary.RS_setTransform(item, m);
        float[] back = Poses.poseOf(item);
        for (int i = 0; i < 16; ++i) {
            assertEquals(Float.floatToIntBits(m[i]), Float.floatToIntBits(back[i]), "pose entry " + i);
        }
    }

    private long any(List<Long> items) {
        return items.get(rng.nextInt(items.size()));
    }

    private void makePiece() {
        if (pieces.size() >= MAX_PIECES) return;
        long shape = rng.nextBoolean() ? WQmLibrary.newBox(uniform(2, 6), uniform(2, 6), uniform(2, 6)) : randomShape();
        long piece = WQmLibrary.newPiece(shape, uniform(0.25f, 0.6f));
        WQmLibrary.disposeParametric(shape);
        if (piece == 0) return;
        setPose(piece, rigid(2));
        WQmLibrary.WorkSpace_addPiece(workSpace, "piece", piece);
        pieces.add(piece);
    }

    private void makeTool() {
        if (tools.size() >= MAX_TOOLS) return;
        long shape = randomShape();
        long tool = WQmLibrary.WorkSpace_createTool(workSpace, "tool", shape);
        WQmLibrary.disposeParametric(shape);
        if (tool == 0) return;
        setPose(tool, rigid(6));
        tools.add(tool);
    }

    /** A straight move along one of the tool's axes in a few cut steps. */
    private void sweep() {
        if (tools.isEmpty()) return;
        long tool = any(tools);
        float[] m = rigid(6);
        setPose(tool, m);
        WQmLibrary.WorkSpace_performWork(workSpace);
        int axis = rng.nextInt(3);
        float d = uniform(-3, 3);
        for (int i = 0, n = 1 + rng.nextInt(4); i < n; ++i) {
            for (int r = 0; r < 3; ++r) m[12 + r] += d * m[4 * axis + r];
            setPose(tool, m);
            WQmLibrary.WorkSpace_performWork(workSpace);
        }
    }

    private void split() {
        if (pieces.isEmpty()) return;
        long piece = any(pieces);
        long[] result = {-1, -1};
        float x = uniform(-5, 5), y = uniform(-5, 5), z = uniform(0, 10);
        boolean done;
        switch (rng.nextInt(3)) {
            case 0:
                done = WQmLibrary.Piece_splitPlane(piece, rng.nextBoolean(), uniform(-1, 1), uniform(-1, 1),
                        uniform(-1, 1), uniform(-3, 3), result);
                break;
            case 1:
                done = WQmLibrary.Piece_splitProfile(piece, rng.nextInt(3), x, y, z, false, result);
                break;
            default:
                done = WQmLibrary.Piece_splitPiece(piece, x, y, z, false, result);
                break;
        }
        if (!done) return;
        assertTrue(result[0] == piece || result[1] == piece, "the split piece is handed back");
        long made = result[0] == piece ? result[1] : result[0];
        if (made == 0) return;
        if (pieces.size() < MAX_PIECES) {
            WQmLibrary.WorkSpace_addPiece(workSpace, "part", made);
            pieces.add(made);
        } else {
            WQmLibrary.Piece_updateFaces(made, true);
            WQmLibrary.disposePiece(made);
        }
    }

    private void remove() {
        if (rng.nextBoolean() && !tools.isEmpty()) {
            long tool = tools.remove(rng.nextInt(tools.size()));
            WQmLibrary.WorkSpace_removeTool(workSpace, tool);
            WQmLibrary.disposeTool(tool);
        } else if (!pieces.isEmpty()) {
            long piece = pieces.remove(rng.nextInt(pieces.size()));
            WQmLibrary.WorkSpace_removePiece(workSpace, piece);
            WQmLibrary.disposePiece(piece);
        }
    }

    private void run(long seed, int steps) {
        rng = new Random(seed);
        workSpace = WQmLibrary.newWorkSpace(1);
        for (int step = 0; step < steps; ++step) {
            switch (rng.nextInt(10)) {
                case 0:
                    makePiece();
                    break;
                case 1:
                    makeTool();
                    break;
                case 2:
                    if (!tools.isEmpty()) setPose(any(tools), anyPose());
                    break;
                case 3:
                    if (!pieces.isEmpty()) setPose(any(pieces), rng.nextInt(4) == 0 ? anyPose() : rigid(2));
                    break;
                case 4:
                case 5:
                    sweep();
                    break;
                case 6:
                    if (!pieces.isEmpty()) {
                        long piece = any(pieces);
                        WQmLibrary.Piece_updateFaces(piece, rng.nextInt(4) == 0);
                        assertTrue(WQmLibrary.Piece_getTriangleCount(piece) >= 0);
                    }
                    break;
                case 7:
                    split();
                    break;
                case 8:
                    remove();
                    break;
                default:
                    WQmLibrary.WorkSpace_performWork(workSpace);
                    break;
            }
        }
        WQmLibrary.disposeWorkSpace(workSpace);
        pieces.clear();
        tools.clear();
    }

    @Test
    void randomSequencesOfEveryKindRunThrough() {
        System.loadLibrary("solvanto");
        long seed = Long.getLong("solvanto.randomSeed", 0L);
        int steps = Integer.getInteger("solvanto.randomSteps", 300);
        long[] seeds = seed != 0 ? new long[] {seed} : new long[] {19, 1907};
        for (long s : seeds) run(s, steps);
    }
}
