// dicomtool catalogue against pydicom and dicom3tools: a tree of pydicom's
// sample files (the dicomdirtests image folders, other samples renamed to
// DICOM file names at two depths, a JPEG 2000 file), a text file, an old
// DICOMDIR, "StatInfo.dat" and "Okmera.dat" becomes a file set that pydicom
// and dcdirdmp read, whose "StatInfo.dat" holds each image's record in the
// list's order, and whose refused files are logged and set aside, none lost.
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

using namespace testsupport;

namespace {

// Lays out the tree: python3 - SAMPLES IN.
const char* const kMakeTree = R"(
import os, shutil, sys
samples, into = sys.argv[1], sys.argv[2]
dirs = os.path.join(samples, "dicomdirtests")
for folder in ("77654033", "98892001", "98892003"):
    shutil.copytree(os.path.join(dirs, folder), os.path.join(into, folder))
for source, target in (("CT_small.dcm", "OTHER/CTSMALL1"), ("rtplan.dcm", "OTHER/RTPLAN01"),
                       ("no_meta.dcm", "OTHER/NOMETA01"), ("MR_small.dcm", "OTHER/SUB/MRSMALL1"),
                       ("test-SR.dcm", "OTHER/SUB/SRDOC001"), ("JPEG2000.dcm", "J2K/J2K00001")):
    os.makedirs(os.path.dirname(os.path.join(into, target)), exist_ok=True)
    shutil.copy(os.path.join(samples, source), os.path.join(into, target))
shutil.copy(os.path.join(dirs, "DICOMDIR"), os.path.join(into, "DICOMDIR"))
for name, text in (("NOTDICOM", "plain text"), ("StatInfo.dat", "old index"), ("Okmera.dat", "results")):
    with open(os.path.join(into, name), "w") as out:
        out.write(text)
)";

// Checks the set: python3 - TOOL IN ERRORFOLDER HASHES; prints "ok" or what failed.
const char* const kCheck = R"(
import hashlib, os, re, subprocess, sys
import pydicom
from pydicom.fileset import FileSet
tool, root, errors, hashes = sys.argv[1:5]
fails = []

def files_below(folder):
    return sorted(os.path.relpath(os.path.join(d, n), folder) for d, _, ns in os.walk(folder) for n in ns)

def digest(path):
    return hashlib.sha256(open(path, "rb").read()).hexdigest()

# No file lost: each one is in the set's folder or in the error folder.
found = {digest(os.path.join(root, n)) for n in files_below(root)}
found |= {digest(os.path.join(errors, n)) for n in files_below(errors)}
for line in open(hashes):
    value, name = line.split()
    if value not in found:
        fails.append("lost %s" % name)

# pydicom finds exactly the files left in the folder, but the set's own.
fs = FileSet(pydicom.dcmread(os.path.join(root, "DICOMDIR")))
listed = sorted(os.path.relpath(i.path, root) for i in fs)
kept = [n for n in files_below(root) if n not in ("DICOMDIR", "StatInfo.dat", "Okmera.dat")]
if listed != kept:
    fails.append("pydicom lists %s, the folder keeps %s" % (listed, kept))
dump = subprocess.run(["dcdirdmp", os.path.join(root, "DICOMDIR")], capture_output=True, text=True)
if dump.returncode != 0 or "Error" in dump.stdout + dump.stderr:
    fails.append("dcdirdmp: %s" % (dump.stdout + dump.stderr)[-500:])

# Record i of "StatInfo.dat" is the i-th IMAGE of the list's walk.
def records(text):
    out, current = [], {}
    for line in text.split("\n"):
        if not line:
            if "FileName" in current:
                out.append(current)
            current = {}
        elif "\t" in line and not line.startswith("records\t"):
            key, value = line.split("\t", 1)
            current[key] = value
    return out

stat = records(subprocess.run([tool, "statinfo", os.path.join(root, "StatInfo.dat")],
                              capture_output=True, text=True).stdout)
images = []
for patient in pydicom.dcmread(os.path.join(root, "DICOMDIR")).patient_records:
    for study in patient.children:
        for series in study.children:
            images += [r for r in series.children if r.DirectoryRecordType == "IMAGE"]
if len(stat) != len(images):
    fails.append("%d records for %d images" % (len(stat), len(images)))
for record, image in zip(stat, images):
    file_id = "\\".join(image.ReferencedFileID)
    own = records(subprocess.run([tool, "record", os.path.join(root, *image.ReferencedFileID)],
                                 capture_output=True, text=True).stdout + "\n")[0]
    if record["FileName"] != file_id:
        fails.append("record of %s names another file" % file_id)
    valid = own.pop("valid") == "1"
    own["FileName"] = file_id
    if valid and record != own:
        fails.append("record of %s differs" % file_id)
    if not valid and record["FrameCount"] != "-1":
        fails.append("no placeholder for %s" % file_id)

# Each series' records, from its first index on, are of its series; its
# files exist where the list says.
listing = subprocess.run([tool, "patients", os.path.join(root, "DICOMDIR")], capture_output=True, text=True).stdout
folder = None
for line in listing.split("\n"):
    fields = dict(f.split("=", 1) for f in line.strip().split("\t")[1:] if "=" in f)
    if line.strip().startswith("series\t"):
        folder, uid = fields["Folder"], fields["SeriesInstanceUID"]
        first, count = int(fields["FirstRecordIndex"]), int(fields["Files"])
        for r in stat[first:first + count]:
            ds = pydicom.dcmread(os.path.join(root, *r["FileName"].split("\\")), stop_before_pixels=True)
            if ds.SeriesInstanceUID != uid:
                fails.append("record %s is not of series %s" % (r["FileName"], uid))
    elif line.strip().startswith("file\t") and not os.path.isfile(folder + line.strip()[5:]):
        fails.append("no file %s%s" % (folder, line.strip()[5:]))

# One log line a refused file, as the system writes them.
log = open(os.path.join(errors, "DicomkDirErrors.log"), "rb").read().decode("latin-1")
lines = log.split("\n")[:-1]
pattern = re.compile(r"^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\.\d{3} Error : .*\r$")
if not lines or any(not pattern.match(l) for l in lines):
    fails.append("log %r" % log[:500])
print("ok" if not fails else "\n".join(fails))
)";

}  // namespace

// Lays out the tree, hashes its files, runs the tool once, and then judges the result three ways:
// by the tool's printed lines, by the Python script that compares pydicom's view with the tool's
// own listings, and by the names in the error folder.
TEST(DicomtoolCatalogue, ATreeOfSamplesBecomesAFileSetThatPeersRead) {
    NUV_REQUIRE_PYDICOM_FILES();
    NUV_REQUIRE_PYTHON_MODULES("pydicom");
    // The check script starts this program itself, so it has to be on PATH. A missing reference
    // ends the test here, before any folder is made.
    NUV_REQUIRE_TOOL("dcdirdmp");
    TempDir dir;
    // The error folder lies beside the input, not inside it, so files set aside do not become part
    // of the tree being catalogued. The test does not create it; the tool has to.
    const fs::path in = dir / "in", errors = dir / "errors";
    const std::string samples = (pydicomDataDir() / "test_files").string();
    // With -c, Python puts the arguments after the script into sys.argv from index 1, so the order
    // here must match the script's: samples first, then the target. Everything later rests on this
    // tree, hence a failure stops the test.
    ASSERT_EQ(run(shellQuote(python3()) + " -c " + shellQuote(kMakeTree) + " " + shellQuote(samples) + " " +
                  shellQuote(in.string()))
                  .status,
              0);
    // The hashes of every file but the two that the set replaces.
    const std::string hashes = (dir / "hashes").string();
    // The hashes are taken before the tool runs, because it moves files. Changing folder first
    // makes the two exclusions match at the top level only, and && keeps a failed cd from hashing
    // some other folder. "Okmera.dat" stays in the list, so its content must survive. The check
    // script splits each line at white space into hash and name, so names in the tree must not
    // contain spaces.
    ASSERT_EQ(run("cd " + shellQuote(in.string()) +
                  " && find . -type f ! -path ./DICOMDIR ! -path ./StatInfo.dat -exec sha256sum {} + > " +
                  shellQuote(hashes))
                  .status,
              0);

    // Standard output is kept for the counts below, while messages on standard error appear in the
    // test's own.
    const CommandResult result = run(shellQuote(dicomtool()) + " catalogue " + shellQuote(in.string()) +
                                     " --errors " + shellQuote(errors.string()));
    // Refused: the old DICOMDIR, the JPEG 2000 file (a transfer syntax the
    // library does not read), the text file, the file without a preamble,
    // "Okmera.dat" and "StatInfo.dat".
    size_t refused = 0;
    // The tab is part of the search text, so the word alone inside a message is not counted. Each
    // search starts one character after the last hit; without that step the loop would find the
    // same place for ever.
    for (size_t at = 0; (at = result.output.find("refused\t", at)) != std::string::npos; ++at) ++refused;
    EXPECT_EQ(refused, 6u) << result.output;
    // Shows only that progress was printed. Which files were added is settled by the script, which
    // compares pydicom's list with the files left in the folder.
    EXPECT_NE(result.output.find("\tadded\t"), std::string::npos);

    // The tool repeats the input's absolute path below the error folder: /tmp/x/in with errors in
    // /tmp/x/errors gives /tmp/x/errors/tmp/x/in. relative_path() drops the leading slash, since
    // joining an absolute path would replace the left side altogether. Below that point the files
    // lie flat, so OTHER/NOMETA01 is found as NOMETA01.
    const fs::path errorFolder = errors / fs::absolute(in).relative_path();
    // The arguments are the tool, the set's folder, the error folder and the hashes, in the order
    // that the script unpacks them. It prints its failures instead of "ok", so a mismatch shows
    // the reasons in the test's report; a script that breaks off prints no "ok" and fails too.
    EXPECT_EQ(run(shellQuote(python3()) + " -c " + shellQuote(kCheck) + " " + shellQuote(dicomtool()) + " " +
                  shellQuote(in.string()) + " " + shellQuote(errorFolder.string()) + " " + shellQuote(hashes))
                  .output,
              "ok\n");
    // Three refused files set aside, the set's own ones kept.
    EXPECT_EQ(folderEntries(errorFolder),
              (std::vector<std::string>{"DicomkDirErrors.log", "J2K00001", "NOMETA01", "NOTDICOM"}));
}

// Separates the two kinds of failure by exit status: 2 for a command line that cannot be used, 1
// for a run that started and could not finish.
TEST(DicomtoolCatalogue, UsageAndAFolderWithoutFiles) {
    TempDir dir;
    const std::string tool = shellQuote(dicomtool());
    EXPECT_EQ(run(tool + " catalogue 2>/dev/null").status, 2);
    // Here --errors is the last word and lacks its folder. The usage status is expected although
    // no folder "a" was made, so the arguments have to be checked before the input is opened.
    EXPECT_EQ(run(tool + " catalogue a --errors 2>/dev/null").status, 2);
    // Both streams are joined, so the counts and the error message are compared as one text and in
    // their order: the counts must be written out before the message.
    const CommandResult empty = run(tool + " catalogue " + shellQuote(dir.path().string()) + " 2>&1");
    EXPECT_EQ(empty.status, 1);
    // The comparison is exact, so a change to the wording or to the tabs of the counts line has to
    // be made here as well.
    EXPECT_EQ(empty.output,
              "files\t0\tadded\t0\tprogress\t0\n"
              "dicomtool catalogue: The structure 'Dicom File Set' is not initialized.\n");
    // A run that finds nothing must leave nothing behind, neither a DICOMDIR nor a "StatInfo.dat".
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{});
}
