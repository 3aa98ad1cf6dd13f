#!/usr/bin/env bash
# Header reading speed of `dicomtool scan` beside DCMTK's dcmdump and GDCM's
# gdcmscanner, on the same synthetic series, in one run.
# Makes 500 CT files (512 x 512, 16 bits, explicit VR little endian; pydicom,
# bench/make_ct_series.py)
# and the same series in JPEG lossless (dcmcjpeg), then times, best of
# several runs with a warm file cache:
#   - dicomtool scan DIR          (every file's header, one process)
#   - dcmdump +sd +r DIR          (DCMTK, output to /dev/null)
#   - gdcmscanner -r -d DIR -t .. (GDCM, the tags a catalogue reads)
# and prints files per second and the ratios (ours / theirs; above 1 is faster).
# Usage: bench/scan_vs_dcmtk.sh [build folder, default build] [files, default 500]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
count="${2:-500}"
tool="$build/tools/dicomtool"
[ -x "$tool" ] || { echo "no $tool: build first (./run.sh's cmake line, or cmake --build build --target dicomtool)" >&2; exit 1; }
for program in dcmdump dcmcjpeg gdcmscanner; do
  command -v "$program" > /dev/null || { echo "$program is not installed" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/native" "$work/jpeg"

/usr/bin/python3 "$root/bench/make_ct_series.py" "$work/native" "$count"
ls "$work/native" | xargs -P "$(nproc)" -I{} dcmcjpeg +e1 "$work/native/{}" "$work/jpeg/{}"

PYTHONPATH="$root/bench" /usr/bin/python3 - "$tool" "$work" "$count" <<'PY'
import subprocess, sys
from timing import best_time
tool, work, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
tags = ["-t", "0010,0010", "-t", "0020,000d", "-t", "0020,000e", "-t", "0008,0018", "-t", "0020,0013",
        "-t", "0028,0010", "-t", "0028,1053"]

print(f"{'series':<8} {'ours files/s':>13} {'dcmdump':>10} {'gdcmscanner':>12} {'vs dcmdump':>11} {'vs gdcm':>9}")
worst = float("inf")
for series in ("native", "jpeg"):
    folder = f"{work}/{series}"
    out = subprocess.run([tool, "scan", folder], check=True, capture_output=True, text=True).stdout
    assert out == f"read\t{count}\nrefused\t0\n", out
    ours = best_time([tool, "scan", folder], warm=True)
    dcmtk = best_time(["dcmdump", "+sd", "+r", "-q", folder], warm=True)
    gdcm = best_time(["gdcmscanner", "-r", "-d", folder] + tags, warm=True)
    worst = min(worst, dcmtk / ours, gdcm / ours)
    print(f"{series:<8} {count / ours:>13.0f} {count / dcmtk:>10.0f} {count / gdcm:>12.0f} "
          f"{dcmtk / ours:>10.2f}x {gdcm / ours:>8.2f}x")
print(f"slowest ratio to the fastest other tool: {worst:.2f}x ({'met' if worst >= 1 else 'NOT met'}: at least 1)")
PY
