// Every sample file of pydicom in implicit VR, explicit VR little endian and
// explicit VR big endian is read element by element and compared with
// DCMTK's dcmdump (tag, VR, length, nesting), and written back byte for byte.
// Files of the encapsulated transfer syntaxes are read the same way up to
// their pixel data.
#include <gtest/gtest.h>

#include <iostream>
#include <map>

#include "dicom/factories/uExplicitDDEFactory.h"
#include "dicom/factories/uImplicitDDEFactory.h"
#include "tests/dicom/factories/FactoryTestSupport.h"

namespace factories_test {
namespace {

std::unique_ptr<iDDEFactory> FactoryFor(uint8_t code) {
    switch (code) {
        case TransferSyntax::ImplicitLittleEndian: return std::make_unique<TurImplicitDDEFactory>();
        case TransferSyntax::ExplicitLittleEndian:
        case TransferSyntax::JpegLossless:
        case TransferSyntax::Rle:
        case TransferSyntax::JpegBaseline: return std::make_unique<TurExplicitDDEFactory<TurLEV>>();
        case TransferSyntax::ExplicitBigEndian: return std::make_unique<TurExplicitDDEFactory<TurBEV>>();
        default: return nullptr;
    }
}

// dcmdump's data set as tree lines, up to the pixel data when told to stop
// there; empty when dcmdump rejects the file.
std::optional<std::vector<std::string>> DcmdumpTree(const std::filesystem::path& path, bool withVR,
                                                    bool stopAtPixelData) {
    const auto result = testsupport::run("dcmdump -q -dc +Qo " + testsupport::shellQuote(path.string()) + " 2>/dev/null");
    if (result.status != 0) return std::nullopt;
    std::vector<std::string> lines;
    std::istringstream in(result.output);
    bool inDataSet = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("# Dicom-Data-Set", 0) == 0) inDataSet = true;
        const size_t open = line.find_first_not_of(' ');
        if (!inDataSet || open == std::string::npos || line[open] != '(') continue;
        // Delimiters dcmdump shows for defined-length items and sequences are not in the file.
        if (line.find("for re-encod") != std::string::npos) continue;
        if (stopAtPixelData && line.compare(0, 11, "(7fe0,0010)") == 0) break;
        const size_t hash = line.rfind('#');
        const size_t lengthAt = line.find_first_not_of(' ', hash + 1);
        std::string tree = line.substr(0, open + 11);
        // "up" is DCMTK's name for a UL that points at a DICOMDIR record.
        if (withVR) tree += " " + (line.substr(open + 12, 2) == "up" ? std::string("UL") : line.substr(open + 12, 2));
        tree += " " + line.substr(lengthAt, line.find(',', lengthAt) - lengthAt);
        lines.push_back(tree);
    }
    return lines;
}

// Calls `read` for every sample file whose transfer syntax a factory reads,
// with its data set and that factory; prints the files left out and why.
template <typename Read>
void ForEachReadableSample(Read read) {
    std::map<std::string, std::string> skipped;
    for (const auto& path : testsupport::pydicomTestFiles()) {
        SCOPED_TRACE(path.filename().string());
        const std::optional<DataSetOfFile> dataSet = ReadDataSetOfFile(path);
        if (!dataSet) {
            skipped[path.filename().string()] = "no preamble and meta group";
            continue;
        }
        std::unique_ptr<iDDEFactory> factory = FactoryFor(dataSet->code);
        if (factory == nullptr) {
            skipped[path.filename().string()] = "transfer syntax " + dataSet->uid;
            continue;
        }
        if (const std::string reason = read(path, *dataSet, *factory); !reason.empty())
            skipped[path.filename().string()] = reason;
    }
    for (const auto& [file, reason] : skipped) std::cout << "skipped " << file << ": " << reason << "\n";
}

bool Encapsulated(const DataSetOfFile& dataSet) { return dataSet.code >= TransferSyntax::JpegLossless; }

TEST(SampleFiles, ReadElementByElementAndWriteBackUnchanged) {
    NUV_REQUIRE_PYDICOM_FILES();
    int written = 0;
    ForEachReadableSample([&](const std::filesystem::path&, const DataSetOfFile& dataSet, iDDEFactory& factory) -> std::string {
        size_t failedAt = 0, readTo = 0;
        const std::optional<Elements> elements =
            ReadAll(factory, dataSet.bytes, &failedAt, Encapsulated(dataSet), &readTo);
        if (!elements) return "no element at data-set offset " + std::to_string(failedAt);
        const std::vector<uint8_t> read(dataSet.bytes.begin(), dataSet.bytes.begin() + static_cast<std::ptrdiff_t>(readTo));
        EXPECT_TRUE(WrittenAll(*elements) == read) << "written back differently";
        ++written;
        return "";
    });
    EXPECT_GT(written, 20);
}

TEST(SampleFiles, ElementsAreTheOnesDcmdumpShows) {
    NUV_REQUIRE_TOOL("dcmdump");
    NUV_REQUIRE_PYDICOM_FILES();
    int compared = 0;
    ForEachReadableSample([&](const std::filesystem::path& path, const DataSetOfFile& dataSet, iDDEFactory& factory) -> std::string {
        const bool explicitVR = dataSet.code != TransferSyntax::ImplicitLittleEndian;
        const auto expected = DcmdumpTree(path, explicitVR, Encapsulated(dataSet));
        if (!expected) return "dcmdump rejects it";
        size_t failedAt = 0;
        const std::optional<Elements> elements = ReadAll(factory, dataSet.bytes, &failedAt, Encapsulated(dataSet));
        if (!elements) {
            ADD_FAILURE() << "no element at data-set offset " << failedAt;
            return "";
        }
        std::vector<std::string> lines;
        for (const auto& element : *elements) TreeLines(*element, 0, explicitVR, lines);
        EXPECT_EQ(lines, *expected);
        if (lines != *expected)
            for (size_t i = 0; i < std::min(lines.size(), expected->size()); ++i)
                if (lines[i] != (*expected)[i]) {
                    ADD_FAILURE() << "first difference at line " << i << ": " << lines[i] << " | " << (*expected)[i];
                    break;
                }
        ++compared;
        return "";
    });
    EXPECT_GT(compared, 20);
}

}  // namespace
}  // namespace factories_test

namespace factories_test {
namespace {

// Every value of an element as text, whatever its class and byte order;
// items and sequences as the values of their elements.
std::string AllValues(const iDDE& element) {
    if (const TurDDESet<iDDE>* set = SetOf(element)) {
        std::string text = "{";
        for (const iDDE* child : set->FElements) text += child->GetTagText() + "=" + AllValues(*child) + ";";
        return text + "}";
    }
    std::string text;
    auto words = [&](const auto* array) {
        for (uint32_t i = 0; i < array->GetCount(); ++i) text += std::to_string(array->GetValue(i)) + " ";
    };
    if (const auto* array = element.AsCVArray<uint16_t, TurLEV>()) words(array);
    else if (const auto* array = element.AsCVArray<uint16_t, TurBEV>()) words(array);
    else if (const auto* array = element.AsCVArray<uint32_t, TurLEV>()) words(array);
    else if (const auto* array = element.AsCVArray<uint32_t, TurBEV>()) words(array);
    else if (element.GetBuffer() != nullptr) text.assign(reinterpret_cast<const char*>(element.GetBuffer()), element.GetValueSize());
    else
        for (uint32_t i = 0; i < element.GetCount(); ++i) text += element.GetValueText(i) + " ";
    return text;
}

TEST(SampleFiles, BigEndianTwinHoldsTheSameValues) {
    const auto dir = testsupport::pydicomDataDir() / "test_files";
    NUV_REQUIRE_PYDICOM_FILES();
    const auto little = ReadDataSetOfFile(dir / "MR_small.dcm");
    const auto big = ReadDataSetOfFile(dir / "MR_small_bigendian.dcm");
    ASSERT_TRUE(little && big);
    TurExplicitDDEFactory<TurLEV> littleFactory;
    TurExplicitDDEFactory<TurBEV> bigFactory;
    const auto littleElements = ReadAll(littleFactory, little->bytes);
    const auto bigElements = ReadAll(bigFactory, big->bytes);
    ASSERT_TRUE(littleElements && bigElements);
    std::map<uint32_t, const iDDE*> byTag;
    for (const auto& element : *littleElements) byTag[element->GetTag()] = element.get();
    // The little-endian file ends with trailing padding that its twin lacks.
    EXPECT_EQ(bigElements->size() + 1, littleElements->size());
    for (const auto& element : *bigElements) {
        SCOPED_TRACE(element->GetTagText());
        ASSERT_TRUE(byTag.count(element->GetTag()));
        const iDDE& twin = *byTag[element->GetTag()];
        EXPECT_EQ(element->GetVR(), twin.GetVR());
        EXPECT_EQ(AllValues(*element), AllValues(twin));
    }
    EXPECT_EQ(bigElements->back()->GetValueSize(), 64u * 64u * 2u);  // the pixel words are compared too
}

}  // namespace
}  // namespace factories_test
