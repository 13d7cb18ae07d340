# The Windows build, cross-compiled with MinGW-w64 (cmake/toolchain-*.cmake):
# solvanto.dll with the model-file reader, and the C++ tests, which run under
# Wine when the target is 64-bit. Included by the top-level CMakeLists.txt
# right after project().
#
# The converters, the Java side, the benchmarks and the fuzzer are built by
# the Linux build only.
set(SOLVANTO_CONVERTERS OFF CACHE BOOL "Build the STEP and IGES converters")
set(SOLVANTO_JAVA OFF CACHE BOOL "Build and test the Java side (JNI, JUnit, JOGL)")
set(SOLVANTO_BENCH OFF CACHE BOOL "Build the benchmarks")
set(SOLVANTO_FUZZ OFF CACHE BOOL "Build the model-file fuzzer")

# M_PI and its kin come from <cmath> only on request on Windows.
add_compile_definitions(_USE_MATH_DEFINES)

# The DLL and the test programs carry their C++ runtime (libstdc++, libgcc,
# winpthread), so that they load on a machine without MinGW.
add_link_options(-static -static-libgcc -static-libstdc++)

# ---- header-only libraries ---------------------------------------------
# Eigen, CGAL and Boost are used from the host's Debian packages, header-only:
# CGAL without GMP (its exact predicates on Boost.Multiprecision). Only their
# own folders are put on the include path, never the host's system headers:
# Eigen's folder as it is, CGAL and Boost through links in a folder of the
# build tree, which takes the place of /usr/include for them.
set(SOLVANTO_HOST_INCLUDE /usr/include CACHE PATH "Where the host's Eigen, CGAL and Boost headers are")
set(SOLVANTO_JDK /usr/lib/jvm/java-17-openjdk-amd64 CACHE PATH "JDK for the JNI headers and the Java side")
set(SOLVANTO_WINDOWS_INCLUDE ${CMAKE_BINARY_DIR}/windows-include)
file(MAKE_DIRECTORY ${SOLVANTO_WINDOWS_INCLUDE}/jni)
foreach(link CGAL boost jni/jni.h)
  if(link STREQUAL "jni/jni.h")
    set(target ${SOLVANTO_JDK}/include/jni.h)
  else()
    set(target ${SOLVANTO_HOST_INCLUDE}/${link})
  endif()
  if(NOT EXISTS ${target})
    message(FATAL_ERROR "Windows build: ${target} is missing (scripts/install-deps.sh installs it)")
  endif()
  file(CREATE_LINK ${target} ${SOLVANTO_WINDOWS_INCLUDE}/${link} SYMBOLIC)
endforeach()
include_directories(SYSTEM ${SOLVANTO_WINDOWS_INCLUDE})

# find_package() of these packages is answered by the project itself: a
# config file in CMake's redirect folder is read before any other search.
set(redirects ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR})
include(CMakePackageConfigHelpers)

file(STRINGS ${SOLVANTO_HOST_INCLUDE}/eigen3/Eigen/src/Core/util/Macros.h eigen_version
     REGEX "^#define EIGEN_(WORLD|MAJOR|MINOR)_VERSION [0-9]+")
string(REGEX REPLACE "[^0-9;]" "" eigen_version "${eigen_version}")
list(JOIN eigen_version "." eigen_version)
file(WRITE ${redirects}/eigen3-config.cmake "
if(NOT TARGET Eigen3::Eigen)
  add_library(Eigen3::Eigen INTERFACE IMPORTED)
  set_target_properties(Eigen3::Eigen PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${SOLVANTO_HOST_INCLUDE}/eigen3)
endif()
")
write_basic_package_version_file(${redirects}/eigen3-config-version.cmake
  VERSION ${eigen_version} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)

# Boost marks thread_local as missing on 32-bit MinGW, and Boost.Multiprecision
# then prints a note about old C++ modes; the library starts no threads.
file(WRITE ${redirects}/cgal-config.cmake "
if(NOT TARGET CGAL::CGAL)
  add_library(CGAL::CGAL INTERFACE IMPORTED)
  set_target_properties(CGAL::CGAL PROPERTIES
    INTERFACE_COMPILE_DEFINITIONS \"CGAL_DISABLE_GMP=1;BOOST_MP_DISABLE_DEPRECATE_03_WARNING\"
    INTERFACE_COMPILE_OPTIONS -frounding-math)
endif()
")

# JNI: the JDK's platform-neutral jni.h and the project's own Windows jni_md.h.
file(WRITE ${redirects}/jni-config.cmake "
set(JNI_INCLUDE_DIRS ${SOLVANTO_WINDOWS_INCLUDE}/jni ${PROJECT_SOURCE_DIR}/binding/win32)
set(JNI_LIBRARIES \"\")
set(JNI_FOUND TRUE)
")

# GoogleTest from Debian's sources, built with the cross compiler.
set(SOLVANTO_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package googletest)")
file(WRITE ${redirects}/gtest-config.cmake "
if(NOT TARGET gtest)
  set(INSTALL_GTEST OFF CACHE BOOL \"\" FORCE)
  # Its targets come with the GTest:: names of the installed package.
  add_subdirectory(${SOLVANTO_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
set(GTest_FOUND TRUE)
")

# ---- running the 64-bit programs -----------------------------------------
# Tests (and their discovery at build time) run under Wine, in a Wine prefix
# of this build tree. Mono and Gecko are switched off: the prefix is made
# without anything being downloaded. 32-bit programs cannot run on this
# machine, so their tests are built but not run.
if(CMAKE_SIZEOF_VOID_P EQUAL 8 AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(SOLVANTO_WINE NAMES wine64 wine PATHS /usr/lib/wine /usr/bin)
  if(SOLVANTO_WINE)
    set(wine_prefix ${CMAKE_BINARY_DIR}/wine-prefix)
    set(wine_env WINEPREFIX=${wine_prefix} WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=")
    if(NOT EXISTS ${wine_prefix}/system.reg)
      message(STATUS "Making the Wine prefix ${wine_prefix}")
      execute_process(COMMAND ${CMAKE_COMMAND} -E env ${wine_env} ${SOLVANTO_WINE} wineboot --init
                      RESULT_VARIABLE wine_result OUTPUT_QUIET ERROR_QUIET)
      if(NOT wine_result EQUAL 0)
        message(FATAL_ERROR "Windows build: wineboot failed (${wine_result})")
      endif()
    endif()
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${wine_env} ${SOLVANTO_WINE})
  endif()
endif()
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(SOLVANTO_TESTS OFF CACHE BOOL "Build the C++ tests")
endif()

# ---- the DLL --------------------------------------------------------------
# solvanto_windows_dll(<target> <jni header>): the JNI library as the Java VM loads it:
# "solvanto.dll" for System.loadLibrary("solvanto"), with the undecorated
# export names of the Linux build (32-bit __stdcall names lose their "@n"),
# and a test that it exports exactly the functions that the generated JNI
# header declares, the same Java_* names as the Linux library when one is
# given, and that it needs no MinGW runtime DLL.
set(SOLVANTO_LINUX_LIBRARY "" CACHE FILEPATH "libsolvanto.so of a Linux build, to compare the DLL's exports with")
enable_testing()
function(solvanto_windows_dll target jni_header)
  set_target_properties(${target} PROPERTIES PREFIX "" IMPORT_PREFIX "")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_link_options(${target} PRIVATE -Wl,--kill-at)
  endif()
  find_program(SOLVANTO_MINGW_OBJDUMP NAMES ${SOLVANTO_MINGW_TRIPLE}-objdump objdump REQUIRED)
  find_program(SOLVANTO_HOST_NM NAMES nm REQUIRED)
  add_test(NAME ${target}_dll_exports
    COMMAND ${CMAKE_COMMAND}
            -DDLL=$<TARGET_FILE:${target}>
            -DOBJDUMP=${SOLVANTO_MINGW_OBJDUMP}
            -DNM=${SOLVANTO_HOST_NM}
            -DJNI_HEADER=${jni_header}
            -DLINUX_LIBRARY=${SOLVANTO_LINUX_LIBRARY}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckDllExports.cmake)
endfunction()
