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


SEEDS = {
    "fuzz_statinfo": statinfo_seeds,
    "fuzz_okmera": okmera_seeds,
}


def main():
    out = pathlib.Path(sys.argv[1])
    only = set(sys.argv[2:])
    for name, make in SEEDS.items():
        if not only or name in only:
            make(out / name)


if __name__ == "__main__":
    main()
