#!/usr/bin/python3
"""Reference of the ellipse statistics of the measurements, in numpy.

  ellipse_reference.py OUT.dcm MINX MINY MAXX MAXY

writes with pydicom a signed 16-bit CT image of 64 x 48 pixels (seeded
random samples, rescale intercept -1024) and prints the mean and the
standard deviation (n - 1) of its modality values inside the ellipse of
that box, and the pixel count: the pixels strictly inside the ellipse whose
foci lie on the box's longer axis, within the image.
"""
import math
import sys

import numpy as np
import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

COLUMNS, ROWS, INTERCEPT = 64, 48, -1024


def write_ct(path):
    rng = np.random.default_rng(29)
    samples = rng.integers(-2000, 3000, size=(ROWS, COLUMNS), dtype=np.int16)
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.2"
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = Dataset()
    ds.file_meta = meta
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.Modality = "CT"
    ds.Rows, ds.Columns = ROWS, COLUMNS
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit = 16, 16, 15
    ds.PixelRepresentation = 1
    ds.RescaleIntercept, ds.RescaleSlope = INTERCEPT, 1
    ds.PixelData = samples.astype("<i2").tobytes()
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(path, write_like_original=False)
    return samples.astype(np.int64) + INTERCEPT


def main():
    path = sys.argv[1]
    min_x, min_y, max_x, max_y = (int(v) for v in sys.argv[2:6])
    values = write_ct(path)
    w, h = max_x - min_x, max_y - min_y
    wide = w >= h
    major = float(w if wide else h)
    cx, cy = float(math.trunc((max_x + min_x) / 2)), float(math.trunc((max_y + min_y) / 2))
    a, b = (w if wide else h) / 2.0, (h if wide else w) / 2.0
    f = math.sqrt(max(0.0, a * a - b * b))
    f1, f2 = ((cx - f, cy), (cx + f, cy)) if wide else ((cx, cy - f), (cx, cy + f))
    ys, xs = np.mgrid[0:ROWS, 0:COLUMNS].astype(np.float64)
    inside = (np.hypot(xs - f1[0], ys - f1[1]) + np.hypot(xs - f2[0], ys - f2[1])) < major
    inside &= (xs >= min_x) & (xs <= max_x) & (ys >= min_y) & (ys <= max_y)
    chosen = values[inside].astype(np.float64)
    print("%.17g %.17g %d" % (chosen.mean(), chosen.std(ddof=1), chosen.size))


if __name__ == "__main__":
    main()
