// dicomtool make-demo against pydicom, numpy and dicom3tools: every file and
// the set's DICOMDIR read and pass the IOD checker, the slices of each series
// step by their spacing along their normal, the scout crosses every axial
// slice, and the file set lists two patients, the CT with 41 records and the
// MR with 20.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "tests/support/TestSupport.h"

using namespace testsupport;

namespace {

// Prints "ok" when every check holds, else what failed.
const char* const kCheck = R"(
import sys, os, numpy as np, pydicom
from pydicom.fileset import FileSet
root = sys.argv[1]
fails = []
files = {}
for folder, _, names in os.walk(root):
    for name in names:
        if name in ("DICOMDIR", "StatInfo.dat"):
            continue
        path = os.path.join(folder, name)
        files[os.path.relpath(path, root)] = pydicom.dcmread(path)
fs = FileSet(pydicom.dcmread(os.path.join(root, "DICOMDIR")))
found = sorted(os.path.relpath(i.path, root) for i in fs)
if found != sorted(files):
    fails.append("DICOMDIR instances %s" % found)

def geometry(ds):
    o = np.array([float(v) for v in ds.ImageOrientationPatient])
    return np.array([float(v) for v in ds.ImagePositionPatient]), o[:3], o[3:], [float(v) for v in ds.PixelSpacing]

series = {}
for ds in files.values():
    series.setdefault(ds.SeriesDescription, []).append(ds)
for name, step in (("Chest axial 5 mm", 5.0), ("Sagittal T2", 4.0)):
    slices = sorted(series[name], key=lambda ds: int(ds.InstanceNumber))
    normal = np.cross(geometry(slices[0])[1], geometry(slices[0])[2])
    along = [float(np.dot(geometry(ds)[0], normal)) for ds in slices]
    if not np.allclose(np.diff(along), step, atol=1e-3):
        fails.append("%s steps %s" % (name, np.diff(along)))

def interval(point, direction, ds):
    # The parameters t of point + t * direction that lie on the image.
    origin, row, column, (rowSpacing, columnSpacing) = geometry(ds)
    low, high = -np.inf, np.inf
    for axis, size in ((row, ds.Columns * columnSpacing), (column, ds.Rows * rowSpacing)):
        a, b = float(np.dot(point - origin, axis)), float(np.dot(direction, axis))
        if abs(b) < 1e-9:
            if not 0 <= a <= size:
                return None
            continue
        t0, t1 = sorted(((0 - a) / b, (size - a) / b))
        low, high = max(low, t0), min(high, t1)
    return (low, high) if low <= high else None

scout = series["Scout"][0]
if list(scout.ImageType) != ["ORIGINAL", "PRIMARY", "LOCALIZER"]:
    fails.append("scout image type %s" % list(scout.ImageType))
so, sr, sc, _ = geometry(scout)
sn = np.cross(sr, sc)
for ds in series["Chest axial 5 mm"]:
    ao, ar, ac, _ = geometry(ds)
    an = np.cross(ar, ac)
    direction = np.cross(sn, an)
    # A point on both planes.
    point = np.linalg.lstsq(np.array([sn, an, direction]),
                            np.array([np.dot(sn, so), np.dot(an, ao), 0.0]), rcond=None)[0]
    a, b = interval(point, direction, ds), interval(point, direction, scout)
    if a is None or b is None or max(a[0], b[0]) > min(a[1], b[1]):
        fails.append("scout misses slice %s" % ds.InstanceNumber)

middle = next(ds for ds in series["Chest axial 5 mm"] if int(ds.InstanceNumber) == 21)
hu = middle.pixel_array.astype(float) * float(middle.RescaleSlope) + float(middle.RescaleIntercept)
# The spine at x 0, y 75 and air in a corner.
if (hu[363, 256], hu[5, 5]) != (700, -1000):
    fails.append("HU %s %s" % (hu[363, 256], hu[5, 5]))
print("ok" if not fails else "\n".join(fails))
)";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(DicomtoolMakeDemo, TwoPatientsThatPydicomNumpyAndDciodvfyAccept) {
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    NUV_REQUIRE_TOOL("dciodvfy");
    NUV_REQUIRE_TOOL("dcmdjpeg");
    TempDir dir;
    const std::string demo = (dir / "demo").string();
    const std::string tool = shellQuote(dicomtool());
    ASSERT_EQ(run(tool + " make-demo " + shellQuote(demo)).status, 0);

    EXPECT_EQ(run(shellQuote(python3()) + " -c " + shellQuote(kCheck) + " " + shellQuote(demo)).output, "ok\n");

    // Every file and the DICOMDIR pass the IOD checker without an error;
    // the MR files are JPEG lossless that DCMTK decodes.
    const std::string errors =
        run("cd " + shellQuote(demo) + " && for f in DICOMDIR SE*/*; do dciodvfy \"$f\" 2>&1 | grep '^Error' | "
            "sed \"s|^|$f: |\"; done")
            .output;
    EXPECT_EQ(errors, "");
    EXPECT_EQ(run("dcmdjpeg " + shellQuote(demo + "/SE000003/IM000010") + " " + shellQuote((dir / "mr").string()))
                  .status,
              0);

    // The file set's list: the CT patient with 41 records, the MR one with 20,
    // each record valid in "StatInfo.dat".
    std::map<std::string, int> records;
    std::string patient;
    for (const std::string& line : Lines(run(tool + " patients " + shellQuote(demo + "/DICOMDIR")).output)) {
        if (line.rfind("patient\t", 0) == 0) patient = line.substr(line.find("PatientID=") + 10, 10);
        if (line.find("file\t") != std::string::npos) ++records[patient];
    }
    EXPECT_EQ(records, (std::map<std::string, int>{{"DEMO-CT-01", 41}, {"DEMO-MR-02", 20}}));
    const std::string statinfo = run(tool + " statinfo " + shellQuote(demo + "/StatInfo.dat")).output;
    EXPECT_NE(statinfo.find("records\t61\n"), std::string::npos);
    EXPECT_EQ(statinfo.find("FrameCount\t-1\n"), std::string::npos);

    // A second run refuses the folder it has filled.
    EXPECT_EQ(run(tool + " make-demo " + shellQuote(demo) + " 2>/dev/null").status, 1);
}
