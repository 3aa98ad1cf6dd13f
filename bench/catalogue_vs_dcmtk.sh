#!/usr/bin/env bash
# Cataloguing speed of `dicomtool catalogue` beside DCMTK's dcmmkdir, and
# reading the DICOMDIR into a patient list beside dicom3tools' dcdirdmp, on
# the same synthetic series, in one run.
# Makes 500 CT files (bench/make_ct_series.py, the generator of
# bench/scan_vs_dcmtk.sh, with DICOM file names) and times, best of several
# runs with a warm file cache:
#   - dicomtool catalogue DIR    (DICOMDIR and "StatInfo.dat" written)
#   - dcmmkdir +r                 (DCMTK, the DICOMDIR of the same files)
#   - dicomtool patients DICOMDIR (the list with every record, output to /dev/null)
#   - dcdirdmp DICOMDIR           (dicom3tools, output to /dev/null)
# and prints the ratios (theirs / ours; above 1 is faster). Goals: catalogue
# at least 2x faster than dcmmkdir, patients at least as fast as dcdirdmp.
# Usage: bench/catalogue_vs_dcmtk.sh [build folder, default build] [files, default 500]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
count="${2:-500}"
tool="$build/tools/dicomtool"
[ -x "$tool" ] || { echo "no $tool: build first (./run.sh's cmake line, or cmake --build build --target dicomtool)" >&2; exit 1; }
for program in dcmmkdir dcdirdmp; do
  command -v "$program" > /dev/null || { echo "$program is not installed" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/set/SE000001" "$work/dcmtk"
/usr/bin/python3 "$root/bench/make_ct_series.py" "$work/set/SE000001" "$count"

PYTHONPATH="$root/bench" /usr/bin/python3 - "$tool" "$work" "$count" <<'PY'
import subprocess, sys
from timing import best_time
tool, work, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
folder = f"{work}/set"
dicomdir = f"{folder}/DICOMDIR"
# Each run starts from the files alone, as the first one does.
ours = ["sh", "-c", f'rm -f "{folder}/DICOMDIR" "{folder}/StatInfo.dat" && exec "{tool}" catalogue "{folder}"']
dcmtk = ["sh", "-c", f'cd "{folder}" && exec dcmmkdir -q +r +D "{work}/dcmtk/DICOMDIR" SE000001']
out = subprocess.run(ours[:2] + [ours[2] + " 2>&1"], check=True, capture_output=True, text=True).stdout
assert out.startswith(f"files\t{count}\tadded\t{count}\t"), out
subprocess.run(dcmtk, check=True)
catalogue, mkdir = best_time(ours), best_time(dcmtk)
subprocess.run(ours, check=True, stdout=subprocess.DEVNULL)
listing = subprocess.run([tool, "patients", dicomdir], check=True, capture_output=True, text=True).stdout
assert sum(line.strip().startswith("file\t") for line in listing.splitlines()) == count, listing[-300:]
patients = best_time([tool, "patients", dicomdir], warm=True)
dump = best_time(["dcdirdmp", dicomdir], warm=True)
print(f"{'task':<10} {'ours s':>8} {'theirs s':>9} {'ratio':>7} goal")
print(f"{'catalogue':<10} {catalogue:>8.3f} {mkdir:>9.3f} {mkdir / catalogue:>6.2f}x at least 2x vs dcmmkdir "
      f"({'met' if mkdir / catalogue >= 2 else 'NOT met'})")
print(f"{'patients':<10} {patients:>8.3f} {dump:>9.3f} {dump / patients:>6.2f}x at least 1x vs dcdirdmp "
      f"({'met' if dump / patients >= 1 else 'NOT met'})")
PY
