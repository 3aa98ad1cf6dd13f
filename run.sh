#!/usr/bin/env bash
# Builds the program and starts it: build/pylaxon.
# Installs what it needs on a fresh Debian machine.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUV_BUILD_TESTS=OFF
cmake --build build
# The program reads its settings files from the current folder: this one.
if [ -n "${DISPLAY:-}" ]; then
  exec build/pylaxon
fi
echo "run.sh: no \$DISPLAY, so pylaxon runs on a virtual X display (xvfb-run -a); stop it with Ctrl-C"
exec xvfb-run -a build/pylaxon
