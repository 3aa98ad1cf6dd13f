#!/usr/bin/env bash
# Builds the program and starts it: build/pylaxon, in the demonstration file
# set build/demo (made by dicomtool make-demo when missing).
# Installs what it needs on a fresh Debian machine.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUV_BUILD_TESTS=OFF
cmake --build build
# A folder that holds "StatInfo.dat" is the program's only source, its
# "Current Local" tab. A demo folder without one was left half made.
if [ ! -f build/demo/StatInfo.dat ]; then
  rm -rf build/demo
  build/tools/dicomtool make-demo build/demo
fi
# The program reads its settings files from the current folder: the demo folder.
cd build/demo
if [ -n "${DISPLAY:-}" ]; then
  exec ../pylaxon
fi
echo "run.sh: no \$DISPLAY, so pylaxon runs on a virtual X display (xvfb-run -a); stop it with Ctrl-C"
exec xvfb-run -a ../pylaxon
