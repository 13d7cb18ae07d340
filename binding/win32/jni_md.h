/*
 * The Windows part of the JNI types and calling convention, for the
 * cross build of the library with MinGW-w64 (the JDK's own header for
 * Windows is not on the build machine; jni.h itself is platform-neutral).
 *
 * Exported functions are marked for the DLL's export table and use the
 * standard Windows calling convention, which the VM calls them with;
 * on 32-bit Windows that is __stdcall. jint is 32 bits and jlong 64 bits
 * on both word sizes; Windows' long is 32 bits even in 64-bit programs.
 */
#ifndef SOLVANTO_WIN32_JNI_MD_H
#define SOLVANTO_WIN32_JNI_MD_H

#define JNIEXPORT __declspec(dllexport)
#define JNIIMPORT __declspec(dllimport)
#define JNICALL __stdcall

typedef long jint;
typedef long long jlong;
typedef signed char jbyte;

#endif
