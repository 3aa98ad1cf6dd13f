#!/usr/bin/env bash
# The information window's element grid beside dcmdump, in one run: the
# listing of a generated file of about 20,000 elements (a content sequence of
# short text items) put into a fresh grid and searched down to its last row's
# text, against dcmdump printing the same file. Goal: no slower than dcmdump
# (ratio <= 1). The read and listing of the file, which the window's fill
# starts from, is printed beside it.
# Usage: bench/info_frame.sh [build folder, default build]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
bench="$build/bench/info_frame"
[ -x "$bench" ] || { echo "no $bench: build with NUV_BUILD_BENCH=ON" >&2; exit 1; }
command -v dcmdump > /dev/null || { echo "no dcmdump (dcmtk)" >&2; exit 1; }
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
file="$dir/info.dcm"
# 13 rows of the file's own elements and four a content item.
/usr/bin/python3 - "$file" 4997 <<'PY'
import sys
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian, generate_uid
count = int(sys.argv[2])
ds = Dataset()
ds.PatientName = "INFO^BENCH"
ds.PatientID = "B1"
ds.Modality = "SR"
ds.SOPClassUID = "1.2.840.10008.5.1.4.1.1.88.11"
ds.SOPInstanceUID = generate_uid()
items = []
for i in range(count):
    item = Dataset()
    item.RelationshipType = "CONTAINS"
    item.ValueType = "TEXT"
    item.TextValue = "finding %d" % i if i < count - 1 else "LAST FINDING"
    items.append(item)
ds.ContentSequence = Sequence(items)
ds.file_meta = FileMetaDataset()
ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
ds.file_meta.MediaStorageSOPClassUID = ds.SOPClassUID
ds.file_meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
ds.is_little_endian = True
ds.is_implicit_VR = False
ds.save_as(sys.argv[1], write_like_original=False)
PY
out="$dir/bench.json"
QT_QPA_PLATFORM=offscreen "$bench" --benchmark_format=json --benchmark_min_time=1 "$file" "LAST FINDING" > "$out" 2> /dev/null
PYTHONPATH="$root/bench" /usr/bin/python3 - "$out" "$file" <<'PY'
import json, sys
from timing import best_time
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
def seconds(name):
    b = runs[name]
    return b["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
fill, listing = seconds("BM_FillAndSearch"), seconds("BM_Listing")
dcmdump = best_time(["dcmdump", "+L", sys.argv[2]], runs=5, warm=True)
rows = int(runs["BM_FillAndSearch"]["rows"])
print(f"info frame: {rows} rows filled and searched to the last in {fill * 1e3:.1f} ms; "
      f"dcmdump {dcmdump * 1e3:.1f} ms: {fill / dcmdump:.2f}x (goal <= 1)")
print(f"the listing it is filled from (file read and listed): {listing * 1e3:.1f} ms: {listing / dcmdump:.2f}x dcmdump")
PY
