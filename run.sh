#!/usr/bin/env bash
# Builds the program and runs its main job on data the project makes itself.
# Installs what it needs on a fresh Debian machine.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUV_BUILD_TESTS=OFF
cmake --build build
tools/demo.sh build
