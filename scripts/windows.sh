#!/usr/bin/env bash
# The Windows build: cross-compiles solvanto.dll with MinGW-w64 for 64-bit
# (build/win64) and 32-bit Windows (build/win32), runs the 64-bit C++ tests
# under Wine, and checks both DLLs' exports against libsolvanto.so of the
# Linux build. 32-bit programs cannot run on this machine: the 32-bit DLL is
# built and checked, not run.
#   scripts/windows.sh   (as root it first installs what is missing)
# JOBS sets the number of parallel build jobs (all processors by default).
set -euo pipefail
cd "$(dirname "$0")/.."

phase_start=$SECONDS
phase() {
  echo "windows: $1 took $((SECONDS - phase_start)) s"
  phase_start=$SECONDS
}
total_start=$SECONDS

scripts/install-deps.sh
scripts/install-deps.sh --windows
phase "installing packages"

# The Linux library whose exports the DLLs must match: the one of the Linux
# build when there is one, else a build of the library alone.
if [ -f build/release/CMakeCache.txt ]; then
  linux_dir=build/release
  cmake --build "$linux_dir" --target solvanto -j"${JOBS:-$(nproc)}" >/dev/null
else
  linux_dir=build/linux-library
  cmake -S . -B "$linux_dir" -DCMAKE_BUILD_TYPE=Release -DSOLVANTO_TESTS=OFF -DSOLVANTO_JAVA=OFF \
    -DSOLVANTO_CONVERTERS=OFF -DSOLVANTO_BENCH=OFF >/dev/null
  cmake --build "$linux_dir" --target solvanto -j"${JOBS:-$(nproc)}" >/dev/null
fi
linux_library="$PWD/$linux_dir/binding/libsolvanto.so"
phase "the Linux library"

for target in x86_64 i686; do
  case $target in x86_64) dir=build/win64 ;; i686) dir=build/win32 ;; esac
  scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-$target-w64-mingw32.cmake" \
    -DSOLVANTO_LINUX_LIBRARY="$linux_library"
  phase "building $dir"
done

# The 64-bit tests under Wine; the 32-bit tree holds the export check alone.
status=0
ctest --test-dir build/win64 --output-on-failure -j"${JOBS:-$(nproc)}" || status=$?
phase "testing build/win64 under Wine"
ctest --test-dir build/win32 --output-on-failure || status=$?
phase "checking build/win32"

# Wine's server lingers for a while after the last program; wait for it.
WINEPREFIX="$PWD/build/win64/wine-prefix" /usr/lib/wine/wineserver64 -w 2>/dev/null || true

echo "windows: $((SECONDS - total_start)) s in all"
ls -l build/win64/binding/solvanto.dll build/win32/binding/solvanto.dll
if [ "$status" -ne 0 ]; then
  echo "windows: tests FAILED" >&2
  exit "$status"
fi
echo "windows: all tests passed"
