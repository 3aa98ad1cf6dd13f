#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang-14 into build-fuzz/ and runs each
# one for SECONDS (default 30), all at once, from its seed corpus.
# Fails when any harness finds a crash, a leak, a time-out over 1 s or runs
# out of memory; the input that did it is left in build-fuzz/artifacts/.
#   tools/fuzz.sh            # 30 s each (what CI runs)
#   tools/fuzz.sh 600        # the long run
#   tools/fuzz.sh 60 fuzz_statinfo
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
tools/install-deps.sh
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNUV_FUZZ=ON -DNUV_BUILD_GUI=OFF -DNUV_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for f in build-fuzz/fuzz/fuzz_*; do harnesses+=("$(basename "$f")"); done
fi
rm -rf build-fuzz/seeds
/usr/bin/python3 tools/make_fuzz_seeds.py build-fuzz/seeds "${harnesses[@]}"
pids=()
for h in "${harnesses[@]}"; do
  mkdir -p "build-fuzz/corpus/$h" "build-fuzz/artifacts/$h" "build-fuzz/seeds/$h"
  build-fuzz/fuzz/"$h" "build-fuzz/corpus/$h" "build-fuzz/seeds/$h" \
    -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$h/" \
    > "build-fuzz/$h.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!harnesses[@]}"; do
  h=${harnesses[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -m1 'stat::number_of_executed_units' "build-fuzz/$h.log" | awk '{print $2}')
    cov=$(grep -o 'cov: [0-9]*' "build-fuzz/$h.log" | tail -1)
    echo "fuzz $h: ok, ${runs:-?} runs, ${cov:-cov: ?}"
  else
    echo "fuzz $h: FAILED (log build-fuzz/$h.log, inputs in build-fuzz/artifacts/$h/)"
    grep -E 'ERROR|SUMMARY|==[0-9]+==' "build-fuzz/$h.log" | head -20
    failed=1
  fi
done
exit $failed
