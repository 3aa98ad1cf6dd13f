#!/usr/bin/python3
"""Speed of the MPR plane fills beside numpy, in one run.

bench_mpr writes a 512 x 512 x 400 volume of signed 16-bit slices and its
planes (axial, coronal, sagittal; one slice, or a 50-slice slab by maximum or
mean, uniform or faded); numpy computes the same planes from the volume, the
script checks that every plane is identical, then times numpy per case and
prints our speed as a multiple of numpy's (goal: at least 2x in every case).
Each side's time is the best of a few batches, a batch timed as the mean of
its calls. numpy's one-slice planes are copies (as ours are), not views.

numpy's planes, with vol the volume as (slice, row, column), p the plane's
position and N the slab's length:
  axial    vol[p : p + N]                         slab over the slices
  coronal  vol[:, p : p + N, :]                   slab over the rows
  sagittal vol[:, ::-1, p - N + 1 : p + 1][..., ::-1]  slab leftward over the columns
Faded slabs weigh value j of N by (N - j) / N (the axial faded maximum by
(N - j) / (N - 1)); every division truncates toward zero.

Usage: bench/mpr_vs_numpy.py [build folder, default build]
"""
import json
import os
import subprocess
import sys
import tempfile
import timeit

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MODES = ["one slice", "uniform MIP", "faded MIP", "uniform mean", "faded mean"]
PLANES = ["axial", "coronal", "sagittal"]
REPEATS = 5
BATCH = 0.2


def tdiv(a, d):
    """a / d truncated toward zero, elementwise, in int32."""
    q = np.abs(a) // d
    return np.where(a < 0, -q, q).astype(np.int32)


def combine(slab, mode, faded_max_divisor):
    """slab: (N, ...) int16 values, value 0 first; the int16 plane."""
    n = slab.shape[0]
    if mode == 0 or n == 1:
        return slab[0].copy()
    if mode == 1:
        return slab.max(axis=0)
    wide = slab.astype(np.int32)
    if mode == 3:
        return tdiv(wide.sum(axis=0), n).astype(np.int16)
    weights = (n - np.arange(n, dtype=np.int32)).reshape((n,) + (1,) * (slab.ndim - 1))
    if mode == 2:
        out = wide[0]
        rest = tdiv(wide[1:] * weights[1:], faded_max_divisor)
        return np.maximum(out, rest.max(axis=0)).astype(np.int16)
    acc = wide[0] + tdiv(wide[1:] * weights[1:], n).sum(axis=0)
    return tdiv(2 * acc, n + 1).astype(np.int16)


def plane(vol, kind, mode, position, slab):
    depth = 1 if mode == 0 else slab
    if kind == 0:
        n = min(position + depth, vol.shape[0]) - position
        return combine(vol[position:position + n], mode, n - 1)
    if kind == 1:
        n = min(position + depth, vol.shape[1]) - position
        return combine(np.moveaxis(vol[:, position:position + n, :], 1, 0), mode, n)
    n = min(depth, position + 1)
    # value j: column position - j of each slice, the slice's rows bottom up
    columns = vol[:, ::-1, position - n + 1:position + 1][:, :, ::-1]
    return combine(np.moveaxis(columns, 2, 0), mode, n)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
    bench = os.path.join(build, "bench", "bench_mpr")
    if not os.access(bench, os.X_OK):
        sys.exit(f"no {bench}: build with NUV_BUILD_BENCH=ON")
    with tempfile.TemporaryDirectory() as work:
        sizes = subprocess.run([bench, "--write", work], check=True, capture_output=True, text=True).stdout.split()
        columns, rows, slices, slab, *positions = (int(v) for v in sizes)
        vol = np.fromfile(os.path.join(work, "volume.raw"), dtype="<i2").reshape(slices, rows, columns)
        for kind in range(3):
            for mode in range(5):
                ours = np.fromfile(os.path.join(work, f"plane_{kind}_{mode}.raw"), dtype="<i2")
                theirs = plane(vol, kind, mode, positions[kind], slab).ravel()
                if ours.shape != theirs.shape or not np.array_equal(ours, theirs):
                    bad = np.flatnonzero(ours != theirs)[:5] if ours.shape == theirs.shape else "shape"
                    sys.exit(f"{PLANES[kind]} {MODES[mode]}: the planes differ (first at {bad})")
        print("every plane equals numpy's")

    # Both sides alike: the best of REPEATS batches, each timed as the mean of
    # its calls (a batch of about BATCH seconds), so neither side's figure
    # is a lucky single call on a busy machine.
    out = subprocess.run([bench, "--benchmark_format=json", f"--benchmark_min_time={BATCH}",
                          f"--benchmark_repetitions={REPEATS}"], check=True, capture_output=True, text=True).stdout
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    best = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type", "iteration") == "iteration":
            name = b.get("run_name", b["name"]).removesuffix("/real_time")
            seconds = b["real_time"] * scale[b["time_unit"]]
            best[name] = min(best.get(name, seconds), seconds)
    worst = None
    for kind in range(3):
        for mode in range(5):
            ours = best[f"BM_Fill/{kind}/{mode}"]
            call = lambda: plane(vol, kind, mode, positions[kind], slab)  # noqa: E731
            number = max(1, int(BATCH / min(timeit.repeat(call, number=1, repeat=3))))
            theirs = min(timeit.repeat(call, number=number, repeat=REPEATS)) / number
            ratio = theirs / ours
            worst = ratio if worst is None else min(worst, ratio)
            print(f"{PLANES[kind]:9s} {MODES[mode]:13s}: ours {ours * 1e3:9.3f} ms, numpy {theirs * 1e3:9.3f} ms: "
                  f"{ratio:6.1f}x numpy (goal >= 2x)")
    print(f"slowest case: {worst:.1f}x numpy")


if __name__ == "__main__":
    main()
