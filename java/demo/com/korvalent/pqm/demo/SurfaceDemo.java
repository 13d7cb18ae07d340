package com.korvalent.pqm.demo;

import com.jogamp.opengl.GL;
import com.jogamp.opengl.GL2;
import com.jogamp.opengl.GLAutoDrawable;
import com.jogamp.opengl.GLCapabilities;
import com.jogamp.opengl.GLDrawableFactory;
import com.jogamp.opengl.GLEventListener;
import com.jogamp.opengl.GLOffscreenAutoDrawable;
import com.jogamp.opengl.GLProfile;
import com.jogamp.opengl.fixedfunc.GLLightingFunc;
import com.jogamp.opengl.fixedfunc.GLMatrixFunc;
import com.jogamp.opengl.util.GLReadBufferUtil;
import com.korvalent.pqm.WQmLibrary;
import java.io.File;
import java.io.IOException;

/**
 * Machines a stock as the application does (a pocket milled by a cylinder end mill, a slot and a
 * chamfer cut by box tools, each moving step by step), rebuilds its surface and draws it with OpenGL into an offscreen drawable, then
 * writes the picture as a PNG: {@code SurfaceDemo [file.png]}. Needs an X display (run it under
 * xvfb-run).
 */
public final class SurfaceDemo {
    private static final int WIDTH = 800;
    private static final int HEIGHT = 600;

    private SurfaceDemo() {}

    private static float[] pose(float x, float y, float z) {
        return new float[] {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    }

    /** A pose turned by `degrees` about the x axis, then moved to (x, y, z). */
    private static float[] turnedAboutX(float degrees, float x, float y, float z) {
        double a = Math.toRadians(degrees);
        float c = (float) Math.cos(a);
        float s = (float) Math.sin(a);
        return new float[] {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, x, y, z, 1};
    }

    private static void step(long workSpace, long tool, float[] pose) {
        WQmLibrary.RS_setTransform(tool, pose);
        WQmLibrary.WorkSpace_performWork(workSpace);
    }

    public static void main(String[] args) throws IOException {
        File png = new File(args.length > 0 ? args[0] : "machined-piece.png");
        WQmLibrary.init(false);

        long workSpace = WQmLibrary.newWorkSpace(0.1f);
        long stockShape = WQmLibrary.newBox(30, 20, 10);
        long piece = WQmLibrary.newPiece(stockShape, 0.25f);
        WQmLibrary.disposeParametric(stockShape);
        if (piece == 0) {
            System.err.println("surface demo: the stock could not be built");
            System.exit(1);
        }
        WQmLibrary.WorkSpace_addPiece(workSpace, "stock", piece);
        long millShape = WQmLibrary.newCylinder(2, 20);
        long mill = WQmLibrary.WorkSpace_createTool(workSpace, "end mill", millShape);
        WQmLibrary.disposeParametric(millShape);
        long sawShape = WQmLibrary.newBox(0.75f, 25, 10);
        long saw = WQmLibrary.WorkSpace_createTool(workSpace, "slot saw", sawShape);
        WQmLibrary.disposeParametric(sawShape);

        // Park the saw away from the stock while the mill works, and the other way round.
        WQmLibrary.RS_setTransform(saw, pose(0, 0, 100));
        // A pocket 26 x 14, 6 deep, in passes 0.5 apart, rows 3 apart.
        for (float y = -5; y <= 5; y += 3) {
            for (float x = -2; x <= 22; x += 0.5f) {
                step(workSpace, mill, pose(x, y, 14));
            }
        }
        WQmLibrary.RS_setTransform(mill, pose(0, 0, 100));
        // A slot across the stock at x = -18, 4 deep.
        for (float y = -30; y <= 30; y += 1) {
            step(workSpace, saw, pose(-18, y, 16));
        }
        // A chamfer along the front top edge: the saw turned by 45 degrees about x.
        WQmLibrary.RS_setTransform(saw, pose(0, 0, 100));
        WQmLibrary.WorkSpace_performWork(workSpace);
        long chamferShape = WQmLibrary.newBox(40, 5, 10);
        long chamfer = WQmLibrary.WorkSpace_createTool(workSpace, "chamfer", chamferShape);
        WQmLibrary.disposeParametric(chamferShape);
        step(workSpace, chamfer, turnedAboutX(45, 0, -20, 17));
        WQmLibrary.RS_setTransform(chamfer, pose(0, 0, 100));

        long start = System.nanoTime();
        WQmLibrary.Piece_updateFaces(piece, true);
        long rebuild = System.nanoTime() - start;
        long triangles = WQmLibrary.Piece_getTriangleCount(piece);
        System.out.printf("surface demo: %d triangles, full rebuild %.1f ms%n", triangles, rebuild / 1e6);

        draw(piece, png);
        WQmLibrary.disposeWorkSpace(workSpace);
        System.out.println("surface demo: wrote " + png.getPath());
    }

    /**
     * Clears the drawable and sets up a lit orthographic view from above at an angle, {@code
     * halfHeight} units from the centre to the top, looking at the point 10 units above the
     * origin: what a person would see of a stock standing on z = 0.
     */
    public static void litView(GL2 gl, int width, int height, float halfHeight) {
        gl.glViewport(0, 0, width, height);
        gl.glClearColor(0.16f, 0.2f, 0.28f, 1f);
        gl.glClear(GL.GL_COLOR_BUFFER_BIT | GL.GL_DEPTH_BUFFER_BIT);
        gl.glEnable(GL.GL_DEPTH_TEST);
        gl.glMatrixMode(GLMatrixFunc.GL_PROJECTION);
        gl.glLoadIdentity();
        float halfWidth = halfHeight * width / height;
        gl.glOrtho(-halfWidth, halfWidth, -halfHeight, halfHeight, -200, 200);
        gl.glMatrixMode(GLMatrixFunc.GL_MODELVIEW);
        gl.glLoadIdentity();
        gl.glEnable(GLLightingFunc.GL_LIGHTING);
        gl.glEnable(GLLightingFunc.GL_LIGHT0);
        gl.glLightfv(GLLightingFunc.GL_LIGHT0, GLLightingFunc.GL_POSITION, new float[] {0.4f, 0.6f, 1f, 0f}, 0);
        gl.glEnable(GLLightingFunc.GL_COLOR_MATERIAL);
        gl.glColor3f(0.78f, 0.78f, 0.8f);
        gl.glRotatef(-60f, 1f, 0f, 0f);
        gl.glRotatef(-30f, 0f, 0f, 1f);
        gl.glTranslatef(0f, 0f, -10f);
    }

    /**
     * An offscreen OpenGL 2 (fixed-function) drawable with a depth buffer, as the application's
     * canvas offers. Needs an X display.
     */
    public static GLOffscreenAutoDrawable offscreenDrawable(int width, int height) {
        GLProfile profile = GLProfile.get(GLProfile.GL2);
        GLCapabilities caps = new GLCapabilities(profile);
        caps.setOnscreen(false);
        caps.setFBO(true);
        caps.setDepthBits(24);
        return GLDrawableFactory.getFactory(profile).createOffscreenAutoDrawable(null, caps, null, width, height);
    }

    private static void draw(long piece, File png) throws IOException {
        GLOffscreenAutoDrawable drawable = offscreenDrawable(WIDTH, HEIGHT);
        final boolean[] written = new boolean[1];
        drawable.addGLEventListener(new GLEventListener() {
            @Override public void init(GLAutoDrawable d) {}
            @Override public void dispose(GLAutoDrawable d) {}
            @Override public void reshape(GLAutoDrawable d, int x, int y, int w, int h) {}

            @Override
            public void display(GLAutoDrawable d) {
                GL2 gl = d.getGL().getGL2();
                litView(gl, WIDTH, HEIGHT, 30f);
                WQmLibrary.Piece_render(piece, 0);
                gl.glFinish();
                GLReadBufferUtil reader = new GLReadBufferUtil(false, false);
                if (reader.readPixels(gl, false)) {
                    reader.write(png);
                    written[0] = true;
                }
            }
        });
        drawable.display();
        drawable.destroy();
        if (!written[0] || !png.isFile()) throw new IOException("could not write " + png);
    }
}
