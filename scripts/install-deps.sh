#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs. Runs apt-get only when
# something is missing, so it is quick on a machine that has everything.
#   scripts/install-deps.sh            the Linux build, its tests and the Java side
#   scripts/install-deps.sh --windows  the Windows cross build (scripts/windows.sh)
set -euo pipefail

LINUX_PACKAGES=(
  # toolchain; clang with its runtime for the libFuzzer target
  build-essential cmake pkg-config git
  clang libclang-rt-14-dev
  # C++ libraries
  libeigen3-dev libgtest-dev libgmock-dev libbenchmark-dev
  libcgal-dev libgmp-dev libmpfr-dev
  libboost-program-options-dev
  libocct-foundation-dev libocct-modeling-data-dev
  libocct-modeling-algorithms-dev libocct-data-exchange-dev
  # libraries that OpenCASCADE's CMake configuration links by name
  libtbb-dev libfontconfig-dev libfreetype-dev libfreeimage-dev libx11-dev
  # OpenGL (Mesa) for drawing
  libgl-dev libgl1-mesa-dri libglx-mesa0
  # offscreen drawing without a display (replay benchmark pictures): EGL, PNG
  libegl-dev libegl-mesa0 libpng-dev
  # Java side: JDK, JUnit 5, JOGL, headless X server
  openjdk-17-jdk-headless junit5 libjogl2-java libjogl2-jni
  xvfb xauth
)

WINDOWS_PACKAGES=(
  # MinGW-w64 cross compilers with the posix thread model, 64- and 32-bit
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  # runs the 64-bit test programs
  wine64
  # GoogleTest's sources, built with the cross compiler
  googletest
  # header-only libraries used as they are: Eigen, CGAL (without GMP), Boost;
  # the JDK for jni.h and javac
  libeigen3-dev libcgal-dev libboost-dev openjdk-17-jdk-headless
  build-essential cmake
)

case "${1:-}" in
  "") PACKAGES=("${LINUX_PACKAGES[@]}") ;;
  --windows) PACKAGES=("${WINDOWS_PACKAGES[@]}") ;;
  *) echo "usage: $0 [--windows]" >&2; exit 2 ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]}" >&2
  echo "install-deps: run as root to install them" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
