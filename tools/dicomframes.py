#!/usr/bin/python3
"""Moves single frames between raw files and DICOM files, for the codec tests
and benchmarks that use DCMTK as the oracle.

Each line of the job file (argument 1) is one task, words separated by blanks:

  native  OUT.dcm RAW ROWS COLS SPP BITS_ALLOC BITS_STORED PLANAR [FRAMES]
      a native explicit little-endian file whose pixel data is RAW repeated
      FRAMES times (default 1)
  encaps  OUT.dcm RAW ROWS COLS SPP BITS_ALLOC BITS_STORED PLANAR TS_UID
      an encapsulated file of TS_UID whose one frame is the bytes of RAW
  frame   IN.dcm RAW
      the first encapsulated frame of IN.dcm, written to RAW
  pixels  IN.dcm RAW
      the native pixel data of IN.dcm, colour samples interleaved
"""
import sys

import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.encaps import encapsulate, generate_pixel_data_frame
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

SECONDARY_CAPTURE = "1.2.840.10008.5.1.4.1.1.7"


def make_dataset(rows, cols, spp, bits_alloc, bits_stored, planar, ts_uid, frames):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = SECONDARY_CAPTURE
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ts_uid
    ds = Dataset()
    ds.file_meta = meta
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.SOPClassUID = SECONDARY_CAPTURE
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.StudyInstanceUID = generate_uid()
    ds.SeriesInstanceUID = generate_uid()
    ds.PatientName = "Codec^Test"
    ds.PatientID = "CODEC"
    ds.Modality = "OT"
    ds.Rows = rows
    ds.Columns = cols
    ds.SamplesPerPixel = spp
    ds.PhotometricInterpretation = "RGB" if spp == 3 else "MONOCHROME2"
    if spp == 3:
        ds.PlanarConfiguration = planar
    ds.BitsAllocated = bits_alloc
    ds.BitsStored = bits_stored
    ds.HighBit = bits_stored - 1
    ds.PixelRepresentation = 0
    if frames > 1:
        ds.NumberOfFrames = frames
    return ds


def read(path):
    with open(path, "rb") as f:
        return f.read()


def run(words):
    task = words[0]
    if task in ("native", "encaps"):
        out, raw = words[1], words[2]
        rows, cols, spp, ba, bs, planar = (int(w) for w in words[3:9])
        data = read(raw)
        if task == "native":
            frames = int(words[9]) if len(words) > 9 else 1
            ds = make_dataset(rows, cols, spp, ba, bs, planar, ExplicitVRLittleEndian, frames)
            ds.PixelData = data * frames
            ds["PixelData"].VR = "OW" if ba > 8 else "OB"
        else:
            ds = make_dataset(rows, cols, spp, ba, bs, planar, words[9], 1)
            ds.PixelData = encapsulate([data])
            ds["PixelData"].VR = "OB"
            ds["PixelData"].is_undefined_length = True
        ds.save_as(out, write_like_original=False)
    elif task == "frame":
        ds = pydicom.dcmread(words[1])
        frames = int(getattr(ds, "NumberOfFrames", 1) or 1)
        frame = next(generate_pixel_data_frame(ds.PixelData, frames))
        with open(words[2], "wb") as f:
            f.write(frame)
    elif task == "pixels":
        ds = pydicom.dcmread(words[1])
        data = ds.PixelData
        if int(getattr(ds, "SamplesPerPixel", 1)) == 3 and int(getattr(ds, "PlanarConfiguration", 0) or 0) == 1:
            plane = len(data) // 3
            data = bytes(b for i in range(plane) for b in (data[i], data[plane + i], data[2 * plane + i]))
        with open(words[2], "wb") as f:
            f.write(data)
    else:
        raise SystemExit("unknown task " + task)


def main():
    with open(sys.argv[1]) as jobs:
        for line in jobs:
            if line.strip():
                run(line.split())


if __name__ == "__main__":
    main()
