// dicomtool build-dicomdir against pydicom and dicom3tools: files of several
// patients, studies and series give one tree whatever order they come in,
// a DICOMDIR that pydicom's FileSet reads and dciodvfy passes, and pydicom's
// RT, SR and waveform samples land in the lists of their kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tests/support/TestSupport.h"

using namespace testsupport;

namespace {

// The arguments go to the shell as they stand, so callers quote any path in them. Only standard
// output is captured.
CommandResult Tool(const std::string& arguments) { return run(shellQuote(dicomtool()) + " " + arguments); }

// Writes synthetic CT and MR files with pydicom into the folder, named
// IM000001 ... (DICOM file names), and prints their names.
const char* const kMakeFiles = R"(
import sys, pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian
n = 0
for p, name in ((1, "ZULU^ONE"), (2, "ALPHA^TWO")):
    for s, (date, time) in enumerate((("20200101", "101500"), ("20210101", "080000"))):
        for e, (modality, number) in enumerate((("CT", 2), ("CT", 1), ("MR", 1))):
            for i in (3, 1, 2):
                n += 1
                ds = Dataset()
                ds.file_meta = FileMetaDataset()
                ds.file_meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.2" if modality == "CT" else "1.2.840.10008.5.1.4.1.1.4"
                ds.file_meta.MediaStorageSOPInstanceUID = "1.2.826.0.1.3680043.2.1125.9.%d.%d.%d.%d" % (p, s, e, i)
                ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
                ds.is_little_endian, ds.is_implicit_VR = True, False
                ds.SOPClassUID = ds.file_meta.MediaStorageSOPClassUID
                ds.SOPInstanceUID = ds.file_meta.MediaStorageSOPInstanceUID
                ds.PatientName, ds.PatientID, ds.PatientBirthDate, ds.PatientSex = name, "ID%d" % p, "19700101", "O"
                ds.StudyInstanceUID = "1.2.826.0.1.3680043.2.1125.8.%d.%d" % (p, s)
                ds.StudyDate, ds.StudyTime, ds.StudyID, ds.AccessionNumber = date, time, "S%d" % s, "A%d" % s
                ds.ReferringPhysicianName, ds.StudyDescription = "", "Study"
                ds.SeriesInstanceUID = "1.2.826.0.1.3680043.2.1125.7.%d.%d.%d" % (p, s, e)
                ds.Modality, ds.SeriesNumber, ds.InstanceNumber = modality, number, i
                ds.ImageType = ["ORIGINAL", "PRIMARY", "AXIAL"]
                ds.save_as("%s/IM%06d" % (sys.argv[1], n), write_like_original=False)
                print("IM%06d" % n)
)";

// The last newline adds no empty line: "a\nb\n" gives two entries, so the size of the result is
// the number of printed names.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Each name gets a space before it, so the result can follow the folder argument directly. The
// names are not quoted, which suits plain ones such as IM000001.
std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += " " + name;
    return text;
}

}  // namespace

// Builds the catalogue three times in one folder from the same files in different orders and
// compares the dumps. The tree and the count from pydicom are then read once, from the last build,
// since equal dumps let it stand for all three.
TEST(DicomtoolBuildDicomDir, OneTreeWhateverTheOrderAndPeersReadIt) {
    NUV_REQUIRE_TOOL("dcdirdmp");
    NUV_REQUIRE_TOOL("dciodvfy");
    TempDir dir;
    const std::vector<std::string> names =
        Lines(run(shellQuote(python3()) + " -c " + shellQuote(kMakeFiles) + " " + shellQuote(dir.path().string()))
                  .output);
    // 2 patients x 2 studies x 3 series x 3 images. A script that failed at the start would print
    // nothing and stop the test here.
    ASSERT_EQ(names.size(), 36u);
    // The files come series by series (CT 2, CT 1, MR 1 in each study). The
    // modality groups keep the order in which their first series came, so
    // the orders tried keep a CT series first in each study: patients and
    // studies reversed, images reversed or turned within their series.
    std::vector<std::string> reversed, turned;
    // The variable is one past the end of a study's nine names and takes 36, 27, 18 and 9; at 0
    // the loop ends before the unsigned subtraction could wrap. The first block is thus names 27
    // to 35, the last study of the second patient.
    for (size_t study = names.size(); study >= 9; study -= 9)
        for (size_t series = study - 9; series < study; series += 3) {
            // The files of a series were written with instance numbers 3, 1, 2. Reversing gives 2,
            // 1, 3, and the turn below takes positions 1, 2, 0, which gives 1, 2, 3.
            for (size_t i = series + 3; i-- > series;) reversed.push_back(names[i]);
            for (size_t i = 0; i < 3; ++i) turned.push_back(names[series + (i + 1) % 3]);
        }
    std::string first;
    for (const auto& order : {names, reversed, turned}) {
        const CommandResult built = Tool("build-dicomdir " + shellQuote(dir.path().string()) + Joined(order));
        ASSERT_EQ(built.status, 0) << built.output;
        EXPECT_EQ(built.output, "");
        const std::string dump = run("dcdirdmp " + shellQuote((dir / "DICOMDIR").string()) + " 2>&1").output;
        // The first order's dump becomes the reference, so the comparison starts to tell something
        // with the second order.
        if (first.empty()) first = dump;
        EXPECT_EQ(dump, first);
        std::istringstream verify(run("dciodvfy " + shellQuote((dir / "DICOMDIR").string()) + " 2>&1").output);
        // Looking only at position 0 rejects lines that begin with "Error" and lets through
        // warnings or lines that hold the word further on.
        for (std::string line; std::getline(verify, line);) EXPECT_NE(line.rfind("Error", 0), 0u) << line;
    }
    // Patients by name, studies newest first, series by number in modality groups, images by number.
    const std::string tree = Tool("dicomdir " + shellQuote((dir / "DICOMDIR").string())).output;
    // Boils the listing down to one short text that can be compared whole. Each tag with its
    // equals sign is 10 characters long, hence the + 10 to reach the value.
    std::string shape;
    for (const std::string& line : Lines(tree)) {
        // Only the text before the first tab is the record type, so a value further along the line
        // cannot be taken for one.
        const std::string type = line.substr(0, line.find('\t'));
        if (type.find("PATIENT") != std::string::npos) shape += line.substr(line.find("0010,0020=") + 10, 3) + " ";
        // The year is enough to tell a patient's two studies apart.
        if (type.find("STUDY") != std::string::npos) shape += line.substr(line.find("0008,0020=") + 10, 4) + " ";
        if (type.find("SERIES") != std::string::npos)
            shape += line.substr(line.find("0008,0060=") + 10, 2) + line.substr(line.find("0020,0011=") + 10, 1) + ":";
        if (type.find("IMAGE") != std::string::npos) shape += line.substr(line.find("0020,0013=") + 10, 1);
        // Image 3 is the last of a series when they come in order, so the space after it closes
        // the group, as in "CT1:123 ". Images in another order would put the space elsewhere and
        // fail the comparison.
        if (type.find("IMAGE") != std::string::npos && shape.back() == '3') shape += " ";
    }
    // ID2 comes first because its name is ALPHA^TWO, though its files were made second. CT 1
    // likewise precedes CT 2, which was written before it.
    EXPECT_EQ(shape,
              "ID2 2021 CT1:123 CT2:123 MR1:123 2020 CT1:123 CT2:123 MR1:123 "
              "ID1 2021 CT1:123 CT2:123 MR1:123 2020 CT1:123 CT2:123 MR1:123 ");
    const std::string count = run(shellQuote(python3()) + " -W ignore -c " +
                                  shellQuote("import sys, pydicom\nfrom pydicom.fileset import FileSet\n"
                                             "print(len(FileSet(pydicom.dcmread(sys.argv[1]))))") +
                                  " " + shellQuote((dir / "DICOMDIR").string()))
                                  .output;
    EXPECT_EQ(count, "36\n");
}

TEST(DicomtoolBuildDicomDir, PydicomSamplesLandInTheirKindsLists) {
    NUV_REQUIRE_PYDICOM_FILES();
    TempDir dir;
    const std::pair<const char*, const char*> samples[] = {
        {"rtplan.dcm", "RT PLAN"}, {"rtdose.dcm", "RT DOSE"}, {"test-SR.dcm", "SR DOCUMENT"},
        {"waveform_ecg.dcm", "WAVEFORM"}, {"CT_small.dcm", "IMAGE"}};
    std::string names;
    for (const auto& [file, kind] : samples) {
        fs::copy_file(pydicomDataDir() / "test_files" / file, dir / file);
        names += " " + std::string(file);
    }
    fs::create_directories(dir / "copy");
    // A byte for byte copy has the same SOP instance UID. It is named last on the command line, so
    // the copy is the one expected to be left out.
    fs::copy_file(dir / "CT_small.dcm", dir / "copy" / "ct.dcm");
    const CommandResult built = Tool("build-dicomdir " + shellQuote(dir.path().string()) + names + " copy/ct.dcm");
    // A duplicate is reported on standard output but does not make the command fail.
    ASSERT_EQ(built.status, 0);
    EXPECT_EQ(built.output,
              "The file \"copy/ct.dcm\" holds the same SOP instance as \"CT_small.dcm\"; it is left out of the "
              "catalogue.\n");
    const std::string tree = Tool("dicomdir " + shellQuote((dir / "DICOMDIR").string())).output;
    // The six spaces are the record's depth in the listing, and the file's name must follow its
    // type as the first value. This ties each sample to its kind, where a search for the kind
    // alone would pass with the files swapped.
    for (const auto& [file, kind] : samples)
        EXPECT_NE(tree.find("      " + std::string(kind) + "\t0004,1500=" + file), std::string::npos) << file << tree;
    // Being left out concerns the catalogue only; the file itself stays in place.
    EXPECT_TRUE(fs::exists(dir / "copy" / "ct.dcm"));
}
