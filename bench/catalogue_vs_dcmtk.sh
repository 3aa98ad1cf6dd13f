#!/usr/bin/env bash
# Cataloguing speed of `dicomtool catalogue` as folders grow, beside DCMTK's
# dcmmkdir, and reading the DICOMDIR into a patient list beside dicom3tools'
# dcdirdmp, on the same synthetic series, in one run.
# Makes one CT series (bench/make_ct_series.py, the generator of
# bench/scan_vs_dcmtk.sh, with DICOM file names; 64 x 64 images, as only the
# headers and the frame places are read) and catalogues its first 500, 2,000,
# 8,000 and 16,000 files, best of several runs with a warm file cache:
#   - dicomtool catalogue DIR    (DICOMDIR and "StatInfo.dat" written)
#   - dcmmkdir +r                 (DCMTK, the DICOMDIR of the same files; at
#                                  500 and 2,000 files only, as it takes
#                                  minutes beyond)
#   - dicomtool patients DICOMDIR (the list with every record, output to /dev/null)
#   - dcdirdmp DICOMDIR           (dicom3tools, output to /dev/null)
# and prints the time per file at each size and the ratios (theirs / ours;
# above 1 is faster). Goals: the time per file flat (at 16,000 files at most
# 1.5 times that at 500, and 2,000 files within 6 times the time of 500),
# catalogue at least 2x faster than dcmmkdir at 2,000 files, patients at
# least as fast as dcdirdmp.
# Usage: bench/catalogue_vs_dcmtk.sh [build folder, default build] [sizes, default "500 2000 8000 16000"]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
sizes="${2:-500 2000 8000 16000}"
tool="$build/tools/dicomtool"
[ -x "$tool" ] || { echo "no $tool: build first (./run.sh's cmake line, or cmake --build build --target dicomtool)" >&2; exit 1; }
for program in dcmmkdir dcdirdmp; do
  command -v "$program" > /dev/null || { echo "$program is not installed" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
most=0
for n in $sizes; do [ "$n" -gt "$most" ] && most=$n; done
mkdir -p "$work/all"
/usr/bin/python3 "$root/bench/make_ct_series.py" "$work/all" "$most" 64
# Each size's folder holds links to the first files of the one series.
for n in $sizes; do
  mkdir -p "$work/set$n/SE000001" "$work/dcmtk$n"
  (cd "$work/all" && ls | sort | sed -n "1,${n}p" | xargs -I{} ln {} "$work/set$n/SE000001/{}")
done

PYTHONPATH="$root/bench" /usr/bin/python3 - "$tool" "$work" $sizes <<'PY'
import subprocess, sys
from timing import best_time
tool, work, sizes = sys.argv[1], sys.argv[2], [int(n) for n in sys.argv[3:]]
catalogue, mkdir, patients, dump = {}, {}, {}, {}
for count in sizes:
    folder = f"{work}/set{count}"
    dicomdir = f"{folder}/DICOMDIR"
    # Each run starts from the files alone, as the first one does.
    ours = ["sh", "-c", f'rm -f "{folder}/DICOMDIR" "{folder}/StatInfo.dat" && exec "{tool}" catalogue "{folder}"']
    out = subprocess.run(ours[:2] + [ours[2] + " 2>&1"], check=True, capture_output=True, text=True).stdout
    assert out.startswith(f"files\t{count}\tadded\t{count}\t"), out
    runs = 5 if count <= 2000 else 2
    catalogue[count] = best_time(ours, runs=runs)
    if count <= 2000:
        dcmtk = ["sh", "-c", f'cd "{folder}" && exec dcmmkdir -q +r +D "{work}/dcmtk{count}/DICOMDIR" SE000001']
        mkdir[count] = best_time(dcmtk, runs=3)
    subprocess.run(ours, check=True, stdout=subprocess.DEVNULL)
    listing = subprocess.run([tool, "patients", dicomdir], check=True, capture_output=True, text=True).stdout
    assert sum(line.strip().startswith("file\t") for line in listing.splitlines()) == count, listing[-300:]
    patients[count] = best_time([tool, "patients", dicomdir], warm=True, runs=runs)
    dump[count] = best_time(["dcdirdmp", dicomdir], warm=True, runs=runs)

print(f"{'files':>6} {'catalogue s':>12} {'us/file':>8} {'dcmmkdir s':>11} {'ratio':>6} "
      f"{'patients s':>11} {'dcdirdmp s':>11} {'ratio':>6}")
for count in sizes:
    theirs = f"{mkdir[count]:>11.3f} {mkdir[count] / catalogue[count]:>5.2f}x" if count in mkdir else f"{'-':>11} {'-':>6}"
    print(f"{count:>6} {catalogue[count]:>12.3f} {catalogue[count] / count * 1e6:>8.1f} {theirs} "
          f"{patients[count]:>11.3f} {dump[count]:>11.3f} {dump[count] / patients[count]:>5.2f}x")
first, last = sizes[0], sizes[-1]
flat = (catalogue[last] / last) / (catalogue[first] / first)
print(f"time per file at {last} over that at {first}: {flat:.2f} (goal: at most 1.5; "
      f"{'met' if flat <= 1.5 else 'NOT met'})")
if 500 in catalogue and 2000 in catalogue:
    grow = catalogue[2000] / catalogue[500]
    print(f"2000 files over 500: {grow:.2f}x the time (goal: at most 6; {'met' if grow <= 6 else 'NOT met'})")
if 2000 in mkdir:
    ratio = mkdir[2000] / catalogue[2000]
    print(f"catalogue at 2000 files: {ratio:.2f}x faster than dcmmkdir (goal: at least 2; "
          f"{'met' if ratio >= 2 else 'NOT met'})")
worst = min(dump[n] / patients[n] for n in sizes)
print(f"patients: at least {worst:.2f}x as fast as dcdirdmp (goal: at least 1; {'met' if worst >= 1 else 'NOT met'})")
PY
