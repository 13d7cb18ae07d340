#!/usr/bin/env bash
# Sets up a Debian 12 machine (as root), builds the project and runs the demo.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release
build/release/demo/solvanto_demo
build/release/java/solvanto-java-demo
