#!/usr/bin/env bash
# Speed of reading a series from a remote server beside a raw loopback
# transfer, in one run. Writes a series of COUNT images (512 x 512, 16 bits)
# as one file set, starts build/tools/pylaxon-test-server on it at 127.0.0.2,
# then times
#   - the remote client reading every file whole, one 215 at a time
#     (build/bench/bench_remote);
#   - the same files' bytes sent through one loopback TCP connection into a
#     reader that throws them away (/usr/bin/python3's socket module);
# and prints the ratio (ours / raw; the goal is at most 2).
# Usage: bench/remote_vs_tcp.sh [build folder, default build] [images, default 500]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
count="${2:-500}"
bench="$build/bench/bench_remote"
server="$build/tools/pylaxon-test-server"
for program in "$bench" "$server"; do
  [ -x "$program" ] || { echo "no $program: build first (cmake --build $build)" >&2; exit 1; }
done
work="$(mktemp -d)"
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
series="$work/served/series"
mkdir -p "$series"

/usr/bin/python3 - "$series" "$count" <<'PY'
import sys
import numpy as np
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian
folder, count = sys.argv[1], int(sys.argv[2])
pixels = (np.arange(512 * 512, dtype=np.uint32) % 4096).astype(np.uint16).tobytes()
for i in range(1, count + 1):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.2"
    meta.MediaStorageSOPInstanceUID = f"1.2.826.0.1.3680043.9.7.{i}"
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = Dataset()
    ds.file_meta = meta
    ds.SOPClassUID, ds.SOPInstanceUID = meta.MediaStorageSOPClassUID, meta.MediaStorageSOPInstanceUID
    ds.PatientName, ds.PatientID, ds.Modality = "BENCH^REMOTE", "B1", "CT"
    ds.StudyInstanceUID, ds.SeriesInstanceUID = "1.2.826.0.1.3680043.9.7", "1.2.826.0.1.3680043.9.7.0"
    ds.InstanceNumber, ds.Rows, ds.Columns = i, 512, 512
    ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 0
    ds.PixelData = pixels
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(f"{folder}/IM{i:04d}", write_like_original=False)
PY

"$server" --address 127.0.0.2 --port 0 "$work/served" > "$work/server.out" 2> "$work/server.err" &
pid=$!
for _ in $(seq 100); do grep -q '^listening on' "$work/server.out" && break; sleep 0.05; done
port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$work/server.out")
[ -n "$port" ] || { echo "the test server did not start: $(cat "$work/server.err")" >&2; exit 1; }

NUV_REMOTE_ADDRESS=127.0.0.2 NUV_REMOTE_PORT="$port" NUV_REMOTE_SERIES="$(cd "$series" && pwd -P)" \
  "$bench" --benchmark_format=json --benchmark_min_time=1 --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true > "$work/ours.json"

/usr/bin/python3 - "$series" "$work/ours.json" <<'PY'
import json, os, socket, sys, threading, time
folder, ours_json = sys.argv[1], sys.argv[2]
names = sorted(os.path.join(folder, n) for n in os.listdir(folder))
total = sum(os.path.getsize(n) for n in names)

def raw():
    """The files read and sent through one loopback connection into a reader that drops them."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    got = [0]
    def drain():
        conn, _ = listener.accept()
        with conn:
            while True:
                chunk = conn.recv(1 << 20)
                if not chunk:
                    break
                got[0] += len(chunk)
    reader = threading.Thread(target=drain)
    reader.start()
    start = time.perf_counter()
    with socket.create_connection(listener.getsockname()) as out:
        for name in names:
            with open(name, "rb") as f:
                out.sendall(f.read())
    reader.join()
    elapsed = time.perf_counter() - start
    listener.close()
    assert got[0] == total, (got[0], total)
    return elapsed

best = min(raw() for _ in range(5))
runs = [b for b in json.load(open(ours_json))["benchmarks"] if b.get("aggregate_name") == "median"]
bench = runs[0] if runs else json.load(open(ours_json))["benchmarks"][0]
if bench.get("error_occurred"):
    sys.exit("bench_remote: " + bench.get("error_message", "failed"))
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[bench["time_unit"]]
ours = bench["real_time"] * scale
assert int(bench["series_bytes"]) == total, f"read {int(bench['series_bytes'])} bytes of {total}"
ratio = ours / best
print(f"{'files':>6} {'MiB':>7} {'ours ms':>9} {'raw TCP ms':>11} {'ratio':>7}")
print(f"{len(names):>6} {total / 2**20:>7.1f} {ours * 1e3:>9.1f} {best * 1e3:>11.1f} {ratio:>6.2f}x")
print(f"goal: at most 2x ({'met' if ratio <= 2 else 'NOT met'})")
PY
