#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs the tests. Installs what it needs on a fresh Debian machine.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNUV_SANITIZE=ON -DNUV_WERROR=ON -DNUV_BUILD_BENCH=OFF
cmake --build build-test
ctest --test-dir build-test --output-on-failure -j "$(nproc)" "$@"
