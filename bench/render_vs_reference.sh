#!/usr/bin/env bash
# Speed of the grey render beside plain memory operations and DCMTK, in one run:
#   - zoom-1 render of 512 x 512 16-bit into 24-bit bytes against memcpy of
#     the output bytes (goal: within 4x);
#   - bilinear render of 2048 x 2048 16-bit into 1600 x 1200 against
#     dcm2pnm +Sxv 1600 per frame, from files of 1 and of N frames, whose
#     difference gives DCMTK's time per frame without start-up and file costs
#     (goal: 10x faster);
#   - the window table rebuilt over the 16-bit range against memset of its
#     bytes (goal: within 20x).
# Usage: bench/render_vs_reference.sh [build folder, default build]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
bench="$build/bench/bench_render"
[ -x "$bench" ] || { echo "no $bench: build with NUV_BUILD_BENCH=ON" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
frames=6

"$bench" --write-frame "$work/grey16.raw"
: > "$work/jobs.txt"
for n in 1 $frames; do
  echo "native $work/grey16_$n.dcm $work/grey16.raw 2048 2048 1 16 12 0 $n" >> "$work/jobs.txt"
done
/usr/bin/python3 "$root/tools/dicomframes.py" "$work/jobs.txt"

"$bench" --benchmark_format=json --benchmark_min_time=1 > "$work/ours.json" 2> /dev/null

PYTHONPATH="$root/bench" /usr/bin/python3 - "$work" "$frames" <<'PY'
import json, sys
from timing import best_time
work, frames = sys.argv[1], int(sys.argv[2])
runs = {b["name"]: b for b in json.load(open(f"{work}/ours.json"))["benchmarks"]}
def seconds(name):
    b = runs.get(name) or runs[name + "/real_time"]
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
    return b["real_time"] * scale

render, copy = seconds("BM_RenderZoom1Grey16"), seconds("BM_MemcpyZoom1Output")
print(f"zoom-1 render 512x512 -> 24-bit: {render * 1e6:.1f} us, memcpy {copy * 1e6:.1f} us: "
      f"{render / copy:.2f}x the memcpy (goal <= 4x)")

one = best_time(["dcm2pnm", "+Fa", "+Sxv", "1600", f"{work}/grey16_1.dcm", f"{work}/out1"], warm=True)
many = best_time(["dcm2pnm", "+Fa", "+Sxv", "1600", f"{work}/grey16_{frames}.dcm", f"{work}/outn"], warm=True)
dcmtk = max(many - one, 1e-9) / (frames - 1)
ours = seconds("BM_RenderBilinear2048To1600")
print(f"bilinear 2048^2 -> 1600x1200: {ours * 1e3:.2f} ms, dcm2pnm +Sxv 1600 {dcmtk * 1e3:.2f} ms a frame "
      f"(whole file of 1 frame {one * 1e3:.1f} ms): {dcmtk / ours:.1f}x faster a frame, "
      f"{one / ours:.1f}x faster than the 1-frame run (goal >= 10x)")

table, fill = seconds("BM_WindowTable16"), seconds("BM_MemsetWindowTable16")
print(f"window table over 65536 values: {table * 1e6:.2f} us, memset {fill * 1e6:.2f} us: "
      f"{table / fill:.2f}x the memset (goal <= 20x)")
PY
