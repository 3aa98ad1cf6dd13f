// The whole viewer in process over the demonstration file set, its folder
// read through a gate that sends every answer twice: the second copy of an
// answer reaches the queue while the next image's read is out, and is
// dropped; every image loaded holds its own file's bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "sources/TeqDicomPackageManager.h"
#include "tests/ui/ViewerOnDemo.h"
#include "viewer/pixels/uPixelsBuffer.h"
#include "viewer/slots/uShowPort.h"

namespace {

// Reads the part from disk once per copy and hands both results over under the same tag, the
// second one delay unit after the first. Since the two answers differ in nothing but their
// arrival, a reader that matched an answer to whatever read is out at that moment would put one
// image's bytes into the next.
class TwiceGate : public sources::TojLocalGate {
public:
    void ReadFilePart(uint32_t tag, const std::string& name, uint32_t offset, uint32_t length) override {
        for (int copy = 0; copy < 2; ++copy)
            FDeliverFilePart(tag, ReadFilePartFromDisk(name, length, offset), sources::kLocalResultDelay + copy);
    }
};

TEST(ReadsOnDemo, AnswersThatComeTwiceFillNoOtherImage) {
    // The maker has to be in place before the viewer is built, so that the viewer's gate comes
    // from it. The one it replaces is kept to be put back at the end.
    const sources::TojLocalGate::Maker previous =
        sources::TojLocalGate::SetMaker([] { return std::make_unique<TwiceGate>(); });
    {
        viewertest::ViewerOnDemo demo;
        ASSERT_EQ(demo.Start(), "");
        NUV_dicom::TeqSeriesContainerNode* axial = demo.Series("CT", 40);
        ASSERT_NE(axial, nullptr);
        const std::string folder = axial->Folder;
        demo.Press({axial}, "M P R", 1);
        sources::TeqDicomPackageManager& packages = *demo.Manager->GetDicomPackageManager();
        ASSERT_TRUE(QTest::qWaitFor([&] { return packages.GetDicomPackage(1) != nullptr; }, 30000));
        ASSERT_TRUE(demo.WaitIdle());
        auto* package = dynamic_cast<viewer::TyxDicomPackageMPR*>(packages.GetDicomPackage(1));
        ASSERT_NE(package, nullptr);
        int checked = 0;
        for (const auto& source : package->GetSourceList()) {
            viewer::TyxAvailableDicomObjectBasis* image = source.get();
            viewer::TukShowPortBasis* port = image->GetShowPort();
            viewer::TyxPixelsBuffer* pixels = port != nullptr ? port->GetPixelsBuffer() : nullptr;
            // An image without a port or without a frame has no bytes to compare, so it is passed
            // over and not counted.
            if (pixels == nullptr || pixels->GetState() == viewer::TyxPixelsBuffer::kNoFrame) continue;
            const NUV_dicom::TeqDICOMFileInfo& record = *image->GetFileInfo();
            sources::TojLocalGate disk;
            // A plain gate reads the expected bytes directly, without the doubled delivery. Length
            // comes before offset here, the reverse of ReadFilePart.
            const sources::BufferPtr bytes = disk.ReadFilePartFromDisk(
                folder + record.FileName, uint32_t(record.FrameLengths.at(0)), uint32_t(record.FrameOffsets.at(0)));
            // Comparing zero bytes would succeed whatever the buffer held.
            ASSERT_GT(bytes->Size(), 0u) << record.FileName;
            EXPECT_EQ(std::memcmp(pixels->GetMainBuffer(), bytes->Buffer(), bytes->Size()), 0)
                << record.FileName << " holds another image's bytes";
            ++checked;
        }
        // At least three images must have been compared, since the loop may skip any number of
        // them.
        EXPECT_GT(checked, 2) << "too few images were read to show anything";
    }
    sources::TojLocalGate::SetMaker(previous);
}

}  // namespace
