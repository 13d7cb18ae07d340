#!/usr/bin/env bash
# Sets up a Debian 12 machine (as root), builds the project and runs the demo:
# converts a generated STEP model to an IFS scene file, then machines a piece
# with a cylinder end mill from C++ and from Java through the JNI library.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release

echo "== converting a STEP model to IFS"
build/release/converter/tools/make_sample_step build/sample.step
build/release/converter/tavrosk -i build/sample.step -o build/sample.ifs --verbose
echo "wrote build/sample.ifs ($(stat -c %s build/sample.ifs) bytes)"

echo "== machining a piece with a cylinder end mill (C++)"
build/release/demo/solvanto_demo

echo "== machining a piece with a cylinder end mill (Java, through the JNI library)"
build/release/java/solvanto-java-demo

echo "== drawing the machined piece (Java, OpenGL offscreen)"
build/release/java/solvanto-surface-demo build/machined-piece.png
