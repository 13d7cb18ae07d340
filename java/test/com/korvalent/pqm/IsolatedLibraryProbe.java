package com.korvalent.pqm;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Path;

/**
 * Loads the library's Java class from the folder given as the first argument, in a class loader
 * that sees nothing else of the application, and reads a point back through it: as an
 * application would that lacks the point class.
 */
public final class IsolatedLibraryProbe {
    private IsolatedLibraryProbe() {}

    public static void main(String[] args) throws Exception {
        URL[] path = {Path.of(args[0]).toUri().toURL()};
        try (URLClassLoader loader = new URLClassLoader(path, ClassLoader.getPlatformClassLoader())) {
            Class<?> library = Class.forName("com.korvalent.pqm.WQmLibrary", true, loader);
            long list = (Long) library.getMethod("newPointList").invoke(null);
            library.getMethod("PointList_add", long.class, float.class, float.class).invoke(null, list, 1f, 2f);
            Method getPoint = library.getMethod("PointList_getPoint", long.class, int.class);
            Object point = null;
            String thrown = "nothing";
            try {
                point = getPoint.invoke(null, list, 0);
            } catch (InvocationTargetException e) {
                thrown = e.getCause().getClass().getName();
            }
            library.getMethod("disposePointList", long.class).invoke(null, list);
            System.out.println("point=" + point + " thrown=" + thrown);
        }
    }
}
