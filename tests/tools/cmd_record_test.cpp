// dicomtool record against pydicom: the fields of pydicom's sample images,
// and the bytes at each frame's offset and length are exactly that frame.
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

using namespace testsupport;

// The script reads the tool's tab-separated record into a dictionary, gathers each mismatch and
// prints them on one line, or "ok" when there is none. For native files the wanted frames are
// equal slices of PixelData. For RLE it drops the first 64 bytes of pydicom's frame, the RLE
// header, so the record's offset has to point past that header. A frame passes only if both its
// bytes and its length agree.
TEST(DicomtoolRecord, SampleFilesMatchPydicom) {
    NUV_REQUIRE_PYDICOM_FILES();
    // Checks the record (on stdin) against pydicom: the fields, and the bytes
    // of every frame at its offset and length in the file.
    const char* const script = R"(
import sys, pydicom
from pydicom.encaps import generate_pixel_data_frame
path = sys.argv[1]
record = dict(line.split("\t", 1) for line in sys.stdin.read().splitlines())
ds = pydicom.dcmread(path)
raw = open(path, "rb").read()
errors = []
def same(name, value):
    if record[name] != str(value): errors.append("%s %s != %s" % (name, record[name], value))
same("valid", 1)
same("Rows", ds.Rows)
same("Columns", ds.Columns)
same("SamplesPerPixel", ds.SamplesPerPixel)
same("BitsStored", ds.BitsStored)
same("HighBit", ds.HighBit)
same("BytesPerSample", ds.BitsAllocated // 8)
frames = int(getattr(ds, "NumberOfFrames", 1) or 1)
same("FrameCount", frames)
offsets = [int(v) for v in record["FrameOffsets"].split()]
lengths = [int(v) for v in record["FrameLengths"].split()]
if ds.file_meta.TransferSyntaxUID.is_compressed:
    wanted = list(generate_pixel_data_frame(ds.PixelData, frames))
    if ds.file_meta.TransferSyntaxUID == "1.2.840.10008.1.2.5":
        wanted = [w[64:] for w in wanted]
else:
    size = len(ds.PixelData) // frames
    wanted = [ds.PixelData[i * size:(i + 1) * size] for i in range(frames)]
if len(offsets) != frames: errors.append("frames %d" % len(offsets))
for i, (o, n) in enumerate(zip(offsets, lengths)):
    got = raw[o:o + n]
    if got != wanted[i][:len(got)] or len(got) != len(wanted[i]): errors.append("frame %d bytes" % i)
print(" ".join(errors) or "ok")
)";
    for (const char* name : {"CT_small.dcm", "MR_small.dcm", "MR_small_implicit.dcm", "MR_small_bigendian.dcm",
                             "MR_small_RLE.dcm", "SC_rgb_rle_2frame.dcm", "SC_rgb_jpeg_dcmtk.dcm", "rtdose.dcm"}) {
        const fs::path file = pydicomDataDir() / "test_files" / name;
        const std::string record = run(shellQuote(dicomtool()) + " record " + shellQuote(file.string())).output;
        // printf %s hands the record over as an argument, so percent signs and backslashes in it
        // stay as they are. With 2>&1 a Python traceback, such as a KeyError for a field that the
        // record lacks, becomes part of the verdict and shows in the failure text.
        const std::string verdict = run("printf %s " + shellQuote(record) + " | " + shellQuote(python3()) + " -c " +
                                        shellQuote(script) + " " + shellQuote(file.string()) + " 2>&1")
                                        .output;
        EXPECT_EQ(verdict, "ok\n") << name;
    }
}
