#!/usr/bin/env bash
# Decoding speed of our codecs beside DCMTK's, on the same frames, in one run.
# Makes the benchmark's 512 x 512 frames into DICOM files (pydicom), has DCMTK
# encode them (dcmcrle, dcmcjpeg +e1, dcmcjpeg +el +sv 6), then times
#   - our decoders on DCMTK's streams (bench_codecs, single-threaded), and
#   - dcmdrle / dcmdjpeg on files of 1 and of N frames, whose difference
#     gives DCMTK's time per frame without start-up and file costs,
# and prints megapixels per second and the ratios.
# Usage: bench/codecs_vs_dcmtk.sh [build folder, default build]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
bench="$build/bench/bench_codecs"
[ -x "$bench" ] || { echo "no $bench: build with NUV_BUILD_BENCH=ON" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
frames=24

"$bench" --write-frames "$work"
jobs="$work/jobs.txt"
: > "$jobs"
for n in 1 $frames; do
  echo "native $work/grey16_$n.dcm $work/grey16.raw 512 512 1 16 16 0 $n" >> "$jobs"
  echo "native $work/rgb8_$n.dcm $work/rgb8.raw 512 512 3 8 8 0 $n" >> "$jobs"
done
/usr/bin/python3 "$root/tools/dicomframes.py" "$jobs"

# name, DCMTK encoder, source, DCMTK decoder
cases=(
  "rle_grey16|dcmcrle|grey16|dcmdrle"
  "rle_rgb8|dcmcrle|rgb8|dcmdrle"
  "jpeg_sv1|dcmcjpeg +e1|grey16|dcmdjpeg"
  "jpeg_sv6|dcmcjpeg +el +sv 6|grey16|dcmdjpeg"
)
: > "$jobs"
for c in "${cases[@]}"; do
  IFS='|' read -r name encoder source decoder <<< "$c"
  for n in 1 $frames; do $encoder "$work/${source}_$n.dcm" "$work/${name}_$n.dcm"; done
  echo "frame $work/${name}_1.dcm $work/$name.frame" >> "$jobs"
done
/usr/bin/python3 "$root/tools/dicomframes.py" "$jobs"

NUV_BENCH_FRAMES="$work" "$bench" --benchmark_format=json --benchmark_min_time=1 > "$work/ours.json" 2> /dev/null

PYTHONPATH="$root/bench" /usr/bin/python3 - "$work" "$frames" "${cases[@]}" <<'PY'
import json, subprocess, sys, time
from timing import best_time
work, frames, cases = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
ours = {b["name"]: b["MP/s"] for b in json.load(open(f"{work}/ours.json"))["benchmarks"]}
bench_of = {"rle_grey16": "BM_RleDecodeGrey16", "rle_rgb8": "BM_RleDecodeRgb8",
            "jpeg_sv1": "BM_LosslessDecodeGrey16Sv1", "jpeg_sv6": "BM_LosslessDecodeGrey16Sv6"}

print(f"{'frame':<12} {'ours MP/s':>10} {'DCMTK MP/s':>11} {'ratio':>7}")
for case in cases:
    name, _, _, decoder = case.split("|")
    one = best_time([decoder, f"{work}/{name}_1.dcm", f"{work}/out.dcm"])
    many = best_time([decoder, f"{work}/{name}_{frames}.dcm", f"{work}/out.dcm"])
    dcmtk = 0.262144 * (frames - 1) / max(many - one, 1e-9)
    mine = ours[bench_of[name]]
    print(f"{name:<12} {mine:>10.1f} {dcmtk:>11.1f} {mine / dcmtk:>6.2f}x")
PY
