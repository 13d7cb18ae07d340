// The JNI entry points of the library are grouped by family in this folder.
