#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs the tests. Installs what it needs on a fresh Debian machine.
set -euo pipefail
cd "$(dirname "$0")"
# A test whose reference tool (DCMTK, pydicom, Xvfb ...) or sample folder
# is missing fails here instead of skipping; NUV_REFERENCE_CHECKS=optional
# lets a partial machine skip them.
export NUV_REFERENCE_CHECKS="${NUV_REFERENCE_CHECKS:-required}"
tools/install-deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNUV_SANITIZE=ON -DNUV_WERROR=ON -DNUV_BUILD_BENCH=OFF
cmake --build build-test
ctest --test-dir build-test --output-on-failure -j "$(nproc)" "$@"
