#!/usr/bin/python3
"""Writes a record file ("StatInfo.dat") from records given as JSON.

usage: make_statinfo.py OUTPUT < records.json

The input is a list of objects; each names fields of the 696-byte record
block (the names below) and may hold "FrameLengths" and "FrameOffsets" lists.
Missing fields take the values a new record has. "Fill" (a byte value) fills
the block before the fields are written, so that the bytes after each text's
terminator carry garbage; "Reserved" sets the word at offset 692.
The layout is written here independently of the C++ reader, from the format
table: little-endian, texts NUL-terminated within their field.
"""
import json
import struct
import sys

RECORD_SIZE = 696

# name, offset, struct format (or text field size), value of a new record
FIELDS = [
    ("FileName", 0, 256, ""),
    ("FrameCount", 256, "i", -1),
    ("Rows", 260, "i", -1),
    ("Columns", 264, "i", -1),
    ("AreaShape", 268, "i", -1),
    ("AreaLeft", 272, "i", -1),
    ("AreaTop", 276, "i", -1),
    ("AreaRight", 280, "i", -1),
    ("AreaBottom", 284, "i", -1),
    ("ImagePosition", 288, "3f", [0.0, 0.0, 0.0]),
    ("RowCosines", 300, "3f", [0.0, 0.0, 0.0]),
    ("ColumnCosines", 312, "3f", [0.0, 0.0, 0.0]),
    ("ImageType", 324, 100, ""),
    ("BitsStored", 424, "i", -1),
    ("BytesPerSample", 428, "i", -1),
    ("HighBit", 432, "i", -1),
    ("ModalityIndex", 436, "i", -1),
    ("Compression", 440, "i", 0),
    ("PlanarConfiguration", 444, "i", -1),
    ("Photometric", 448, "i", -1),
    ("SamplesPerPixel", 452, "i", -1),
    ("RescaleIntercept", 456, "f", 0.0),
    ("RescaleSlope", 460, "f", 1.0),
    ("RowSpacing", 464, "f", 0.0),
    ("ColumnSpacing", 468, "f", 0.0),
    ("SpacingUnit", 472, 12, ""),
    ("WindowCount", 484, "i", 0),
    ("WindowWidths", 488, "5d", [0.0] * 5),
    ("WindowCenters", 528, "5d", [0.0] * 5),
    ("InstanceNumber", 568, 16, ""),
    ("SliceLocation", 584, "f", 0.0),
    ("SliceThickness", 588, "f", -1.0),
    ("SpacingBetweenSlices", 592, "f", 0.0),
    ("CineInterval", 596, "i", -1),
    ("DisplayInterval", 600, "i", -1),
    ("ImageTime", 604, 19, ""),
    ("ContrastAgent", 623, 53, ""),
    ("LutEntryCount", 676, "i", 0),
    ("LutFirstValue", 680, "i", 0),
    ("LutDataOffset", 684, "i", 0),
    ("IconPixelDataOffset", 688, "i", -1),
    ("Reserved", 692, "I", 0),
]


def encode(record):
    block = bytearray([record.get("Fill", 0)] * RECORD_SIZE)
    for name, offset, kind, preset in FIELDS:
        value = record.get(name, preset)
        if isinstance(kind, int):
            text = value.encode("latin-1")[: kind - 1] + b"\0"
            block[offset : offset + len(text)] = text
        elif len(kind) > 1:
            struct.pack_into("<" + kind, block, offset, *value)
        else:
            struct.pack_into("<" + kind, block, offset, value)
    frames = record.get("FrameCount", -1)
    if frames > 0:
        lengths = record.get("FrameLengths", [0] * frames)
        offsets = record.get("FrameOffsets", [0] * frames)
        block += struct.pack("<%di" % frames, *lengths)
        block += struct.pack("<%di" % frames, *offsets)
    return bytes(block)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    records = json.load(sys.stdin)
    with open(sys.argv[1], "wb") as out:
        for record in records:
            out.write(encode(record))


if __name__ == "__main__":
    main()
