#!/usr/bin/python3
"""Native explicit little-endian images for the pixel-data tests: NAME.dcm, and
NAME.raw with the pixels a decoder should give (all frames, colour interleaved,
16-bit samples as little-endian words). Argument 1: the folder to write to."""
import os
import sys

import numpy as np
from pydicom.uid import ExplicitVRLittleEndian

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
from dicomframes import make_dataset  # noqa: E402


def make(folder, name, rows, cols, spp, alloc, stored, planar, frames, smooth=False):
    rng = np.random.default_rng(len(name) * 7 + rows)
    top = (1 << stored) - 1
    y, x = np.mgrid[0:rows, 0:cols]
    pix = np.empty((frames, rows, cols, spp), dtype=np.int64)
    for f in range(frames):
        for c in range(spp):
            grad = (x * 7 + y * 5 + f * 31 + c * 50) * top // (7 * cols + 5 * rows + 200)
            if smooth:
                img = grad
            else:
                img = np.where((x // 8 + y // 8) % 3 == 0, grad, rng.integers(0, top + 1, size=(rows, cols)))
                img[0:4, 0:4] = 0
                img[0:4, 4:8] = top
            pix[f, :, :, c] = np.clip(img, 0, top)
    dt = np.uint8 if alloc == 8 else np.dtype('<u2')
    inter = pix.astype(dt)
    if spp == 3 and planar:
        native = np.ascontiguousarray(inter.transpose(0, 3, 1, 2))
    else:
        native = inter
    ds = make_dataset(rows, cols, spp, alloc, stored, planar, ExplicitVRLittleEndian, frames)
    ds.PixelData = native.tobytes()
    ds.save_as(f"{folder}/{name}.dcm", write_like_original=False)
    with open(f"{folder}/{name}.raw", "wb") as f:
        f.write(inter.tobytes())


folder = sys.argv[1]
make(folder, "g8", 30, 41, 1, 8, 8, 0, 2)
make(folder, "g12", 23, 37, 1, 16, 12, 0, 1)
make(folder, "g16", 23, 37, 1, 16, 16, 0, 1)
make(folder, "g16s8", 20, 31, 1, 16, 8, 0, 1)
make(folder, "rgb", 21, 33, 3, 8, 8, 0, 2)
make(folder, "rgbp", 21, 33, 3, 8, 8, 1, 1)
make(folder, "big12", 64, 64, 1, 16, 12, 0, 2)
make(folder, "four12", 19, 25, 1, 16, 12, 0, 4)
make(folder, "smooth8", 32, 48, 1, 8, 8, 0, 1, smooth=True)
make(folder, "smoothrgb", 32, 48, 3, 8, 8, 0, 1, smooth=True)
