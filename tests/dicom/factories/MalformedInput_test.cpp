// Truncated and deeply nested input gives no element and reads no byte past
// the end (the sanitizers of the test build watch every read).
#include <gtest/gtest.h>

#include "dicom/factories/uExplicitDDEFactory.h"
#include "dicom/factories/uImplicitDDEFactory.h"
#include "tests/dicom/factories/FactoryTestSupport.h"

namespace factories_test {
namespace {

std::unique_ptr<iDDEFactory> FactoryFor(uint8_t code) {
    if (code == TransferSyntax::ImplicitLittleEndian) return std::make_unique<TurImplicitDDEFactory>();
    if (code == TransferSyntax::ExplicitBigEndian) return std::make_unique<TurExplicitDDEFactory<TurBEV>>();
    return std::make_unique<TurExplicitDDEFactory<TurLEV>>();
}

// Every element of the data set cut short gives null, read from a buffer
// that ends exactly at the cut. Long elements are cut near their ends only.
TEST(MalformedInput, EveryPrefixOfAnElementGivesNoElement) {
    const std::vector<std::string> files = {"rtplan.dcm", "nested_priv_SQ.dcm", "test-SR.dcm", "MR_small_bigendian.dcm",
                                            "UN_sequence.dcm"};
    NUV_REQUIRE_PYDICOM_FILES();
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const auto dataSet = ReadDataSetOfFile(testsupport::pydicomDataDir() / "test_files" / name);
        ASSERT_TRUE(dataSet.has_value());
        std::unique_ptr<iDDEFactory> factory = FactoryFor(dataSet->code);
        size_t position = 0;
        while (position < dataSet->bytes.size()) {
            const uint8_t* at = dataSet->bytes.data() + position;
            const auto left = static_cast<uint32_t>(dataSet->bytes.size() - position);
            if (GetTagLEV(at) == tags::PixelData && dataSet->code >= TransferSyntax::JpegLossless) break;
            const std::unique_ptr<iDDE> whole(factory->CreateDDE(at, left));
            ASSERT_NE(whole, nullptr) << "at " << position;
            const uint32_t size = whole->GetSize();
            for (uint32_t cut = 0; cut < size; ++cut) {
                if (cut == 64 && size > 4096) cut = size - 64;
                const std::vector<uint8_t> prefix(at, at + cut);
                EXPECT_EQ(std::unique_ptr<iDDE>(factory->CreateDDE(prefix.data(), cut)), nullptr)
                    << "element at " << position << " cut to " << cut << " of " << size << " bytes";
            }
            position += size;
        }
    }
}

// `levels` sequences of undefined length, each in an item of the one around it.
std::vector<uint8_t> NestedSequences(int levels, bool explicitVR) {
    const std::vector<uint8_t> open = explicitVR ? Hex(R"(08 00 15 11 "SQ" 00 00 ff ff ff ff fe ff 00 e0 ff ff ff ff)")
                                                 : Hex("08 00 15 11 ff ff ff ff fe ff 00 e0 ff ff ff ff");
    const std::vector<uint8_t> close = Hex("fe ff 0d e0 00 00 00 00 fe ff dd e0 00 00 00 00");
    std::vector<uint8_t> bytes;
    for (int i = 0; i < levels; ++i) bytes.insert(bytes.end(), open.begin(), open.end());
    for (int i = 0; i < levels; ++i) bytes.insert(bytes.end(), close.begin(), close.end());
    return bytes;
}

TEST(MalformedInput, NestingDeeperThanTheLimitGivesNoElement) {
    for (const bool explicitVR : {true, false}) {
        SCOPED_TRACE(explicitVR ? "explicit VR" : "implicit VR");
        std::unique_ptr<iDDEFactory> factory = FactoryFor(explicitVR ? 2 : 1);
        for (const int levels : {TurDDEFactoryBasis::kMaxDepth, TurDDEFactoryBasis::kMaxDepth + 1, 100000}) {
            const std::vector<uint8_t> bytes = NestedSequences(levels, explicitVR);
            const std::unique_ptr<iDDE> element(factory->CreateDDE(bytes.data(), static_cast<uint32_t>(bytes.size())));
            EXPECT_EQ(element != nullptr, levels <= TurDDEFactoryBasis::kMaxDepth) << levels << " levels";
            if (element != nullptr) {
                EXPECT_EQ(element->GetSize(), bytes.size());
            }
        }
    }
}

// A short-form element cut inside its value, where the cut leaves as many
// bytes as a long-form header: not to be read as a long-form element.
TEST(MalformedInput, AKnownVRCutShortIsNotReadInTheLongForm) {
    const std::vector<uint8_t> bytes = Hex(R"(43 00 1b 10 "SS" 0a 00 00 00 00 00)");
    EXPECT_EQ(std::unique_ptr<iDDE>(FactoryFor(2)->CreateDDE(bytes.data(), static_cast<uint32_t>(bytes.size()))),
              nullptr);
}

TEST(MalformedInput, EmptyInputGivesNoElement) {
    for (const uint8_t code : {1, 2, 3}) EXPECT_EQ(FactoryFor(code)->CreateDDE(nullptr, 0), nullptr) << int(code);
}

}  // namespace
}  // namespace factories_test
