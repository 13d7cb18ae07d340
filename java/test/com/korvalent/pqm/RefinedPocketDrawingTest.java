package com.korvalent.pqm;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.jogamp.opengl.GL;
import com.jogamp.opengl.GL2;
import com.jogamp.opengl.fixedfunc.GLLightingFunc;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;

/**
 * A pocket cut by a tilted box tool, its surface rebuilt with refinement and drawn.
 *
 * <p>The stock is a box of half sizes (4, 4, 2) (x and y from -4 to 4, z from 0 to 4) with
 * requested spacing 0.5. The tool, a box of half sizes (1, 1, 2), is turned 10 degrees about x and
 * stands at (0.3, 0.2, 2.5): a pocket 1.5 deep whose walls and floor lie across the lattice. The
 * views are orthographic, 12 units across 256 pixels, centred on (0, 0, 2).
 */
@Tag("gl")
class RefinedPocketDrawingTest {
    private static final int SIZE = 256;
    private static final float HALF_VIEW = 6f;
    private static final float CENTRE_Z = 2f;

    private long workSpace;
    private long piece;

    @BeforeEach
    void machine() {
        workSpace = WQmLibrary.newWorkSpace(0.1f);
        piece = BoxItems.stock(workSpace, 4, 4, 2, 0.5f);
        long tool = BoxItems.tool(workSpace, "pocket mill", 1, 1, 2);
        WQmLibrary.RS_setTransform(tool, tiltedPose(10, 0, 0.3f, 0.2f, 2.5f));
        assertTrue(WQmLibrary.WorkSpace_performWork(workSpace));
        WQmLibrary.WorkSpace_removeTool(workSpace, tool);
        WQmLibrary.disposeTool(tool);
    }

    @AfterEach
    void dispose() {
        WQmLibrary.disposeWorkSpace(workSpace);
    }

    /** Column-major pose: a turn of ax degrees about x, then ay about y, then a translation. */
    private static float[] tiltedPose(float ax, float ay, float x, float y, float z) {
        double a = Math.toRadians(ax), b = Math.toRadians(ay);
        float ca = (float) Math.cos(a), sa = (float) Math.sin(a), cb = (float) Math.cos(b), sb = (float) Math.sin(b);
        // R = Ry(b) Rx(a), written by columns.
        return new float[] {
            cb, 0, -sb, 0,
            sb * sa, ca, cb * sa, 0,
            sb * ca, -sa, cb * ca, 0,
            x, y, z, 1};
    }

    /** Looks at (0, 0, 2) from above, tilted `pitch` degrees from the vertical and turned `yaw` about z. */
    private static void view(GL2 gl, float pitch, float yaw) {
        OffscreenDrawing.orthoSquare(gl, SIZE, 0f, 0f, HALF_VIEW);
        gl.glRotatef(-pitch, 1f, 0f, 0f);
        gl.glRotatef(yaw, 0f, 0f, 1f);
        gl.glTranslatef(0f, 0f, -CENTRE_Z);
    }

    /** The pixel (x, y from the bottom left) where {@link #view} shows the point (x, y, z). */
    private static int[] pixelOf(float pitch, float yaw, float x, float y, float z) {
        double c = Math.cos(Math.toRadians(yaw)), s = Math.sin(Math.toRadians(yaw));
        double p = Math.toRadians(-pitch);
        double rx = c * x - s * y, ry = s * x + c * y, rz = z - CENTRE_Z;
        double vy = Math.cos(p) * ry - Math.sin(p) * rz;
        return new int[] {(int) ((rx + HALF_VIEW) * SIZE / (2 * HALF_VIEW)), (int) ((vy + HALF_VIEW) * SIZE / (2 * HALF_VIEW))};
    }

    /** Draws the piece in flat white, its back faces culled or not. */
    private void drawFlat(GL2 gl, boolean cullBackFaces) {
        if (cullBackFaces) {
            gl.glEnable(GL.GL_CULL_FACE);
            gl.glCullFace(GL.GL_BACK);
            gl.glFrontFace(GL.GL_CCW);
        } else {
            gl.glDisable(GL.GL_CULL_FACE);
        }
        gl.glColor3f(1f, 1f, 1f);
        WQmLibrary.Piece_render(piece, 0);
        gl.glDisable(GL.GL_CULL_FACE);
    }

    private static int drawnPixels(OffscreenDrawing.Pixels p) {
        int n = 0;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                if (p.channel(x, y, 0) > 128) ++n;
            }
        }
        return n;
    }

    /**
     * Every line of sight that meets a closed surface meets a face turned towards it first: with
     * back faces culled the piece covers the same pixels as with them drawn. Through a hole the eye
     * would see only faces turned away, and the culled picture would show the background there.
     */
    @Test
    void refinedSurfaceShowsNoHoleFromAnySide() throws Exception {
        WQmLibrary.Piece_updateFaces(piece, true);
        assertTrue(WQmLibrary.Piece_getTriangleCount(piece) > 0);
        // From straight above and below, and from all round at three heights.
        java.util.List<float[]> views = new java.util.ArrayList<>();
        views.add(new float[] {0, 0});
        views.add(new float[] {180, 0});
        for (float pitch : new float[] {25, 45, 65}) {
            for (float yaw = 0; yaw < 360; yaw += 30) views.add(new float[] {pitch, yaw});
        }
        try (OffscreenDrawing drawing = new OffscreenDrawing(SIZE, SIZE)) {
            for (float[] v : views) {
                OffscreenDrawing.Pixels all = drawing.draw(gl -> {
                    view(gl, v[0], v[1]);
                    drawFlat(gl, false);
                });
                OffscreenDrawing.Pixels front = drawing.draw(gl -> {
                    view(gl, v[0], v[1]);
                    drawFlat(gl, true);
                });
                assertTrue(drawnPixels(all) > SIZE * SIZE / 8, "the piece fills the view " + v[0] + ", " + v[1]);
                boolean[][] seenThrough = new boolean[SIZE][SIZE];
                int single = 0;
                int clustered = 0;
                for (int y = 0; y < SIZE; ++y) {
                    for (int x = 0; x < SIZE; ++x) {
                        seenThrough[y][x] = all.channel(x, y, 0) > 128 && front.channel(x, y, 0) <= 128;
                    }
                }
                for (int y = 0; y < SIZE; ++y) {
                    for (int x = 0; x < SIZE; ++x) {
                        if (!seenThrough[y][x]) continue;
                        boolean neighbour = (x > 0 && seenThrough[y][x - 1]) || (y > 0 && seenThrough[y - 1][x])
                                || (x + 1 < SIZE && seenThrough[y][x + 1]) || (y + 1 < SIZE && seenThrough[y + 1][x]);
                        if (neighbour) ++clustered; else ++single;
                    }
                }
                String from = " from " + v[0] + ", " + v[1];
                // A merged flat face meets finer triangles in T-junctions whose middle vertex lies a
                // rounding off the long edge: a pixel centre may fall into that crack. A hole shows
                // as a patch of pixels.
                assertEquals(0, clustered, "background seen through the surface" + from);
                assertTrue(single <= 3, single + " single pixels seen through the surface" + from);
            }
        }
    }

    /** The refined pocket, lit, seen from above at an angle, left as a picture. */
    @Test
    void drawsTheRefinedPocket() throws Exception {
        WQmLibrary.Piece_updateFaces(piece, true);
        try (OffscreenDrawing drawing = new OffscreenDrawing(SIZE, SIZE)) {
            OffscreenDrawing.Pixels lit = drawing.draw(gl -> {
                view(gl, 30, 20);
                gl.glEnable(GLLightingFunc.GL_LIGHTING);
                gl.glEnable(GLLightingFunc.GL_LIGHT0);
                gl.glEnable(GLLightingFunc.GL_NORMALIZE);
                gl.glEnable(GLLightingFunc.GL_COLOR_MATERIAL);
                gl.glLightfv(GLLightingFunc.GL_LIGHT0, GLLightingFunc.GL_POSITION, new float[] {-0.4f, -0.6f, 1f, 0f}, 0);
                gl.glLightfv(GLLightingFunc.GL_LIGHT0, GLLightingFunc.GL_AMBIENT, new float[] {0.25f, 0.25f, 0.25f, 1f}, 0);
                gl.glColor3f(0.8f, 0.7f, 0.4f);
                WQmLibrary.Piece_render(piece, 0);
                gl.glDisable(GLLightingFunc.GL_LIGHTING);
            });
            Path png = OffscreenDrawing.outputFolder().resolve("refined-tilted-pocket.png");
            lit.writePng(png);
            assertTrue(Files.size(png) > 0);
            // The pocket's floor (about (0.3, 0.5, 2.6)) is drawn, lit otherwise than the flat top.
            int[] floor = pixelOf(30, 20, 0.3f, 0.5f, 2.6f);
            int[] top = pixelOf(30, 20, -2.5f, -2.5f, 4f);
            int floorShade = lit.channel(floor[0], floor[1], 2);
            int topShade = lit.channel(top[0], top[1], 2);
            assertTrue(floorShade > 0 && topShade > 0, floorShade + " " + topShade);
            assertTrue(Math.abs(floorShade - topShade) > 2, floorShade + " " + topShade);
        }
    }
}
