package com.korvalent.pqm;

/**
 * The native machining-simulation library.
 *
 * <p>Every native object is a {@code long} handle holding its address; 0 stands for no object, and a
 * call with a 0 handle does nothing and returns 0, false or null. Objects made by a {@code new...}
 * method belong to the caller until disposed with the matching {@code dispose...} method, except
 * that a workspace owns the tools it creates and the pieces added to it. A failure inside the library
 * returns 0, false or null and writes a line to its log (standard output, or "log.txt" after
 * {@code init(true)}).
 *
 * <p>Calls on the same objects must not overlap.
 */
public final class WQmLibrary {
    static {
        System.loadLibrary("solvanto");
    }

    private WQmLibrary() {}

    // Set-up and log

    /** Writes the log banner; with {@code toFile} the log goes to "log.txt" in the working directory. */
    public static native void init(boolean toFile);

    // Workspaces

    /** A new workspace; {@code precision} is handed to the tools created in it. */
    public static native long newWorkSpace(float precision);

    /** Destroys the workspace with every tool and piece it holds. */
    public static native void disposeWorkSpace(long workSpace);

    /**
     * A new tool of the shape's kind, owned by the workspace, coloured red; 0 when the shape's kind
     * has no tool. The handle stays usable with the tool methods; do not dispose it while the
     * workspace holds it.
     */
    public static native long WorkSpace_createTool(long workSpace, String name, long shape);

    /** Hands the piece to the workspace, which colours it silver and owns it from then on. */
    public static native void WorkSpace_addPiece(long workSpace, String name, long piece);

    /** Takes the tool out of the workspace; the caller owns it again. */
    public static native void WorkSpace_removeTool(long workSpace, long tool);

    /** Takes the piece out of the workspace; the caller owns it again. */
    public static native void WorkSpace_removePiece(long workSpace, long piece);

    /** One simulation step; true when any tool was asked to cut. */
    public static native boolean WorkSpace_performWork(long workSpace);

    /** Not provided by the library: does nothing. */
    public static native void WorkSpace_splitPiece(long workSpace, long piece);

    // Pieces

    /** A tri-dexel stock of the shape with about {@code spacing} between rays; 0 when it cannot be built. */
    public static native long newPiece(long shape, float spacing);

    public static native void disposePiece(long piece);

    public static native void Piece_setActive(long piece, boolean active);

    public static native boolean Piece_isActive(long piece);

    public static native void Piece_setColor(long piece, float r, float g, float b);

    public static native void Piece_setToolColorsEnabled(long piece, boolean enabled);

    public static native boolean Piece_isToolColorsEnabled(long piece);

    /** An estimate of the piece's memory use, in bytes. */
    public static native long Piece_getMemoryUsage(long piece);

    // Piece surfaces

    /**
     * Rebuilds the triangles of the cells that cuts touched, or of every cell, refined, when
     * {@code all} is true, and joins them into the surface that is drawn.
     */
    public static native void Piece_updateFaces(long piece, boolean all);

    /**
     * Draws the surface as of the last rebuild into the current OpenGL context, in the piece's own
     * frame: colour, material, lighting and the piece's pose are the caller's. {@code unused} is not
     * read.
     */
    public static native void Piece_render(long piece, int unused);

    /** The number of triangles the cells held after the last rebuild. */
    public static native long Piece_getTriangleCount(long piece);

    /**
     * Coarsens the surface to sub-cubes of n dexel spacings: 1, 2, 4 or 8 (any other n below 8
     * gives 1, anything above 7 or negative gives 8); every cell is rebuilt at the next update.
     */
    public static native void Piece_setSkip(long piece, int n);

    // Splitting pieces. The result array must have two elements; otherwise, or for a plane or
    // point that is not finite, the call returns false and the piece is left as it was. On true the
    // array holds two piece handles, one of them the split piece itself and the other the new piece,
    // or 0 when nothing was split. The caller owns the new piece: it has the identity pose, colour
    // id 0, is active, belongs to no workspace and lies in the split piece's own frame.

    /**
     * Splits the piece by the plane a*x + b*y + c*z + d = 0, given in the piece's own frame.
     * Without {@code cut} the plane must not pass through material; with it, the material within
     * 0.001 of the plane along each ray is removed. {@code result[0]} receives the part where
     * a*x + b*y + c*z + d is negative, {@code result[1]} the positive part; the split piece is
     * shrunk to the cells it still needs.
     */
    public static native boolean Piece_splitPlane(
            long piece, boolean cut, double a, double b, double c, double d, long[] result);

    /**
     * Splits off the part connected to the point (in the frame of the piece's pose) as seen along
     * one ray family: 0 x, 1 y, any other value z. {@code result[0]} receives the piece, {@code
     * result[1]} the new piece. {@code unused} is not read.
     */
    public static native boolean Piece_splitProfile(
            long piece, int family, float x, float y, float z, boolean unused, long[] result);

    /**
     * Splits off the material connected in space to the point (in the frame of the piece's pose).
     * {@code result[0]} receives the piece, {@code result[1]} the new piece. {@code unused} is not
     * read.
     */
    public static native boolean Piece_splitPiece(
            long piece, float x, float y, float z, boolean unused, long[] result);

    // Tools

    /** A tool of the shape's kind outside any workspace; 0 when the shape's kind has no tool. */
    public static native long newTool(long shape, float precision);

    public static native void disposeTool(long tool);

    public static native void Tool_setActive(long tool, boolean active);

    public static native boolean Tool_isActive(long tool);

    public static native void Tool_setColor(long tool, float r, float g, float b);

    public static native void Tool_setSweptGap(long tool, float gap);

    // Poses of tools and pieces

    /** Sets the item's pose from a column-major 4x4 matrix of exactly 16 floats; other arrays are ignored. */
    public static native void RS_setTransform(long item, float[] matrix);

    /** Writes the item's pose, column-major, into an array of exactly 16 floats; other arrays are left alone. */
    public static native void RS_getTransform(long item, float[] matrix);

    // Triangle shaper: not provided by the library; these do nothing.

    public static native long newPieceTriShaper(long shape, float precision);

    public static native long newTriangleShaper();

    public static native void TriangleShaper_setBounds(
            long shaper, float x0, float y0, float z0, float x1, float y1, float z1);

    public static native void TriangleShaper_addFace(
            long shaper,
            float ax, float ay, float az,
            float bx, float by, float bz,
            float cx, float cy, float cz);

    public static native void disposeTriangleShaper(long shaper);

    // Shapes: tools and pieces copy what they need, so a shape may be disposed once used.

    /** A box of half sizes x, y, z standing on z = 0. */
    public static native long newBox(float x, float y, float z);

    /** A ball of radius r about the origin. */
    public static native long newSphere(float r);

    /** A cylinder of radius r from z = 0 to z = h. */
    public static native long newCylinder(float r, float h);

    /** A cone with a base of radius r on z = 0 and its apex at z = h. */
    public static native long newCone(float r, float h);

    /** A prism of rhombic section |x|/a + |y|/b &lt;= 1 from z = 0 to z = 2c. */
    public static native long newRhombus(float a, float b, float c);

    /** The profile's region in the x-y plane from z = 0 to z = height; 0 for a 0 list. */
    public static native long newExtrusion(long profileList, float height);

    /** The profile (x = radius, y = height) turned about the z axis; 0 for a 0 list. */
    public static native long newRevolution(long profileList);

    public static native void disposeParametric(long shape);

    // Profile lists: chains of lines and arcs; shapes copy the elements.

    public static native long newProfileList();

    public static native void ProfileList_addLine(long list, float x0, float y0, float x1, float y1);

    /**
     * Appends an arc from (x0, y0) to (x1, y1); the radius is positive for a counterclockwise arc,
     * and {@code orientation} picks the shorter of the two arcs. An impossible arc is not appended.
     */
    public static native void ProfileList_addArc(
            long list, float x0, float y0, float x1, float y1, float radius, boolean orientation);

    /** Destroys the list and its elements. */
    public static native void disposeProfileList(long list);

    // Point lists: plane polygons; a list owns its points.

    public static native long newPointList();

    public static native void PointList_add(long list, float x, float y);

    public static native int PointList_getPointCount(long list);

    /**
     * A new {@link com.korvalent.geometry.parametric.utils.W2DPoint} with the coordinates of point
     * {@code index}; null for an index outside the list.
     */
    public static native Object PointList_getPoint(long list, int index);

    /** Destroys the list and its points. */
    public static native void disposePointList(long list);

    // Convex decomposition of a counterclockwise polygon

    /** A splitter of the polygon; it refers to the list, which must outlive it. */
    public static native long newConcaveSplitter(long pointList);

    /** Decomposes the polygon; {@code symmetric} for a polygon mirror-symmetric about x = 0. */
    public static native void ConcaveSplitter_deconcavize(long splitter, boolean symmetric);

    /** The number of parts: 1 before a decomposition, 0 after an error. */
    public static native int ConcaveSplitter_size(long splitter);

    /** A new point list with part {@code index}, owned by the caller; 0 for an index outside the parts. */
    public static native long ConcaveSplitter_getPointList(long splitter, int index);

    /** Destroys the splitter; its point list stays. */
    public static native void disposeConcaveSplitter(long splitter);
}
