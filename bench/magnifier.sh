#!/usr/bin/env bash
# The magnifier beside the grey pipeline's bilinear render, in one run: a
# 300 x 300 magnifier render (magnification 2, the image's window and the
# region's own range) of a 2048 x 2048 16-bit frame against the bilinear
# render of 300 x 300 output pixels of the same frame; time per output pixel.
# Goal: within 2x.
# Usage: bench/magnifier.sh [build folder, default build]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
bench="$build/bench/bench_render"
[ -x "$bench" ] || { echo "no $bench: build with NUV_BUILD_BENCH=ON" >&2; exit 1; }
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$bench" --benchmark_filter='Magnifier300|Bilinear300' --benchmark_format=json --benchmark_min_time=1 > "$out" 2> /dev/null
/usr/bin/python3 - "$out" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
def per_pixel(name):
    b = runs[name]
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
    return b["real_time"] * scale / 90000
render = per_pixel("BM_RenderBilinear300")
for name, label in (("BM_Magnifier300/0", "image window"), ("BM_Magnifier300/1", "region range")):
    ns = per_pixel(name)
    print(f"magnifier 300x300 ({label}): {ns:.2f} ns a pixel, bilinear render {render:.2f} ns a pixel: "
          f"{ns / render:.2f}x (goal <= 2x)")
PY
