#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs. Runs apt-get only when
# something is missing, so it is quick on a machine that has everything.
set -euo pipefail

PACKAGES=(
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
  # Java side: JDK, JUnit 5, JOGL, headless X server
  openjdk-17-jdk-headless junit5 libjogl2-java libjogl2-jni
  xvfb xauth
)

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
