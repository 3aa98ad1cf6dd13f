#!/usr/bin/env bash
# Header reading speed of `dicomtool scan` beside DCMTK's dcmdump and GDCM's
# gdcmscanner, on the same synthetic series, in one run.
# Makes 500 CT files (512 x 512, 16 bits, explicit VR little endian; pydicom)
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

PYTHONPATH="$root/tools" /usr/bin/python3 - "$work/native" "$count" <<'PY'
import sys
import numpy as np
from pydicom.dataset import Dataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian, generate_uid
from dicomframes import make_dataset

folder, count = sys.argv[1], int(sys.argv[2])
CT = "1.2.840.10008.5.1.4.1.1.2"
study, series, frame = generate_uid(), generate_uid(), generate_uid()
y, x = np.mgrid[0:512, 0:512]
rng = np.random.default_rng(1)
for i in range(count):
    ds = make_dataset(512, 512, 1, 16, 12, 0, ExplicitVRLittleEndian, 1)
    ds.file_meta.MediaStorageSOPClassUID = ds.SOPClassUID = CT
    ds.SpecificCharacterSet = "ISO_IR 100"
    ds.ImageType = ["ORIGINAL", "PRIMARY", "AXIAL"]
    ds.StudyDate = ds.SeriesDate = ds.ContentDate = "20240611"
    ds.StudyTime = ds.SeriesTime = ds.ContentTime = "101500.000000"
    ds.AccessionNumber, ds.Modality, ds.Manufacturer = "A12345", "CT", "Bench"
    ds.InstitutionName, ds.ReferringPhysicianName = "General Hospital", "Doe^John"
    ds.StudyDescription, ds.SeriesDescription = "CT CHEST", "AXIAL 1.25"
    ds.PatientName, ds.PatientID, ds.PatientBirthDate, ds.PatientSex = "Bench^Patient", "P0001", "19600101", "O"
    ds.SliceThickness, ds.KVP = "1.25", "120"
    ds.ProcedureCodeSequence = Sequence([Dataset()])
    ds.ProcedureCodeSequence[0].CodeValue = "CT001"
    ds.ProcedureCodeSequence[0].CodingSchemeDesignator = "L"
    ds.ProcedureCodeSequence[0].CodeMeaning = "CT chest"
    ds.StudyInstanceUID, ds.SeriesInstanceUID, ds.FrameOfReferenceUID = study, series, frame
    ds.StudyID, ds.SeriesNumber, ds.InstanceNumber = "1", "2", str(i + 1)
    ds.ImagePositionPatient = ["-250", "-250", f"{-i * 1.25:.2f}"]
    ds.ImageOrientationPatient = ["1", "0", "0", "0", "1", "0"]
    ds.SliceLocation = f"{-i * 1.25:.2f}"
    ds.PixelSpacing = ["0.7", "0.7"]
    ds.WindowCenter, ds.WindowWidth = "40", "400"
    ds.RescaleIntercept, ds.RescaleSlope = "-1024", "1"
    image = ((x * 3 + y * 2 + i) % 4096).astype("<u2")
    image[::7, ::5] = rng.integers(0, 4096, size=image[::7, ::5].shape)
    ds.PixelData = image.tobytes()
    ds.save_as(f"{folder}/CT{i:04d}.dcm", write_like_original=False)
PY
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
