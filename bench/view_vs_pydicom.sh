#!/usr/bin/env bash
# The whole view path beside the reference decoders, in one run, over 500 CT
# images of 512 x 512 x 16 bits catalogued into one file set:
# - ours: view_series (offscreen; the program's sources, file-load queue,
#   packages and slots): View of the series, then stepping until every image
#   was in memory and drawn; the system's fixed waits (local results, the
#   completion poll, the show) run on a clock that fires at once and are
#   printed apart;
# - pydicom + numpy decoding the 500 files in one process (and one file alone);
# - dcm2pnm once per file.
# Goals: ours at least 5x faster than the faster reference; View to the first
# image no slower than pydicom decoding one file.
# Usage: bench/view_vs_pydicom.sh [build folder, default build] [count, default 500]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
count="${2:-500}"
program="$build/bench/view_series"
dicomtool="$build/tools/dicomtool"
python=/usr/bin/python3
for tool in "$program" "$dicomtool"; do
    [ -x "$tool" ] || { echo "no $tool: build with NUV_BUILD_BENCH=ON" >&2; exit 1; }
done
command -v dcm2pnm > /dev/null || { echo "dcm2pnm (DCMTK) is needed" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$python" "$root/bench/make_ct_series.py" "$work" "$count"
"$dicomtool" catalogue "$work" > /dev/null

ours="$(cd "$work" && XDG_CONFIG_HOME="$work/.config" XDG_CACHE_HOME="$work/.cache" QT_QPA_PLATFORM=offscreen \
    "$program" 2> /dev/null)"

pydicom_all="$("$python" - "$work" <<'PY'
import glob, sys, time
import numpy, pydicom
files = sorted(glob.glob(sys.argv[1] + "/IM*"))
start = time.perf_counter()
pydicom.dcmread(files[0]).pixel_array.astype(numpy.float32)
one = time.perf_counter() - start
start = time.perf_counter()
for name in files:
    pydicom.dcmread(name).pixel_array.astype(numpy.float32)
print(f"{time.perf_counter() - start:.6f} {one:.6f}")
PY
)"

dcm2pnm_all="$("$python" - "$work" <<'PY'
import glob, os, subprocess, sys, time
files = sorted(glob.glob(sys.argv[1] + "/IM*"))
out = os.path.join(sys.argv[1], "out.pgm")
start = time.perf_counter()
for name in files:
    subprocess.run(["dcm2pnm", "--write-raw-pnm", name, out], check=True, stdout=subprocess.DEVNULL)
print(f"{time.perf_counter() - start:.6f}")
PY
)"

"$python" - "$ours" "$pydicom_all" "$dcm2pnm_all" <<'PY'
import sys
ours = dict(line.split() for line in sys.argv[1].splitlines())
pydicom_all, pydicom_one = map(float, sys.argv[2].split())
dcm2pnm_all = float(sys.argv[3])
images = int(ours["images"])
first, everything, waits = float(ours["first_image_s"]), float(ours["all_images_s"]), int(ours["waits_ms"])
best = min(pydicom_all, dcm2pnm_all)
print(f"{images} images of 512 x 512 x 16 bits")
print(f"ours (View, then every image in memory and drawn): {everything:.3f} s; "
      f"the fixed waits on the clock would add {waits / 1000:.1f} s")
print(f"pydicom + numpy, {images} files in one process: {pydicom_all:.3f} s")
print(f"dcm2pnm once per file: {dcm2pnm_all:.3f} s")
print(f"faster reference / ours: {best / everything:.2f}x (goal >= 5x)")
print(f"View to first image: {first * 1000:.1f} ms; pydicom decoding one file: {pydicom_one * 1000:.1f} ms "
      f"(goal: ours no slower)")
PY
