#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "tests/support/TestSupport.h"

using namespace testsupport;

TEST(DicomtoolList, PrintsOneTabSeparatedRowPerElement) {
    NUV_REQUIRE_PYDICOM_FILES();
    const fs::path file = pydicomDataDir() / "test_files" / "MR_small.dcm";
    const CommandResult header = run(shellQuote(dicomtool()) + " list " + shellQuote(file.string()) + " --header");
    ASSERT_EQ(header.status, 0);
    std::istringstream lines(header.output);
    std::string line;
    std::vector<std::string> rows;
    while (std::getline(lines, line)) rows.push_back(line);
    ASSERT_EQ(rows.size(), 8u + 71u);  // the meta group, then the data set before its pixel data
    EXPECT_EQ(rows[4], "(0002,0010)\tUI\tTransfer Syntax UID\t20\t1.2.840.10008.1.2.1");
    EXPECT_EQ(rows[8], "(0008,0008)\tCS\tImage Type\t24\tDERIVED\\SECONDARY\\OTHER");
    const CommandResult whole = run(shellQuote(dicomtool()) + " list " + shellQuote(file.string()));
    EXPECT_NE(whole.output.find("(7FE0,0010)\tOW\tPixel Data\t8192\t"), std::string::npos);
    EXPECT_EQ(run(shellQuote(dicomtool()) + " list /nonexistent 2>/dev/null").status, 1);
}

namespace {

// The columns both listings show: tag in upper case, VR ("" for items and
// delimiters, whose pseudo-VRs differ) and length ("FFFFFFFFh" when undefined).
struct Row {
    std::string tag, vr, length, value;
    bool operator==(const Row& other) const { return tag == other.tag && vr == other.vr && length == other.length; }
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.tag << ' ' << row.vr << ' ' << row.length; }

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Rows of `dicomtool list`. A value holding a line break goes on over the
// next lines; a row starts with a tag and a tab.
std::vector<Row> OurRows(const fs::path& file) {
    const CommandResult result = run(shellQuote(dicomtool()) + " list " + shellQuote(file.string()));
    EXPECT_EQ(result.status, 0) << file;
    std::vector<Row> rows;
    std::istringstream in(result.output);
    for (std::string line; std::getline(in, line);) {
        if (line.size() < 12 || line[0] != '(' || line[10] != ')' || line[11] != '\t') {
            if (!rows.empty()) rows.back().value += "\n" + line;
            continue;
        }
        std::vector<std::string> fields;
        size_t from = 0;
        for (int i = 0; i < 4; ++i) {
            const size_t tab = line.find('\t', from);
            fields.push_back(line.substr(from, tab - from));
            from = tab == std::string::npos ? line.size() : tab + 1;
        }
        const std::string value = line.substr(from);
        rows.push_back({fields[0], fields[0].compare(1, 4, "FFFE") == 0 ? "" : fields[1], fields[3], value});
    }
    return rows;
}

// Rows of `dcmdump +L`: meta information, then data set, nesting flattened.
// The delimiters dcmdump adds to defined-length items and sequences are not
// in the file and are left out. The value of an item is its bytes as hex.
// implicit tells whether the data set is in implicit VR.
std::vector<Row> DcmdumpRows(const fs::path& file, bool& implicit) {
    const CommandResult result = run("dcmdump +L " + shellQuote(file.string()) + " 2>/dev/null");
    EXPECT_EQ(result.status, 0) << file;
    std::vector<Row> rows;
    implicit = result.output.find("# Used TransferSyntax: Little Endian Implicit") != std::string::npos;
    std::istringstream in(result.output);
    for (std::string line; std::getline(in, line);) {
        const size_t open = line.find_first_not_of(' ');
        if (open == std::string::npos || line[open] != '(' || line.find("for re-encod") != std::string::npos) continue;
        const std::string tag = Upper(line.substr(open, 11));
        const std::string vr = tag.compare(1, 4, "FFFE") == 0 ? "" : line.substr(open + 12, 2);
        const size_t hash = line.rfind('#');
        const size_t lengthAt = line.find_first_not_of(' ', hash + 1);
        std::string length = line.substr(lengthAt, line.find(',', lengthAt) - lengthAt);
        if (length == "u/l") length = "FFFFFFFFh";
        std::string value = line.substr(open + 15, hash - open - 15);
        value.erase(value.find_last_not_of(' ') + 1);
        rows.push_back({tag, vr, length, value});
    }
    return rows;
}

// The value texts of the rows after encapsulated pixel data, worked out from
// the items dcmdump shows: frame i starts at the fragment whose offset is
// table entry i (without a table all fragments make one frame), and
// fragments are numbered from 0 in each frame.
std::vector<std::string> FragmentTexts(const std::vector<Row>& items) {
    std::vector<uint32_t> table;
    const std::string& bytes = items[0].value;
    if (items[0].length != "0")
        for (size_t at = 0; at + 11 <= bytes.size(); at += 12) {
            uint32_t entry = 0;
            for (int b = 3; b >= 0; --b) entry = entry << 8 | std::stoul(bytes.substr(at + 3 * b, 2), nullptr, 16);
            table.push_back(entry);
        }
    std::vector<std::string> texts{table.empty() ? "Basic Offset Table is not presented"
                                                 : "Basic Offset Table with Item Value "};
    uint32_t offset = 0, fragment = 0, frame = 0;
    for (size_t k = 1; k < items.size(); ++k) {
        const bool starts = k == 1 || (frame < table.size() && offset == table[frame]);
        if (starts) {
            std::string text = "Fragment : 0 - Frame : " + std::to_string(frame);
            if (!table.empty()) text += " - Offset : " + std::to_string(table[frame]);
            texts.push_back(text);
            fragment = 0;
            ++frame;
        } else {
            texts.push_back("Fragment : " + std::to_string(++fragment));
        }
        offset += 8 + static_cast<uint32_t>(std::stoul(items[k].length));
    }
    return texts;
}

// The listing of a file against dcmdump's: the same rows, and for
// encapsulated pixel data the texts of the table and the fragments.
void ExpectRowsOfDcmdump(const fs::path& file) {
    SCOPED_TRACE(file.filename().string());
    bool implicit = false;
    std::vector<Row> ours = OurRows(file), theirs = DcmdumpRows(file, implicit);
    // Without VRs in the file, a tag that may be US or SS is US here (the
    // dictionary's first choice) and follows Pixel Representation in DCMTK.
    if (implicit)
        for (auto* rows : {&ours, &theirs})
            for (Row& row : *rows)
                if (row.vr == "SS") row.vr = "US";
    ASSERT_EQ(ours.size(), theirs.size());
    for (size_t i = 0; i < ours.size(); ++i) ASSERT_EQ(ours[i], theirs[i]) << "row " << i;
    // The rows of the items between the encapsulated pixel data and its delimiter.
    const auto isTag = [](const char* tag) { return [tag](const Row& row) { return row.tag == tag; }; };
    const auto pixels = std::find_if(theirs.begin(), theirs.end(), isTag("(7FE0,0010)"));
    if (pixels == theirs.end() || pixels->length != "FFFFFFFFh") return;
    const auto end = std::find_if(pixels, theirs.end(), isTag("(FFFE,E0DD)"));
    const std::vector<Row> items(pixels + 1, end);
    ASSERT_GE(items.size(), 2u);
    const auto first = static_cast<size_t>(pixels - theirs.begin()) + 1;
    const std::vector<std::string> texts = FragmentTexts(items);
    for (size_t k = 0; k < texts.size(); ++k) EXPECT_EQ(ours[first + k].value, texts[k]) << "item " << k;
}

}  // namespace

// Every element dcmdump shows, in its order and with its VR and length:
// implicit, explicit little- and big-endian files, nested sequences, and
// encapsulated pixel data (baseline and lossless JPEG, RLE, one and two
// frames, several fragments a frame with and without a table) item by item.
TEST(DicomtoolList, RowsAreTheElementsDcmdumpShows) {
    NUV_REQUIRE_TOOL("dcmdump");
    NUV_REQUIRE_TOOL("dcmcrle");
    NUV_REQUIRE_TOOL("dcmcjpeg");
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    NUV_REQUIRE_PYDICOM_FILES();
    const fs::path samples = pydicomDataDir() / "test_files";
    for (const char* name : {"MR_small_implicit.dcm", "CT_small.dcm", "MR_small_bigendian.dcm", "rtplan.dcm",
                             "reportsi.dcm", "SC_rgb_jpeg_dcmtk.dcm", "SC_rgb_jpeg_gdcm.dcm", "MR_small_RLE.dcm",
                             "SC_rgb_rle_2frame.dcm"})
        ExpectRowsOfDcmdump(samples / name);
    TempDir dir;
    const fs::path script = sourceDir() / "tests/dicom/factories/make_pixel_sources.py";
    ASSERT_EQ(run(shellQuote(python3()) + " " + shellQuote(script.string()) + " " + shellQuote(dir.path().string())).status,
              0);
    const std::string source = shellQuote((dir / "big12.dcm").string());
    const fs::path split = dir / "split.dcm", untabled = dir / "untabled.dcm";
    ASSERT_EQ(run("dcmcrle +fs 1 " + source + " " + shellQuote(split.string())).status, 0);
    ASSERT_EQ(run("dcmcjpeg +e1 +fs 1 -ot " + source + " " + shellQuote(untabled.string())).status, 0);
    ExpectRowsOfDcmdump(split);
    ExpectRowsOfDcmdump(untabled);
}
