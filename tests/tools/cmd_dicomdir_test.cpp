// dicomtool dicomdir and dicomdir-copy against pydicom and dicom3tools: the
// tree of each of pydicom's sample DICOMDIRs is the tree of pydicom's
// FileSet, and a copy is a DICOMDIR whose offsets are the positions pydicom
// finds, that dcdirdmp prints as the original and dciodvfy passes.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/TestSupport.h"

using namespace testsupport;

namespace {

fs::path SampleDir() { return pydicomDataDir() / "test_files" / "dicomdirtests"; }

// The samples that hold the one tree of DICOMDIR, in other forms.
const char* const kVariants[] = {"DICOMDIR", "DICOMDIR-implicit", "DICOMDIR-bigEnd", "DICOMDIR-reordered",
                                 "DICOMDIR-nooffset"};

// The arguments reach the shell as written, so callers quote their own paths and may append a
// redirection such as 2>/dev/null.
CommandResult Tool(const std::string& arguments) { return run(shellQuote(dicomtool()) + " " + arguments); }

// Compares `dicomtool dicomdir` (on stdin) with pydicom's FileSet of the
// file: one line a record, depth first, with the key that names it.
const char* const kSameTree = R"(
import sys, warnings
warnings.simplefilter("ignore")
import pydicom
from pydicom.fileset import FileSet
KEYS = {"PATIENT": "0010,0020", "STUDY": "0020,000D", "SERIES": "0020,000E"}
def key_of(record, kind):
    tag = KEYS.get(kind, "0004,1500")
    value = record.get(int(tag.replace(",", ""), 16))
    if value is None: return ""
    value = value.value
    return "\\".join(str(v) for v in value) if isinstance(value, pydicom.multival.MultiValue) else str(value).strip()
def walk(nodes, depth, out):
    for node in nodes:
        out.append((depth, node.record_type, key_of(node._record, node.record_type)))
        walk(node.children, depth + 1, out)
theirs = []
walk(FileSet(pydicom.dcmread(sys.argv[1]))._tree.children, 0, theirs)
ours = []
for line in sys.stdin.read().splitlines()[:-1]:
    depth = (len(line) - len(line.lstrip(" "))) // 2
    fields = line.strip(" ").split("\t")
    keys = dict(f.split("=", 1) for f in fields[1:])
    ours.append((depth, fields[0], keys.get(KEYS.get(fields[0], "0004,1500"), "")))
if ours == theirs:
    print("same", len(ours))
else:
    diff = next(i for i in range(max(len(ours), len(theirs))) if i >= len(ours) or i >= len(theirs) or ours[i] != theirs[i])
    print("differ at", diff, ours[diff:diff + 1], theirs[diff:diff + 1], len(ours), len(theirs))
)";

// Checks every offset of a DICOMDIR against pydicom's item positions.
const char* const kOffsets = R"(
import sys, warnings
warnings.simplefilter("ignore")
import pydicom
from pydicom.fileset import FileSet
ds = pydicom.dcmread(sys.argv[1])
roots = FileSet(ds)._tree.children
errors = []
def walk(nodes):
    for i, node in enumerate(nodes):
        record = node._record
        following = nodes[i + 1]._record.seq_item_tell if i + 1 < len(nodes) else 0
        first_child = node.children[0]._record.seq_item_tell if node.children else 0
        if record.OffsetOfTheNextDirectoryRecord != following:
            errors.append("next of %d" % record.seq_item_tell)
        if record.OffsetOfReferencedLowerLevelDirectoryEntity != first_child:
            errors.append("lower of %d" % record.seq_item_tell)
        walk(node.children)
walk(roots)
first = roots[0]._record.seq_item_tell if roots else 0
last = roots[-1]._record.seq_item_tell if roots else 0
if ds.OffsetOfTheFirstDirectoryRecordOfTheRootDirectoryEntity != first: errors.append("first")
if roots and ds.OffsetOfTheLastDirectoryRecordOfTheRootDirectoryEntity != last: errors.append("last")
if roots and ds.FileSetConsistencyFlag != 0xFFFF: errors.append("flag")
if ds.file_meta.TransferSyntaxUID != "1.2.840.10008.1.2.1": errors.append("transfer syntax")
print(" ".join(errors) or "ok")
)";

// Runs one of the scripts above on a file and gives back what it printed. The exit status is
// dropped: stderr is merged into the output, so a Python traceback takes the place of "same" or
// "ok", fails the caller's comparison and shows up in its message.
std::string Python(const char* script, const fs::path& file, const std::string& input = "") {
    // printf %s passes the text through as it is, so backslashes and percent signs in record keys
    // reach the script unchanged. Without input there is no pipe, which suits kOffsets, since it
    // reads only the file.
    const std::string feed = input.empty() ? "" : "printf %s " + shellQuote(input) + " | ";
    return run(feed + shellQuote(python3()) + " -c " + shellQuote(script) + " " + shellQuote(file.string()) + " 2>&1")
        .output;
}

// Gives the last line without its newline: "a\nrecords\t52\n" gives "records\t52", and an empty
// text gives "". The separate variable is needed because the getline that meets the end of the
// text can clear the string it was given.
std::string LastLine(const std::string& text) {
    std::istringstream lines(text);
    std::string line, last;
    while (std::getline(lines, line)) last = line;
    return last;
}

}  // namespace

// Each sample is checked twice: the count line against a fixed number, then the record lines
// against pydicom's tree of the same file.
TEST(DicomtoolDicomDir, SampleTreesAreThoseOfPydicom) {
    NUV_REQUIRE_PYDICOM_FILES();
    const std::pair<std::string, const char*> samples[] = {
        {"DICOMDIR", "records\t52"},         {"DICOMDIR-implicit", "records\t52"},
        {"DICOMDIR-bigEnd", "records\t52"},  {"DICOMDIR-reordered", "records\t52"},
        {"DICOMDIR-nooffset", "records\t52"}, {"TINY_ALPHA/DICOMDIR", "records\t53"},
    };
    for (const auto& [name, count] : samples) {
        const CommandResult tree = Tool("dicomdir " + shellQuote((SampleDir() / name).string()));
        ASSERT_EQ(tree.status, 0) << name;
        // kSameTree drops the last line before it compares, so the printed count is checked here
        // or not at all.
        EXPECT_EQ(LastLine(tree.output), count) << name;
        // The script prints "same" and a number when the trees agree and "differ at" with the
        // first mismatch otherwise, so the first four characters decide.
        EXPECT_EQ(Python(kSameTree, SampleDir() / name, tree.output).substr(0, 4), "same") << name;
    }
    // The patient records of DICOMDIR-nopatient have an unknown type.
    const CommandResult noPatient = Tool("dicomdir " + shellQuote((SampleDir() / "DICOMDIR-nopatient").string()));
    EXPECT_EQ(noPatient.status, 0);
    // The search covers the whole output, so neither a record type nor any value may contain the
    // word.
    EXPECT_EQ(noPatient.output.find("PATIENT"), std::string::npos) << noPatient.output;
    // An empty directory is no error: it prints no record line, just the count.
    EXPECT_EQ(Tool("dicomdir " + shellQuote((SampleDir() / "DICOMDIR-empty.dcm").string())).output, "records\t0\n");
}

// Status 1 stands for a file that cannot be processed, and its message must name the path; status
// 2 stands for a call with too few arguments.
TEST(DicomtoolDicomDir, TreeLinesAndErrors) {
    TempDir dir;
    const CommandResult missing = Tool("dicomdir " + shellQuote((dir / "none").string()));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("none"), std::string::npos) << missing.output;
    EXPECT_EQ(Tool("dicomdir 2>/dev/null").status, 2);
    EXPECT_EQ(Tool("dicomdir-copy a 2>/dev/null").status, 2);
    // A copy into a folder that does not exist.
    ASSERT_EQ(Tool("dicomdir-copy " + shellQuote((dir / "none").string()) + " x").status, 1);
}

// Three comparisons work together for each copy: the tool and pydicom agree on the copy, the
// tool's tree of the original agrees with pydicom's tree of the copy, and the stored offsets match
// the item positions.
TEST(DicomtoolDicomDir, CopiesReadAsTheOriginalsWithSoundOffsets) {
    NUV_REQUIRE_PYDICOM_FILES();
    TempDir dir;
    std::vector<std::string> names(std::begin(kVariants), std::end(kVariants));
    names.push_back("TINY_ALPHA/DICOMDIR");
    names.push_back("DICOMDIR-empty.dcm");
    for (const std::string& name : names) {
        // Only the file name is kept, as the temporary folder has no TINY_ALPHA folder. That
        // sample therefore shares the name DICOMDIR.copy with the first one and replaces its copy,
        // which has been checked by then.
        const fs::path copy = dir / (fs::path(name).filename().string() + ".copy");
        ASSERT_EQ(Tool("dicomdir-copy " + shellQuote((SampleDir() / name).string()) + " " + shellQuote(copy.string()))
                      .status,
                  0)
            << name;
        const CommandResult tree = Tool("dicomdir " + shellQuote(copy.string()));
        EXPECT_EQ(Python(kSameTree, copy, tree.output).substr(0, 4), "same") << name;
        // The check before this one reads the copy on both sides, so it would still pass if
        // copying had lost records. Reading the original here ties the copy to its source.
        const CommandResult original = Tool("dicomdir " + shellQuote((SampleDir() / name).string()));
        EXPECT_EQ(Python(kSameTree, copy, original.output).substr(0, 4), "same") << name << ": the tree read first";
        // kOffsets also demands explicit VR little endian, so the copies of the implicit and
        // big-endian samples must have been re-encoded. For the empty directory it expects a first
        // offset of 0 and skips the last offset and the consistency flag.
        EXPECT_EQ(Python(kOffsets, copy), "ok\n") << name;
    }
}

// The variants hold one tree, so the dump of the plain DICOMDIR serves as the reference for all
// their copies.
TEST(DicomtoolDicomDir, CopiesPassDicom3tools) {
    NUV_REQUIRE_PYDICOM_FILES();
    NUV_REQUIRE_TOOL("dcdirdmp");
    NUV_REQUIRE_TOOL("dciodvfy");
    TempDir dir;
    auto dump = [](const fs::path& file) { return run("dcdirdmp " + shellQuote(file.string()) + " 2>&1").output; };
    // Collects just the lines that begin with "Error"; anything else dciodvfy prints, warnings
    // included, does not fail the test.
    auto errors = [](const fs::path& file) {
        std::istringstream lines(run("dciodvfy " + shellQuote(file.string()) + " 2>&1").output);
        std::string found;
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("Error", 0) == 0) found += line + "\n";
        return found;
    };
    const std::string reference = dump(SampleDir() / "DICOMDIR");
    // Stderr is part of the dump, so two failed runs could print the same text and compare equal.
    // Finding a patient record shows that the reference is a real listing.
    ASSERT_NE(reference.find("PATIENT"), std::string::npos);
    for (const char* name : kVariants) {
        const fs::path copy = dir / (std::string(name) + ".copy");
        ASSERT_EQ(Tool("dicomdir-copy " + shellQuote((SampleDir() / name).string()) + " " + shellQuote(copy.string()))
                      .status,
                  0);
        const std::string printed = dump(copy);
        EXPECT_EQ(printed, reference) << name;
        // Leaving off the first letter matches both "Error" and "error".
        EXPECT_EQ(printed.find("rror"), std::string::npos) << name;
        EXPECT_EQ(errors(copy), "") << name;
    }
    const fs::path tiny = dir / "tiny.copy";
    ASSERT_EQ(Tool("dicomdir-copy " + shellQuote((SampleDir() / "TINY_ALPHA" / "DICOMDIR").string()) + " " +
                   shellQuote(tiny.string()))
                  .status,
              0);
    // This sample has a tree of its own, so its copy is compared with the dump of its own
    // original.
    EXPECT_EQ(dump(tiny), dump(SampleDir() / "TINY_ALPHA" / "DICOMDIR"));
    EXPECT_EQ(errors(tiny), "");
}

// An empty offset takes no value bytes, while the copy must store a four-byte number there. Record
// 0 lacks its next offset and record 1 its lower-level offset, so each grows by 4 bytes and record
// 2 starts 8 bytes later in the sequence than in the input. Offsets reckoned from the input's item
// sizes would miss it.
TEST(DicomtoolDicomDir, EmptyOffsetsOfARecordAreWrittenAtTheirSize) {
    NUV_REQUIRE_PYDICOM_FILES();
    NUV_REQUIRE_PYTHON_MODULES("pydicom");
    NUV_REQUIRE_TOOL("dcdirdmp");
    TempDir dir;
    // The sample with the offsets of every other record empty (and one
    // lower-level offset): the copy must size those items as it writes them.
    const char* const emptied = R"(
import sys, warnings
warnings.simplefilter("ignore")
import pydicom
ds = pydicom.dcmread(sys.argv[1])
for i, item in enumerate(ds.DirectoryRecordSequence):
    if i % 2 == 0: item[0x00041400].value = None
    if i == 1: item[0x00041420].value = None
ds.save_as(sys.argv[2], write_like_original=True)
)";
    const fs::path input = dir / "emptied", copy = dir / "emptied.copy";
    ASSERT_EQ(run(shellQuote(python3()) + " -c " + shellQuote(emptied) + " " +
                  shellQuote((SampleDir() / "DICOMDIR").string()) + " " + shellQuote(input.string()))
                  .status,
              0);
    ASSERT_EQ(Tool("dicomdir-copy " + shellQuote(input.string()) + " " + shellQuote(copy.string())).status, 0);
    // An offset left empty would fail here too: pydicom reads it as None, which differs even from
    // the 0 expected where no record follows.
    EXPECT_EQ(Python(kOffsets, copy), "ok\n");
    const std::string printed = run("dcdirdmp " + shellQuote(copy.string()) + " 2>&1").output;
    // The expected dump comes from the untouched sample, not from the emptied input, so the copy
    // must have regained the removed offsets without losing a record.
    EXPECT_EQ(printed, run("dcdirdmp " + shellQuote((SampleDir() / "DICOMDIR").string()) + " 2>&1").output);
    EXPECT_EQ(printed.find("rror"), std::string::npos);
}
