// dicomtool patients against dicom3tools: pydicom's sample DICOMDIRs list
// the patients, studies, series and image files that dcdirdmp prints.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

#include "tests/support/TestSupport.h"

using namespace testsupport;

namespace {

fs::path SampleDir() { return pydicomDataDir() / "test_files" / "dicomdirtests"; }

// The arguments reach the shell unquoted, so callers quote their own paths and may add
// redirections.
CommandResult Tool(const std::string& arguments) { return run(shellQuote(dicomtool()) + " " + arguments); }

// A line break at the end of the text adds no empty line, so back() is the last line printed.
// Empty text gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Strips the indentation that shows nesting, so lines of different depth compare by their words.
// Text of blanks alone has to be caught first, because substr throws when it starts at npos.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The fields of a `patients` line: its kind, then name=value pairs.
std::map<std::string, std::string> Fields(const std::string& line) {
    std::map<std::string, std::string> fields;
    std::istringstream in(Trimmed(line));
    std::string field;
    std::getline(in, fields["kind"], '\t');
    while (std::getline(in, field, '\t')) {
        // Only the first '=' separates, so a value may itself contain one. A field without '=',
        // such as the name on a file line, becomes a key with an empty value, since substr(0,
        // npos) takes it whole.
        const size_t equals = field.find('=');
        fields[field.substr(0, equals)] = equals == std::string::npos ? "" : field.substr(equals + 1);
    }
    return fields;
}

// Our list in dcdirdmp's words: PATIENT name id, STUDY id accession date
// time, SERIES number modality, and each image's file as "-> ID" (the
// record's folder and name relative to the file set, with '\').
std::vector<std::string> AsDcdirdmp(const std::string& listing) {
    std::vector<std::string> lines;
    // These carry over from a series line to the file lines below it, so the listing has to print
    // each series before its files.
    std::string folder, root;
    for (const std::string& line : Lines(listing)) {
        // A copy that is not const, because operator[] inserts an empty string for a field the
        // line lacks. The joined text then keeps its spaces around the gap.
        auto f = Fields(line);
        if (f["kind"] == "patient") lines.push_back("PATIENT " + f["PatientName"] + " " + f["PatientID"]);
        if (f["kind"] == "study")
            lines.push_back("STUDY " + f["StudyID"] + " " + f["AccessionNumber"] + " " + f["StudyDate"] + " " +
                            f["StudyTime"]);
        if (f["kind"] == "series") {
            lines.push_back("SERIES " + f["SeriesNumber"] + " " + f["Modality"]);
            folder = f["Folder"];
            root = f["FileSetRoot"];
        }
        if (f["kind"] == "file") {
            // Only the length of root is cut off, so folder has to begin with it, and substr(5)
            // drops "file" and its tab. With root "/s/" and folder "/s/77654033/CR1/", file 6154
            // becomes "77654033/CR1/6154", and the loop below turns the slashes into backslashes.
            std::string id = folder.substr(root.size()) + Trimmed(line).substr(5);
            for (char& c : id)
                if (c == '/') c = '\\';
            lines.push_back("-> " + id);
        }
    }
    return lines;
}

std::vector<std::string> Dcdirdmp(const fs::path& file) {
    std::vector<std::string> lines;
    // Both output streams are read, so whatever dcdirdmp writes to either one takes part in the
    // comparison.
    for (const std::string& line : Lines(run("dcdirdmp " + shellQuote(file.string()) + " 2>&1").output)) {
        const std::string text = Trimmed(line);
        if (text.rfind("IMAGE", 0) == 0) continue;  // the instance number, which the list does not hold
        lines.push_back(text);
    }
    return lines;
}

}  // namespace

TEST(DicomtoolPatients, SampleListsAreWhatDcdirdmpShows) {
    NUV_REQUIRE_PYDICOM_FILES();
    NUV_REQUIRE_TOOL("dcdirdmp");
    for (const char* name : {"DICOMDIR", "DICOMDIR-reordered"}) {
        const CommandResult listing = Tool("patients " + shellQuote((SampleDir() / name).string()) + " --kind 2");
        ASSERT_EQ(listing.status, 0) << name;
        // AsDcdirdmp passes over this last line, because its kind is "patients" and not "patient",
        // so the totals need their own check.
        EXPECT_EQ(Lines(listing.output).back(), "patients\t2\tstudies\t6\tseries\t13") << name;
        EXPECT_EQ(AsDcdirdmp(listing.output), Dcdirdmp(SampleDir() / name)) << name;
    }
}

TEST(DicomtoolPatients, FiltersKindsAndErrors) {
    NUV_REQUIRE_PYDICOM_FILES();
    const std::string dicomdir = shellQuote((SampleDir() / "DICOMDIR").string());
    // One patient, its MR series only; the first record indexes are those of the plain list.
    const std::string all = Tool("patients " + dicomdir + " --kind 0").output;
    // The quotes keep the shell from expanding the '*'. The pattern is in lower case and still has
    // to find Doe^Peter, so the match ignores case.
    const CommandResult mr =
        Tool("patients " + dicomdir + " --kind 0 --filter 'PATIENT_NAME=doe^p*' --filter STUDY_MODALITYLIST=MR");
    ASSERT_EQ(mr.status, 0);
    std::vector<std::string> series;
    for (const std::string& line : Lines(mr.output)) {
        auto f = Fields(line);
        if (f["kind"] == "patient") {
            EXPECT_EQ(f["PatientName"], "Doe^Peter");
        }
        if (f["kind"] == "study") {
            EXPECT_EQ(f["Modalities"], "MR");
        }
        if (f["kind"] != "series") continue;
        EXPECT_EQ(f["Modality"], "MR");
        const std::string index = "SeriesInstanceUID=" + f["SeriesInstanceUID"];
        // Looks the same series up in the unfiltered list by its UID. A filter must not renumber
        // the records, so both lists have to give the same FirstRecordIndex.
        const size_t at = all.find(index);
        ASSERT_NE(at, std::string::npos);
        // Cuts out the whole line around the match, from after the line break before it up to the
        // next one. On the very first line rfind returns npos, and the unsigned arithmetic wraps
        // to start 0 and the right length.
        EXPECT_EQ(Fields(all.substr(all.rfind('\n', at) + 1, all.find('\n', at) - all.rfind('\n', at) - 1))
                      ["FirstRecordIndex"],
                  f["FirstRecordIndex"]);
        series.push_back(f["SeriesInstanceUID"]);
    }
    // Without this count the checks in the loop would also pass on a listing that has no series at
    // all.
    EXPECT_EQ(series.size(), 7u);
    EXPECT_EQ(Lines(mr.output).back(), "patients\t1\tstudies\t3\tseries\t7");
    const CommandResult dated = Tool("patients " + dicomdir + " --filter DATE_FROM=20020101");
    EXPECT_EQ(Lines(dated.output).back(), "patients\t1\tstudies\t3\tseries\t7");
    EXPECT_EQ(all.find("\tfile\t"), std::string::npos);  // kind 0: no records

    TempDir dir;
    const CommandResult missing = Tool("patients " + shellQuote((dir / "none").string()));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("none"), std::string::npos);
    // An image file of the sample set, so the path can be opened but the content is of the wrong
    // kind.
    const std::string image = shellQuote((SampleDir() / "77654033" / "CR1" / "6154").string());
    const CommandResult notDicomDir = Tool("patients " + image);
    EXPECT_EQ(notDicomDir.status, 1);
    EXPECT_NE(notDicomDir.output.find("isn't Dicom Directory File."), std::string::npos) << notDicomDir.output;
    // The empty entry stands for a call without any argument. The others get "x" as their path,
    // and status 2 instead of 1 tells a wrong call from a file that cannot be listed.
    for (const char* bad : {"", " --kind 4", " --filter NOPE=1", " --filter PATIENT_NAME", " --other x"})
        EXPECT_EQ(Tool("patients" + std::string(*bad ? " x" : "") + bad + " 2>/dev/null").status, 2) << bad;
}

TEST(DicomtoolPatients, TabsLineEndsAndBackslashesInsideValuesAreEscaped) {
    NUV_REQUIRE_PYDICOM_FILES();
    TempDir dir;
    const fs::path set = dir / "set";
    // The folder has to exist before the Python script saves its file there.
    fs::create_directories(set);
    // A sample CT whose patient name and study description try to fake lines and fields.
    const CommandResult made = run(python3() + " -c " + shellQuote(
        "import sys, pydicom\n"
        "ds = pydicom.dcmread(sys.argv[1])\n"
        "ds.PatientName = 'Name\\tfake\\npatient\\tX'\n"
        "ds.StudyID = 'a\\\\b'\n"
        "ds.save_as(sys.argv[2])\n") + " " + shellQuote((pydicomDataDir() / "test_files" / "CT_small.dcm").string()) +
        " " + shellQuote((set / "IM1").string()) + " 2>&1");
    ASSERT_EQ(made.status, 0) << made.output;
    // Writes the DICOMDIR that the next call lists, so it has to run after the sample is saved.
    ASSERT_EQ(Tool("catalogue " + shellQuote(set.string())).status, 0);
    const CommandResult listing = Tool("patients " + shellQuote((set / "DICOMDIR").string()));
    ASSERT_EQ(listing.status, 0) << listing.output;
    const auto lines = Lines(listing.output);
    // A line end printed raw from the patient name would split its line and raise this count.
    ASSERT_EQ(lines.size(), 5u) << listing.output;  // patient, study, series, file, counts
    EXPECT_EQ(Fields(lines[0])["PatientName"], "Name\\tfake\\npatient\\tX") << lines[0];
    // C++ and then Python each halve the backslashes of the script, so the file holds a\b with a
    // single one. The listing doubles it, which is the two that this literal stands for.
    EXPECT_EQ(Fields(lines[1])["StudyID"], "a\\\\b") << lines[1];
}
