#!/usr/bin/python3
"""Writes the seed corpus of every fuzz harness into OUTDIR/<harness>/.

usage: make_fuzz_seeds.py OUTDIR

Seeds are small, valid inputs of the kind the tests make; the fuzzer mutates
them. Nothing third-party is copied: DICOM seeds are written with pydicom.
"""
import json
import os
import pathlib
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent


def write(folder, name, data):
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def statinfo_seeds(folder):
    records = [
        {"FileName": "IMG0001", "FrameCount": 2, "Rows": 4, "Columns": 4,
         "FrameLengths": [32, 32], "FrameOffsets": [1024, 1056]},
        {"FileName": "IMG0002", "FrameCount": 0, "Rows": 512, "Columns": 512},
    ]
    out = folder / "two_records.dat"
    folder.mkdir(parents=True, exist_ok=True)
    subprocess.run([sys.executable, str(HERE / "make_statinfo.py"), str(out)],
                   input=json.dumps(records).encode(), check=True)


def okmera_seeds(folder):
    write(folder, "mixed_lines.dat", b"IM1 10 20 5 a\r\nIM2 11 21 6 b\nIM3 12 22 7 c\r\n")
    write(folder, "one_line.dat", b"1.2.3 100 200 12 nodule\n")
    write(folder, "bad_middle_line.dat", b"IM1 10 20 5 a\nIM2 x 21 6 b\n\nS1/IM3 12 22 7 c")


def frame_seeds(folder, encode_args, formats):
    """Frames encoded by DCMTK from small gradients, each behind the harness's
    8-byte frame description (columns, rows, samples, bits stored, planar)."""
    import struct
    import tempfile
    folder.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        for n, (cols, rows, spp, bits) in enumerate(formats):
            alloc = 16 if bits > 8 else 8
            raw = bytearray()
            for i in range(cols * rows * spp):
                value = (i * 37) % (1 << bits)
                raw += struct.pack("<H", value) if alloc == 16 else bytes([value])
            (tmp / "in.raw").write_bytes(bytes(raw))
            jobs = tmp / "jobs"
            jobs.write_text(f"native {tmp}/native.dcm {tmp}/in.raw {rows} {cols} {spp} {alloc} {bits} 0\n")
            subprocess.run([sys.executable, str(HERE / "dicomframes.py"), str(jobs)], check=True)
            for k, args in enumerate(encode_args):
                out = tmp / f"enc{k}.dcm"
                if subprocess.run(args + [str(tmp / "native.dcm"), str(out)],
                                  stderr=subprocess.DEVNULL).returncode != 0:
                    continue
                jobs.write_text(f"frame {out} {tmp}/frame.raw\n")
                subprocess.run([sys.executable, str(HERE / "dicomframes.py"), str(jobs)], check=True)
                head = struct.pack("<HHBBBB", cols, rows, spp, bits, 0, 0)
                write(folder, f"seed{n}_{k}", head + (tmp / "frame.raw").read_bytes())


def dicom_file_seeds(folder):
    """Small DICOM files in every transfer syntax the library reads, with a
    nested sequence, made by pydicom and converted by DCMTK."""
    import tempfile
    sys.path.insert(0, str(HERE))
    from dicomframes import make_dataset
    from pydicom.dataset import Dataset
    from pydicom.sequence import Sequence
    from pydicom.uid import ExplicitVRLittleEndian
    folder.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        for name, (spp, bits, frames) in {"grey16": (1, 12, 2), "grey8": (1, 8, 1), "rgb": (3, 8, 1)}.items():
            alloc = 16 if bits > 8 else 8
            ds = make_dataset(6, 5, spp, alloc, bits, 0, ExplicitVRLittleEndian, frames)
            ds.PixelData = bytes((i * 7) % 251 for i in range(6 * 5 * spp * (alloc // 8) * frames))
            inner = Dataset()
            inner.CodeValue = "T-A0100"
            inner.CodeMeaning = "Brain"
            item = Dataset()
            item.AnatomicRegionSequence = Sequence([inner])
            item.ReferencedSOPInstanceUID = "1.2.3.4"
            ds.ReferencedImageSequence = Sequence([item, Dataset()])
            native = tmp / f"{name}.dcm"
            ds.save_as(native, write_like_original=False)
            write(folder, f"{name}_explicit_le.dcm", native.read_bytes())
            conversions = {
                "implicit": ["dcmconv", "+ti"],
                "big_endian": ["dcmconv", "+tb"],
                "jpeg_lossless": ["dcmcjpeg", "+e1"],
                "rle": ["dcmcrle"],
                "jpeg_baseline": ["dcmcjpeg", "+eb"],
            }
            for kind, args in conversions.items():
                out = tmp / f"{name}_{kind}.dcm"
                if subprocess.run(args + [str(native), str(out)], stderr=subprocess.DEVNULL).returncode == 0:
                    write(folder, out.name, out.read_bytes())


def image_record_seeds(folder):
    """The DICOM file seeds, and small files that declare far more frames
    than their pixel data holds, native and encapsulated."""
    import tempfile
    from pydicom.dataset import Dataset, FileMetaDataset
    from pydicom.encaps import encapsulate
    dicom_file_seeds(folder)
    for name, syntax in (("huge_frame_count_native", "1.2.840.10008.1.2.1"),
                         ("huge_frame_count_rle", "1.2.840.10008.1.2.5")):
        ds = Dataset()
        ds.file_meta = FileMetaDataset()
        ds.file_meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
        ds.file_meta.MediaStorageSOPInstanceUID = "1.2.3.4.5"
        ds.file_meta.TransferSyntaxUID = syntax
        ds.is_little_endian, ds.is_implicit_VR = True, False
        ds.SOPClassUID, ds.SOPInstanceUID = "1.2.840.10008.5.1.4.1.1.7", "1.2.3.4.5"
        ds.PatientID, ds.StudyInstanceUID, ds.SeriesInstanceUID = "P", "1.2.3", "1.2.3.4"
        ds.Rows, ds.Columns, ds.BitsAllocated, ds.SamplesPerPixel = 2, 4, 8, 1
        ds.NumberOfFrames = 2000000000
        ds.FrameTime = "3e9"
        if syntax.endswith(".5"):
            ds.PixelData = encapsulate([bytes(64) + bytes(8)])
            ds["PixelData"].is_undefined_length = True
            ds["PixelData"].VR = "OB"
        else:
            ds.PixelData = bytes(8)
        with tempfile.TemporaryDirectory() as tmp:
            out = pathlib.Path(tmp) / "seed.dcm"
            ds.save_as(out, write_like_original=False)
            write(folder, name + ".dcm", out.read_bytes())


def protocol_seeds(folder):
    """One valid body of each message type the decoder knows, and one of a
    type it drops, each behind the byte that picks the type in the harness
    (its index in PROTOCOL_TYPES)."""
    import struct

    def text(t):
        b = t.encode("latin-1")
        return struct.pack("<B", len(b)) + b

    def block(b):
        return struct.pack("<I", len(b)) + b

    def texts(items):
        return b"".join(text(t) for t in items)

    route = block(struct.pack("<IH", 7, 1026) + bytes([10, 0, 0, 5]))
    filters = texts(["DOE*", "", "M", "01/02/2005", "28/02/2005", "CT", "", "", "", "", "", ""])
    edit = texts(["Doe^John", "123", "19650312", "M", "Who^Doc", "ACC1", "Chest"])
    names = ["IMG0001", " IMG0002 "]
    record = (texts(["123", "Doe^John", "12/03/1965", "M", "ISO_IR 100", "S1", "1.2.3", "05/06/2007", "101500",
                     "CT", "Chest", "ACC1", "Who^Doc", "ISO_IR 100"])
              + struct.pack("<H", 12)
              + texts(["1", "1.2.3.4", "05/06/2007", "101600", "CT", "Lungs", "Clinic", "ISO_IR 100", "F1\\"])
              + struct.pack("<B", 1))
    records = record + record.replace(b"1.2.3.4", b"1.2.3.5")
    bodies = {
        211: route + filters + text("user") + text("secret"),
        212: route + block(bytes([10, 0, 0, 9])) + struct.pack("<I", len(records) + 4) + records,
        213: route + route + text("IMG0001"),
        214: route + block(b"DICM" + bytes(12)),
        215: route + route + text("IMG0001") + struct.pack("<IIBB", 1024, 512, 49, 50),
        216: route + block(bytes(range(16))) + struct.pack("<B", 0),
        217: route + route + text("IMG0001"),
        218: (route + struct.pack("<II", 0x00100010, 8) + text("Doe^John")
              + struct.pack("<II", 0x7FE00010, 0xFFFFFFFF) + text("")),
        221: route + route + struct.pack("<I", len(names)) + texts(names),
        222: route + text("Burning started"),
        231: route + route + struct.pack("<H", len(names)) + texts(names) + edit + filters,
        233: route + route + struct.pack("<H", len(names)) + texts(names) + filters,
        235: route + struct.pack("<H", 2) + texts(["one", "two"]),
        219: b"\x00\x01\x02",
    }
    for index, kind in enumerate(PROTOCOL_TYPES):
        write(folder, f"type{kind}", bytes([index]) + bodies[kind])


def ini_table_seeds(folder):
    """A local database table with records, one with a record before the
    field section, and a presets table."""
    fields = ["ID", "PATIENT_ID", "PATIENT_NAME", "STUDY_DATE_TIME", "SERIES_COUNTFILES", "FILE_NAME"]
    head = "[0]" + "".join("\r\n" + f + " =" for f in fields)
    rec = lambda i, name, date: (f"\r\n[{i}]" + f"\r\nID={i}\r\nPATIENT_ID=P{i}\r\nPATIENT_NAME={name}"
                                 f"\r\nSTUDY_DATE_TIME={date}\r\nSERIES_COUNTFILES=3\r\nFILE_NAME=C:\\DB\\{i}\\IM1")
    write(folder, "empty", head.encode())
    write(folder, "records", (head + rec(1, "Smith^Emily", "31/01/2005 10:00:00") +
                              rec(2, "Doe\xe9", "30/01/2005") + rec(3, "", "")).encode("latin-1"))
    write(folder, "before", (rec(9, "X", "01/01/2001").lstrip() + "\r\n" + head).encode())
    write(folder, "presets", b"[0]\ns_modality=\ns_caption=\ns_window=\ns_level=\n[1]\ns_modality=CT\n"
          b"s_caption=Lung\ns_window=1500\ns_level=-600\n")


# The order of the harness's type table.
PROTOCOL_TYPES = [211, 212, 213, 214, 215, 216, 217, 218, 221, 222, 231, 233, 235, 219]


def dicomdir_seeds(folder):
    """Small DICOMDIRs written by pydicom's FileSet: two patients, two
    studies, two series of two images, in explicit and implicit VR little
    endian and explicit big endian; then the explicit one with its records
    stored in reverse, and without its offsets."""
    import tempfile
    import pydicom
    from pydicom.dataset import Dataset, FileMetaDataset
    from pydicom.fileset import FileSet
    from pydicom.uid import ExplicitVRBigEndian, ExplicitVRLittleEndian, ImplicitVRLittleEndian, generate_uid
    folder.mkdir(parents=True, exist_ok=True)
    ct = "1.2.840.10008.5.1.4.1.1.2"
    fs = FileSet()
    for p in range(2):
        for s in range(2):
            study, series = generate_uid(), generate_uid()
            for i in range(2):
                ds = Dataset()
                ds.file_meta = FileMetaDataset()
                ds.file_meta.MediaStorageSOPClassUID = ct
                ds.file_meta.MediaStorageSOPInstanceUID = generate_uid()
                ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
                ds.is_little_endian, ds.is_implicit_VR = True, False
                ds.SOPClassUID, ds.SOPInstanceUID = ct, ds.file_meta.MediaStorageSOPInstanceUID
                ds.PatientName, ds.PatientID = f"Seed^{p}", f"P{p}"
                ds.StudyInstanceUID, ds.SeriesInstanceUID = study, series
                ds.StudyDate, ds.StudyTime, ds.StudyID, ds.AccessionNumber = "20240101", "101500", str(s), ""
                ds.Modality, ds.SeriesNumber, ds.InstanceNumber = "CT", s + 1, i + 1
                fs.add(ds)
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        fs.write(tmp / "explicit")
        explicit = tmp / "explicit" / "DICOMDIR"
        write(folder, "explicit_le", explicit.read_bytes())
        # Implicit VR moves every item: the offsets are mapped to the new positions.
        before = [item.seq_item_tell for item in pydicom.dcmread(explicit).DirectoryRecordSequence]
        ds = pydicom.dcmread(explicit)
        ds.file_meta.TransferSyntaxUID = ImplicitVRLittleEndian
        ds.is_implicit_VR = True
        ds.save_as(tmp / "implicit", write_like_original=False)
        with open(tmp / "implicit", "rb") as fp:
            fp.seek(128 + 4)
            pydicom.filereader._read_file_meta_info(fp)
            plain = pydicom.filereader.read_dataset(fp, is_implicit_VR=True, is_little_endian=True)
        after = [item.seq_item_tell for item in plain.DirectoryRecordSequence]
        moved = {0: 0, **dict(zip(before, after))}
        for element in [ds[0x00041200], ds[0x00041202]] + [
                item[tag] for item in ds.DirectoryRecordSequence for tag in (0x00041400, 0x00041420)]:
            element.value = moved[element.value]
        ds.save_as(tmp / "implicit", write_like_original=False)
        write(folder, "implicit_le", (tmp / "implicit").read_bytes())
        ds = pydicom.dcmread(explicit)
        ds.file_meta.TransferSyntaxUID = ExplicitVRBigEndian
        ds.is_little_endian = False
        ds.save_as(tmp / "big", write_like_original=False)
        write(folder, "explicit_be", (tmp / "big").read_bytes())
        ds = pydicom.dcmread(explicit)
        ds.DirectoryRecordSequence = list(reversed(ds.DirectoryRecordSequence))
        ds.save_as(tmp / "reversed", write_like_original=False)
        write(folder, "reordered", (tmp / "reversed").read_bytes())
        ds = pydicom.dcmread(explicit)
        for item in ds.DirectoryRecordSequence:
            del item[0x00041400]
            del item[0x00041420]
        ds[0x00041200].value = 0
        ds.save_as(tmp / "nooffsets", write_like_original=False)
        write(folder, "no_offsets", (tmp / "nooffsets").read_bytes())
        # Empty leading offsets: a save must size the items as it writes them.
        ds = pydicom.dcmread(explicit)
        for i, item in enumerate(ds.DirectoryRecordSequence):
            if i % 2 == 0:
                item[0x00041400].value = None
            if i == 1:
                item[0x00041420].value = None
        ds.save_as(tmp / "emptyoffsets", write_like_original=True)
        write(folder, "empty_offsets", (tmp / "emptyoffsets").read_bytes())


def pixel_buffer_seeds(folder):
    """Frames behind the pixel-buffer harness's 12-byte description: native
    grey and colour frames, and the codec seeds of the same sizes recoded."""
    import struct
    folder.mkdir(parents=True, exist_ok=True)
    # columns, rows, photometric, bytes, bits stored, compression, signed, planar, zoom, width, centre, slope
    natives = [
        ((16, 8, 2, 2, 12, 0, 0, 0, 15, 200, 40, 10), 16 * 8 * 2),
        ((9, 7, 1, 1, 8, 0, 1, 0, 5, 16, 0, 10), 9 * 7),
        ((8, 6, 3, 1, 8, 0, 0, 1, 20, 0, 0, 10), 8 * 6 * 3),
        ((8, 6, 4, 1, 8, 0, 0, 0, 33, 0, 0, 10), 8 * 6 * 3),
    ]
    for n, (head, length) in enumerate(natives):
        body = bytes((i * 37) % 251 for i in range(length))
        write(folder, f"native{n}", struct.pack("<12B", *[b & 0xFF for b in head]) + body)
    # The encoded seeds of the frame harnesses, their 8-byte description
    # replaced: grey 16 x 8 of 8 bits and 8 x 6 RGB.
    for name, kind in (("fuzz_rle", 1), ("fuzz_lossless_jpeg", 2), ("fuzz_baseline_jpeg", 3)):
        source = folder.parent / name
        if not source.is_dir():
            continue
        for seed in sorted(source.iterdir()):
            data = seed.read_bytes()
            cols, rows, spp, bits = data[0], data[2], data[4], data[5]
            photometric = 3 if spp == 3 else 2
            head = struct.pack("<12B", cols - 1, rows - 1, photometric - 1, 1 if bits > 8 else 0, bits, kind, 0, 0,
                               10, 255, 8, 10)
            write(folder, f"{name}_{seed.name}", head + data[8:])


GREY_AND_RGB = [(16, 8, 1, 8), (12, 10, 1, 12), (9, 7, 1, 16), (8, 6, 3, 8)]

SEEDS = {
    "fuzz_file_load": dicom_file_seeds,
    "fuzz_file_header": dicom_file_seeds,
    "fuzz_listing": dicom_file_seeds,
    "fuzz_rle": lambda f: frame_seeds(f, [["dcmcrle"]], GREY_AND_RGB),
    "fuzz_lossless_jpeg": lambda f: frame_seeds(
        f, [["dcmcjpeg", "+e1"], ["dcmcjpeg", "+el", "+sv", "6"]], GREY_AND_RGB),
    "fuzz_baseline_jpeg": lambda f: frame_seeds(f, [["dcmcjpeg", "+eb"]], [(16, 8, 1, 8), (8, 6, 3, 8)]),
    "fuzz_statinfo": statinfo_seeds,
    "fuzz_okmera": okmera_seeds,
    "fuzz_protocol": protocol_seeds,
    "fuzz_dicomdir": dicomdir_seeds,
    "fuzz_ini_table": ini_table_seeds,
    "fuzz_image_record": image_record_seeds,
    # After the frame harnesses, whose seeds it recodes.
    "fuzz_pixel_buffer": pixel_buffer_seeds,
}


def main():
    out = pathlib.Path(sys.argv[1])
    only = set(sys.argv[2:])
    for name, make in SEEDS.items():
        if not only or name in only:
            make(out / name)


if __name__ == "__main__":
    main()
