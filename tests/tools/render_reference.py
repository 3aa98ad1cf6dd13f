#!/usr/bin/python3
"""Reference of the viewer's render for the render tests, in numpy.

  render_reference.py reference FILE PGM [render options]
      renders FILE the way the viewer's pipeline is written down (MONOCHROME1
      inversion or YBR_FULL conversion, quarter turns and flips, visible
      rectangle, window table for grey images, plain or bilinear zoomed walk)
      and prints the largest difference from the PGM or PPM that
      `dicomtool render` wrote with the same options
  render_reference.py compare A.pgm B.pgm
      prints the largest difference of two PGM or PPM files over the columns
      and rows they share (the viewer renders a width rounded down to 4)
  render_reference.py values FILE RAW [FRAME]
      writes the frame's stored values as little-endian int32 to RAW and
      prints the rescale slope and intercept

  render_reference.py make KIND OUT [SOURCE]
      writes a native explicit little-endian test file: "interleaved" or
      "planar" RGB with the first frame of SOURCE, "ybr" (or "ybr-planar",
      planar configuration 1) a YBR_FULL image of ramps and saturated
      colours, "palette" a PALETTE COLOR image

Options: --frame N, --wl CENTER,WIDTH, --zoom Z, --rotate 0|90|180|270
(clockwise), --flip h|v, --size WxH.
"""
import math
import sys

import numpy as np
import pydicom


def read_pgm(path):
    data = open(path, "rb").read()
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    at += 1
    width, height = int(fields[1]), int(fields[2])
    if fields[0] == b"P6":
        return np.frombuffer(data[at:at + width * height * 3], dtype=np.uint8).reshape(height, width, 3)
    return np.frombuffer(data[at:at + width * height], dtype=np.uint8).reshape(height, width)


def frame_of(ds, n):
    a = ds.pixel_array
    if int(getattr(ds, "NumberOfFrames", 1) or 1) > 1:
        a = a[n]
    return a


def read_slope(value):
    value = float(value)
    if not math.isfinite(value) or value <= 0 or value == -1.0:
        return 1.0
    return value


def read_intercept(value):
    value = float(value)
    if not math.isfinite(value) or value == -1.0:
        return 0.0
    return value


def trunc(x):
    return int(math.trunc(x))


def ybr_to_rgb(a):
    """YBR_FULL to RGB as the viewer converts it: float32, truncated, kept within 0..255."""
    y, cb, cr = (a[..., k].astype(np.float64) for k in range(3))
    red = (y + 1.402 * (cr - 128)).astype(np.float32)
    green = (y - 0.34414 * (cb - 128) - 0.71414 * (cr - 128)).astype(np.float32)
    blue = (y + 1.772 * (cb - 128)).astype(np.float32)
    return np.stack([np.clip(np.trunc(c), 0, 255) for c in (red, green, blue)], axis=-1).astype(np.int64)


def stored_frame(ds, n):
    """The frame's samples as the buffer holds them before its row reversal."""
    a = frame_of(ds, n).astype(np.int64)
    if int(ds.SamplesPerPixel) == 3:
        if ds.PhotometricInterpretation.strip() == "YBR_FULL":
            a = ybr_to_rgb(a)
        return a
    if ds.PhotometricInterpretation.strip() == "MONOCHROME1":
        bits = int(ds.BitsStored)
        width = int(ds.BitsAllocated)
        mask = ((1 << bits) - 1) & ((1 << width) - 1)
        raw = a & ((1 << width) - 1)
        raw = raw ^ mask
        if int(ds.PixelRepresentation) == 1:
            raw = np.where(raw >= (1 << (width - 1)), raw - (1 << width), raw)
        a = raw
    return a


def window_of(ds, wl):
    slope = read_slope(getattr(ds, "RescaleSlope", 1.0))
    intercept = read_intercept(getattr(ds, "RescaleIntercept", 0.0))
    if wl is not None:
        centre, width = wl
        bits = int(ds.BitsStored)
        maximum = trunc(((1 << bits) - 1) * slope)
        width = max(1, width)
        width = min(width, maximum)
    elif "WindowCenter" in ds and "WindowWidth" in ds:
        c, w = ds.WindowCenter, ds.WindowWidth
        c = c[0] if isinstance(c, pydicom.multival.MultiValue) else c
        w = w[0] if isinstance(w, pydicom.multival.MultiValue) else w
        centre, width = trunc(float(c)), trunc(float(w))
    else:
        bits = int(ds.BitsStored)
        width = trunc(((1 << bits) - 1) * slope)
        centre = trunc(trunc(width / 2) + intercept)
    w = trunc(width / slope)
    m = trunc((centre - intercept) / slope)
    half = trunc(w / 2) if w >= 1 else 0
    low, high = m - half, m + half
    if high == low:
        high = low + 1
    return low, high


def levels(values, low, high):
    v = values.astype(np.int64)
    inside = ((v - low) * 255) // (high - low)
    return np.where(v < low, 0, np.where(v >= high, 255, inside)).astype(np.uint8)


class Geometry:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.cx, self.cy = width >> 1, height >> 1

    def rotate_right(self):
        self.cx, self.cy = self.height - self.cy - 1, self.cx
        self.width, self.height = self.height, self.width

    def rotate_left(self):
        self.cx, self.cy = self.cy, self.width - self.cx - 1
        self.width, self.height = self.height, self.width

    def flip_h(self):
        self.cx = self.width - self.cx - 1

    def flip_v(self):
        self.cy = self.height - self.cy - 1

    def rect(self, ww, wh, zoom):
        def span(window, size, centre):
            if not window < size * zoom:
                return 0, size
            length = trunc(window / zoom) & ~1
            last = length // 2 + centre
            first = last - length
            if last > size:
                first -= last - size
                last = size
            if first < 0:
                last -= first
                first = 0
            return first, last

        left, right = span(ww, self.width, self.cx)
        top, bottom = span(wh, self.height, self.cy)
        return left, top, right, bottom


def walk(mem, rect, zoom):
    """The bilinear walk over bottom-up memory; output rows bottom first."""
    height, width = mem.shape
    left, top, right, bottom = rect
    d = trunc(zoom * (right - left)) & ~3
    h = trunc(zoom * (bottom - top))
    inv = np.float32(1.0) / np.float32(zoom)
    n = max(d, h) + 4
    at = np.arange(n, dtype=np.float64) * np.float64(inv)
    whole = np.trunc(at)
    step = np.trunc(np.arange(1, n + 1, dtype=np.float64) * np.float64(inv) - whole).astype(np.int64)
    frac = (at - whole).astype(np.float32)
    xs = left + np.concatenate(([0], np.cumsum(step[:d - 1]))) if d > 0 else np.zeros(0, np.int64)
    ys = (height - bottom) + np.concatenate(([0], np.cumsum(step[:h - 1]))) if h > 0 else np.zeros(0, np.int64)
    fx = frac[:d][None, :]
    fy = frac[:h][:, None]
    p = fx * fy
    w00 = np.float32(1.0) - fy - fx + p
    w10 = fx - p
    w01 = fy - p
    w11 = p
    padded = np.zeros((height + 2, width + 2), dtype=np.float64)
    padded[:height, :width] = mem
    X = np.broadcast_to(xs[None, :], (h, d))
    Y = np.broadcast_to(ys[:, None], (h, d))
    inside = (X < width) & (Y < height)
    Xc = np.minimum(X, width)
    Yc = np.minimum(Y, height)
    s00 = padded[Yc, Xc]
    s10 = padded[Yc, Xc + 1]
    s11 = padded[Yc + 1, Xc + 1]
    s01 = padded[Yc + 1, Xc]
    value = s00 * w00.astype(np.float64)
    value = value + s10 * w10.astype(np.float64)
    value = value + s11 * w11.astype(np.float64)
    value = value + s01 * w01.astype(np.float64)
    value = np.where(inside, value, 0.0)
    return np.trunc(value).astype(np.int64)


def parse_options(words):
    options = {"frame": 0, "wl": None, "zoom": 1.0, "rotate": 0, "flip": None, "size": None}
    for i in range(0, len(words), 2):
        key, value = words[i][2:], words[i + 1]
        if key == "frame":
            options["frame"] = int(value)
        elif key == "wl":
            c, w = value.split(",")
            options["wl"] = (int(float(c)), int(float(w)))
        elif key == "zoom":
            options["zoom"] = float(np.float32(float(value)))
        elif key == "rotate":
            options["rotate"] = int(value)
        elif key == "flip":
            options["flip"] = value
        elif key == "size":
            w, h = value.split("x")
            options["size"] = (int(w), int(h))
    return options


def reference(path, options):
    ds = pydicom.dcmread(path)
    image = stored_frame(ds, options["frame"])
    geometry = Geometry(image.shape[1], image.shape[0])
    rotate = options["rotate"]
    if rotate == 90:
        image = np.rot90(image, k=-1)
        geometry.rotate_right()
    elif rotate == 180:
        image = np.rot90(image, k=2)
        geometry.flip_v()
        geometry.flip_h()
    elif rotate == 270:
        image = np.rot90(image, k=1)
        geometry.rotate_left()
    if options["flip"] == "h":
        image = np.fliplr(image)
        geometry.flip_h()
    elif options["flip"] == "v":
        image = np.flipud(image)
        geometry.flip_v()
    zoom = options["zoom"]
    if options["size"] is None:
        size = (math.ceil(geometry.width * zoom), math.ceil(geometry.height * zoom))
    else:
        size = options["size"]
    rect = geometry.rect(size[0], size[1], zoom)
    mem = np.flipud(image)
    left, top, right, bottom = rect
    def render(plane):
        if zoom == 1.0:
            d = (right - left) & ~3
            return plane[image.shape[0] - bottom:image.shape[0] - top, left:left + d]
        return walk(plane.astype(np.float64), rect, zoom)
    if mem.ndim == 3:
        return np.flipud(np.stack([np.clip(render(mem[..., k]), 0, 255) for k in range(3)], axis=-1)).astype(np.uint8)
    low, high = window_of(ds, options["wl"])
    return np.flipud(levels(render(mem), low, high))


def make(kind, out, source):
    from pydicom.dataset import Dataset, FileMetaDataset
    from pydicom.uid import ExplicitVRLittleEndian, generate_uid
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = Dataset()
    ds.file_meta = meta
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.Modality = "OT"
    ds.SamplesPerPixel = 3
    ds.BitsAllocated = 8
    ds.BitsStored = 8
    ds.HighBit = 7
    ds.PixelRepresentation = 0
    ds.PlanarConfiguration = 0
    if kind in ("interleaved", "planar"):
        a = frame_of(pydicom.dcmread(source), 0).astype(np.uint8)
        ds.PhotometricInterpretation = "RGB"
    else:
        rows, cols = 60, 72
        rng = np.random.default_rng(11)
        a = rng.integers(0, 256, size=(rows, cols, 3)).astype(np.uint8)
        a[:20, :, 0] = np.arange(cols, dtype=np.uint8)[None, :] * 3
        a[:10, :, 1:] = [[0, 255]]
        a[10:20, :, 1:] = [[255, 0]]
        ds.PhotometricInterpretation = "YBR_FULL" if kind.startswith("ybr") else "PALETTE COLOR"
    ds.Rows, ds.Columns = a.shape[0], a.shape[1]
    if kind in ("planar", "ybr-planar"):
        ds.PlanarConfiguration = 1
        ds.PixelData = np.ascontiguousarray(a.transpose(2, 0, 1)).tobytes()
    else:
        ds.PixelData = a.tobytes()
    ds.save_as(out, write_like_original=False)


def main():
    if sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else None)
    elif sys.argv[1] == "reference":
        expected = reference(sys.argv[2], parse_options(sys.argv[4:]))
        got = read_pgm(sys.argv[3])
        if got.shape != expected.shape:
            print("shape %s, expected %s" % (got.shape, expected.shape))
            return 1
        print(int(np.abs(got.astype(np.int64) - expected.astype(np.int64)).max(initial=0)))
    elif sys.argv[1] == "compare":
        a, b = read_pgm(sys.argv[2]), read_pgm(sys.argv[3])
        h, w = min(a.shape[0], b.shape[0]), min(a.shape[1], b.shape[1])
        print(int(np.abs(a[:h, :w].astype(np.int64) - b[:h, :w].astype(np.int64)).max(initial=0)))
    elif sys.argv[1] == "values":
        ds = pydicom.dcmread(sys.argv[2])
        n = int(sys.argv[4]) if len(sys.argv) > 4 else 0
        a = frame_of(ds, n).astype("<i4")
        open(sys.argv[3], "wb").write(a.tobytes())
        print(a.shape[1], a.shape[0], float(getattr(ds, "RescaleSlope", 1.0)), float(getattr(ds, "RescaleIntercept", 0.0)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
