#!/usr/bin/env bash
# Builds the test programs that hold the network tests with ThreadSanitizer
# into build-tsan-network/ and runs those tests (sockets, the UI-thread calls, the
# protocol threads, the network gate and the remote client against the fake
# server). Only these targets are built, to keep the run short.
#   tools/tsan.sh            # what CI runs
#   tools/tsan.sh -j 4       # fewer build jobs
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-tsan-network -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNUV_TSAN=ON -DNUV_WERROR=ON -DNUV_BUILD_GUI=ON \
  -DNUV_BUILD_BENCH=OFF >/dev/null
cmake --build build-tsan-network --target platform_tests platform_qt_tests sources_tests -- "$@"
filter='Socket*:NUVSocket*:UiThreadCalls*:TurPDU*:TurGate*:TiwFreePort*:TojNUVClient*'
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tools/tsan.supp"
export QT_QPA_PLATFORM=offscreen
for program in build-tsan-network/tests/platform/platform_tests build-tsan-network/tests/platform_qt/platform_qt_tests \
  build-tsan-network/tests/sources/sources_tests; do
  (cd "$(dirname "$program")" && "./$(basename "$program")" --gtest_filter="$filter" --gtest_brief=1)
done
