// Encapsulated pixel data against DCMTK: files that dcmcjpeg and dcmcrle
// encode read and decode to the source pixels, and what the lossless and
// lossy factories encode decodes with dcmdjpeg and dcmdrle to the source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "dicom/factories/uImplicitDDEFactory.h"
#include "dicom/objects/uFrames.h"
#include "tests/dicom/factories/PixelDataTestSupport.h"

namespace factories_test {
namespace {

using testsupport::shellQuote;

// The tests share one directory and one run of the source script, both kept in static members.
// Files made by a test go there under names of its own, since later tests still find the earlier
// ones beside the sources.
class PixelData : public ::testing::Test {
protected:
    // Runs once after the last test of the suite. The null pointer makes SetUp build the sources
    // again if the suite is run another time in the same process.
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        NUV_REQUIRE_TOOL("dcmcrle");
        NUV_REQUIRE_TOOL("dcmcjpeg");
        NUV_REQUIRE_TOOL("dcmdrle");
        NUV_REQUIRE_TOOL("dcmdjpeg");
        NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
        if (dir_ == nullptr) {  // the sources, made once for the suite
            dir_ = new testsupport::TempDir();
            const fs::path script = testsupport::sourceDir() / "tests/dicom/factories/make_pixel_sources.py";
            // The outcome is kept in made_ because dir_ is set even when the script fails: later
            // tests then skip this block and stop at the assertion below instead of running the
            // script again.
            made_ = testsupport::run(testsupport::python3() + " " + shellQuote(script.string()) + " " +
                                     shellQuote(dir_->path().string()))
                        .status == 0;
        }
        // A fatal failure in SetUp keeps the test body from running, so the bodies can rely on the
        // source files.
        ASSERT_TRUE(made_) << "pydicom could not make the sources";
    }
    static fs::path Path(const std::string& name) { return dir_->path() / name; }
    static std::vector<uint8_t> Raw(const std::string& source) { return testsupport::readBytes(Path(source + ".raw")); }
    // Runs a DCMTK tool on `in`, writing `out`; false and a test failure when it fails.
    static bool Tool(const std::string& command, const fs::path& in, const fs::path& out) {
        // Only the paths are quoted; the command carries its options after the tool name and has
        // to be split by the shell.
        const auto result = testsupport::run(command + " " + shellQuote(in.string()) + " " + shellQuote(out.string()) +
                                             " 2>/dev/null");
        // A function that returns a value cannot use ASSERT, so the failure is recorded here and
        // the caller chooses between going on to the next case and stopping.
        EXPECT_EQ(result.status, 0) << command << " " << in;
        return result.status == 0;
    }

    static inline testsupport::TempDir* dir_ = nullptr;
    static inline bool made_ = false;
};

// The source is a file stem: Path(source + ".dcm") is what the tool encodes and Raw(source) the
// pixels expected back.
struct DcmtkCase {
    const char* source;
    std::string command;
    // Zero leaves the number of fragments unchecked.
    uint32_t fragmentsAtLeast = 0;  // more fragments than frames
};

// Gives 36 cases: 3 grey sources with 7 selection values and +e1 make 24, then 6 for RLE, 2 more
// for +e1 and 4 for the fragment and offset table options.
std::vector<DcmtkCase> DcmtkCases() {
    std::vector<DcmtkCase> cases;
    for (const char* grey : {"g8", "g12", "g16"}) {
        // Files of +el and of +e1 may name different transfer syntaxes; CodeOfUID brings the
        // general lossless one to the same code, so one reader serves both.
        for (int sv = 1; sv <= 7; ++sv) cases.push_back({grey, "dcmcjpeg +el +sv " + std::to_string(sv)});
        cases.push_back({grey, "dcmcjpeg +e1"});
    }
    for (const char* source : {"g8", "g12", "g16", "g16s8", "rgb", "rgbp"}) cases.push_back({source, "dcmcrle"});
    cases.push_back({"g16s8", "dcmcjpeg +e1"});
    cases.push_back({"rgb", "dcmcjpeg +e1"});
    // Several fragments a frame, and an empty offset table.
    cases.push_back({"big12", "dcmcrle +fs 1", 6});
    cases.push_back({"big12", "dcmcjpeg +e1 +fs 1", 4});
    cases.push_back({"g8", "dcmcrle -ot"});
    cases.push_back({"big12", "dcmcjpeg +e1 -ot"});
    return cases;
}

TEST_F(PixelData, DcmtkEncodedFilesReadAndDecodeToTheSourcePixels) {
    int n = 0;
    for (const DcmtkCase& c : DcmtkCases()) {
        SCOPED_TRACE(std::string(c.source) + " by " + c.command);
        // The running number keeps the outputs apart, as many cases share a source. It also
        // advances when the tool fails.
        const fs::path encoded = Path("dcmtk" + std::to_string(n++) + ".dcm");
        if (!Tool(c.command, Path(std::string(c.source) + ".dcm"), encoded)) continue;
        const LoadedFile file = Load(encoded);
        if (file.set == nullptr) continue;
        // The reader keeps every byte: the set writes back as it came.
        std::vector<uint8_t> written(file.set->GetSize());
        file.set->WriteToBuffer(written.data());
        EXPECT_EQ(written, file.bytes);

        const iDDE* pixels = file.PixelData();
        ASSERT_NE(pixels, nullptr);
        // Undefined length marks the value as encapsulated, which SetOf below depends on to give
        // the items.
        ASSERT_EQ(pixels->GetVL(), kUndefinedLength);
        const TurDDESet<iDDE>* items = SetOf(*pixels);
        if (c.fragmentsAtLeast > 0) {
            // Two of the items are not fragments: the offset table at the front and the delimiter
            // at the end. At least 6 fragments therefore means a count of 8 or more.
            EXPECT_GE(items->GetCount() - 2, c.fragmentsAtLeast);
        }

        // Decoding is given the set itself and may rewrite its image attributes, so the byte
        // comparison with the file has to come before it and the attribute checks after it.
        const std::unique_ptr<iDDE> native = DecodedBy(*file.set, file.code);
        ASSERT_NE(native, nullptr);
        const bool words = UShortOf(*file.set, 0x00280100) == 16;
        EXPECT_EQ(native->GetVRText(), words ? "OW" : "OB");
        EXPECT_EQ(ValueBytes(*native), Padded(Raw(c.source)));
        if (UShortOf(*file.set, 0x00280002) == 3) {
            // RLE holds colour as planes, but the decoded value is interleaved whatever the source
            // was, and the set has to say so.
            EXPECT_EQ(UShortOf(*file.set, 0x00280006), 0);
        }
    }
}

// The items of encapsulated pixel data in a file's bytes: where the offset
// table's value starts, and the offset of each fragment item's header.
struct EncapsulatedLayout {
    size_t table = 0;
    uint32_t entries = 0;
    std::vector<size_t> fragments;
};

// Needs four readable bytes from `at`. Each byte is widened before its shift, because a high byte
// of 0x80 or more shifted by 24 as a signed int would not fit.
uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

void PutLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
}

// Walks the raw bytes without the factories. With the header found at 1000, the table item starts
// at 1012, its length is read at 1016 and its value starts at 1020; a length of 16 gives 4 entries
// and puts the first fragment at 1036. Without an OB pixel data element of undefined length there
// is no layout.
std::optional<EncapsulatedLayout> LayoutOf(const std::vector<uint8_t>& file) {
    const uint8_t pixelData[] = {0xE0, 0x7F, 0x10, 0x00, 'O', 'B', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    const auto found = std::search(file.begin(), file.end(), std::begin(pixelData), std::end(pixelData));
    if (found == file.end()) return std::nullopt;
    size_t at = size_t(found - file.begin()) + sizeof pixelData;
    EncapsulatedLayout layout;
    layout.table = at + 8;
    layout.entries = Le32(file, at + 4) / 4;
    at += 8 + Le32(file, at + 4);
    // The item tag FFFE,E000 reads as 0xE000FFFE in little-endian order. The sequence delimiter
    // has another element number and ends the walk, and the bound keeps both tag and length inside
    // the file.
    while (at + 8 <= file.size() && Le32(file, at) == 0xE000FFFEu) {
        layout.fragments.push_back(at);
        // An item's length does not count its own 8-byte header.
        at += 8 + Le32(file, at + 4);
    }
    return layout;
}

// A four-frame JPEG lossless file from DCMTK, one fragment a frame, whose
// offset table is moved off the item starts (entry k by k bytes) and whose
// last fragment is cut to an odd length: the table cannot be used, so the
// frames are found as without one, and they are DCMTK's. With Number of
// Frames saying otherwise the frames found do not match and it is refused.
TEST_F(PixelData, ATableThatMissesTheItemStartsIsReadAsNoTable) {
    const fs::path encoded = Path("four_dcmtk.dcm"), shifted = Path("four_shifted.dcm"),
                   decoded = Path("four_dcmdjpeg.dcm");
    ASSERT_TRUE(Tool("dcmcjpeg +e1", Path("four12.dcm"), encoded));
    std::vector<uint8_t> bytes = testsupport::readBytes(encoded);
    const std::optional<EncapsulatedLayout> layout = LayoutOf(bytes);
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->entries, 4u);
    ASSERT_EQ(layout->fragments.size(), 4u);
    // The entries become 1, 2 and 3 bytes too large while entry 0 stays right, so the table is
    // present and of the proper size but points inside the items.
    for (uint32_t k = 1; k < 4; ++k) PutLe32(bytes, layout->table + 4 * k, Le32(bytes, layout->table + 4 * k) + k);
    // The last fragment ends at its end-of-image marker, odd: its pad byte
    // goes, or a byte after the marker comes when it has none.
    const size_t last = layout->fragments.back();
    const uint32_t length = Le32(bytes, last + 4);
    const size_t end = last + 8 + length;
    // Both branches turn an even length odd: 1000 becomes 999 when the fragment ends in FF D9 00,
    // and 1001 otherwise. The bytes and the item length must change together, or the walk to the
    // delimiter would go astray. Only bytes behind the last fragment move, so the positions in the
    // layout stay valid.
    if (bytes[end - 1] == 0x00 && bytes[end - 3] == 0xFF && bytes[end - 2] == 0xD9) {
        bytes.erase(bytes.begin() + std::ptrdiff_t(end - 1));
        PutLe32(bytes, last + 4, length - 1);
    } else {
        bytes.insert(bytes.begin() + std::ptrdiff_t(end), 0x00);
        PutLe32(bytes, last + 4, length + 1);
    }
    ASSERT_EQ(Le32(bytes, last + 4) % 2, 1u);
    testsupport::writeBytes(shifted, bytes);
    // DCMTK decodes the altered file, not the one it encoded, so its result is a reference for the
    // same bad table.
    ASSERT_TRUE(Tool("dcmdjpeg", shifted, decoded));

    const LoadedFile file = Load(shifted), reference = Load(decoded);
    ASSERT_TRUE(file.set && reference.set);
    // The frames belong to the pixel data value inside file.set, so this reference holds only as
    // long as that element stays in the set.
    const TurFrames& frames = dynamic_cast<const TurEPDValue*>(file.PixelData()->GetValueObject())->FFrames;
    EXPECT_TRUE(frames.HasOffsetTable());
    EXPECT_FALSE(frames.OffsetsFallOnItemStarts());
    const std::unique_ptr<iDDE> native = DecodedBy(*file.set, file.code);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(ValueBytes(*native), NativePixels(*reference.set));
    EXPECT_EQ(ValueBytes(*native), Raw("four12"));

    iDDE* count = file.set->Find(tags::NumberOfFrames);
    ASSERT_NE(count, nullptr);
    // The same set decoded just above, so the count alone accounts for the refusal: four fragments
    // are found and five frames declared.
    file.set->RemoveTag(tags::NumberOfFrames);
    TurExplicitDDEFactory<TurLEV> factory;
    file.set->Insert(factory.NewDDE(tags::NumberOfFrames, {"5"}));
    EXPECT_EQ(DecodedBy(*file.set, file.code), nullptr);
}

TEST_F(PixelData, TheCodecFollowsTheTransferSyntaxOfTheFrames) {
    const fs::path rle = Path("codec_rle.dcm"), jpeg = Path("codec_jpeg.dcm");
    ASSERT_TRUE(Tool("dcmcrle", Path("g12.dcm"), rle));
    ASSERT_TRUE(Tool("dcmcjpeg +e1", Path("g12.dcm"), jpeg));
    const LoadedFile rleFile = Load(rle), jpegFile = Load(jpeg);
    ASSERT_TRUE(rleFile.set && jpegFile.set);
    // The code handed to DecodedBy picks the codec, not the look of the bytes. A codec that does
    // not fit gives null, and baseline refuses lossless frames although both are JPEG.
    EXPECT_EQ(DecodedBy(*rleFile.set, TransferSyntax::JpegLossless), nullptr);
    EXPECT_EQ(DecodedBy(*jpegFile.set, TransferSyntax::Rle), nullptr);
    EXPECT_EQ(DecodedBy(*jpegFile.set, TransferSyntax::Unknown), nullptr);
    EXPECT_EQ(DecodedBy(*jpegFile.set, TransferSyntax::JpegBaseline), nullptr);

    // Into the other lossless factory the frames are coded again, not copied.
    TurLosslessDDEFactory toJpeg(TransferSyntax::JpegLossless);
    toJpeg.FDataSet = rleFile.set.get();
    toJpeg.FSourceTransferSyntax = TransferSyntax::Rle;
    // The result is owned here and not put into the set, which keeps its RLE pixels. It is
    // therefore passed to DecodedBy by hand below.
    std::unique_ptr<iDDE> recoded(toJpeg.Decompress(rleFile.PixelData()));
    ASSERT_NE(recoded, nullptr);
    // Decoding as JPEG lossless proves the recoding: the same code was refused above for the RLE
    // frames of this set.
    EXPECT_EQ(ValueBytes(*DecodedBy(*rleFile.set, TransferSyntax::JpegLossless, recoded.get())), Raw("g12"));

    // Into the same factory they are copied, one fragment a frame.
    const fs::path split = Path("codec_split.dcm");
    ASSERT_TRUE(Tool("dcmcrle +fs 1", Path("big12.dcm"), split));
    const LoadedFile splitFile = Load(split);
    ASSERT_TRUE(splitFile.set);
    TurLosslessDDEFactory toRle(TransferSyntax::Rle);
    toRle.FDataSet = splitFile.set.get();
    toRle.FSourceTransferSyntax = TransferSyntax::Rle;
    std::unique_ptr<iDDE> copied(toRle.Decompress(splitFile.PixelData()));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(SetOf(*copied)->GetCount(), 4u);  // table, two fragments, delimiter
    EXPECT_EQ(ValueBytes(*DecodedBy(*splitFile.set, TransferSyntax::Rle, copied.get())), Raw("big12"));
}

TEST_F(PixelData, CompressedFramesDecodeLosslesslyHereAndWithDcmtk) {
    for (const uint8_t code : {TransferSyntax::JpegLossless, TransferSyntax::Rle}) {
        for (const char* source : {"g8", "g12", "g16", "g16s8", "rgb", "rgbp"}) {
            SCOPED_TRACE(std::string(source) + " code " + std::to_string(code));
            // Loaded afresh for each code, because the set is changed further down by compressing
            // and by replacing its pixel data.
            const LoadedFile file = Load(Path(std::string(source) + ".dcm"));
            ASSERT_TRUE(file.set);
            // A source with Number of Frames is taken to have two frames, the others one.
            const uint32_t frames = file.set->Find(0x00280008) != nullptr ? 2 : 1;
            TurLosslessDDEFactory factory(code);
            factory.FDataSet = file.set.get();
            iDDE* encoded = factory.Compress(file.PixelData());
            ASSERT_NE(encoded, nullptr);
            EXPECT_EQ(encoded->GetVL(), kUndefinedLength);
            // One fragment a frame, plus the offset table and the delimiter: two frames make 4
            // items.
            EXPECT_EQ(SetOf(*encoded)->GetCount(), frames + 2);
            if (UShortOf(*file.set, 0x00280002) == 3) {
                // Has to be checked before decoding, after which the value is 0 for RLE too.
                EXPECT_EQ(UShortOf(*file.set, 0x00280006), code == TransferSyntax::Rle ? 1 : 0);
            }
            // The set takes the encoded element over. DecodedBy and WritePart10 both read the
            // pixel data from the set, so this comes before them.
            PutPixelData(*file.set, encoded);

            const std::unique_ptr<iDDE> native = DecodedBy(*file.set, code);
            ASSERT_NE(native, nullptr);
            EXPECT_EQ(ValueBytes(*native), Padded(Raw(source)));

            // The code is part of the name, so the RLE pass does not write over the files of the
            // JPEG pass.
            const fs::path ours = Path(std::string("ours_") + source + std::to_string(code) + ".dcm");
            const fs::path back = Path(std::string("back_") + source + std::to_string(code) + ".dcm");
            WritePart10(ours, *file.set, code);
            if (!Tool(code == TransferSyntax::Rle ? "dcmdrle" : "dcmdjpeg", ours, back)) continue;
            const LoadedFile decoded = Load(back);
            ASSERT_TRUE(decoded.set);
            // DCMTK may narrow the bits allocated to the coded precision.
            EXPECT_EQ(Samples(NativePixels(*decoded.set), UShortOf(*decoded.set, 0x00280100) > 8),
                      Samples(Raw(source), UShortOf(*file.set, 0x00280100) > 8));
        }
    }
}

TEST_F(PixelData, LossyFramesAreGreyBaselineJpegThatDcmtkDecodes) {
    for (const char* source : {"smooth8", "smoothrgb"}) {
        SCOPED_TRACE(source);
        const LoadedFile file = Load(Path(std::string(source) + ".dcm"));
        ASSERT_TRUE(file.set);
        const std::vector<uint8_t> raw = Raw(source);
        const bool colour = UShortOf(*file.set, 0x00280002) == 3;
        std::vector<uint8_t> grey;
        // Colour sources are reduced with the engine's own grey formula, three raw bytes to one
        // expected value, so what remains to be tolerated is the loss of the JPEG coding.
        for (size_t i = 0; i < raw.size(); i += colour ? 3 : 1)
            grey.push_back(colour ? TojRaw24bitToLossy8bitEngine::Grey(raw[i], raw[i + 1], raw[i + 2]) : raw[i]);

        TurLossyDDEFactory factory;
        factory.FDataSet = file.set.get();
        iDDE* encoded = factory.Compress(file.PixelData());
        ASSERT_NE(encoded, nullptr);
        PutPixelData(*file.set, encoded);
        // Compressing rewrites the set to match the grey frames: one sample a pixel, no planar
        // configuration, and the lossy mark with its ratio.
        EXPECT_EQ(UShortOf(*file.set, 0x00280002), 1);
        EXPECT_EQ(TextOf(*file.set, 0x00280004), "MONOCHROME2");
        EXPECT_EQ(file.set->Find(0x00280006), nullptr);
        EXPECT_EQ(TextOf(*file.set, 0x00282110), "01");
        EXPECT_EQ(TextOf(*file.set, 0x00282112), "10");

        // `step` is the number of samples a pixel: with 3, pixel 5 compares bytes 15, 16 and 17
        // with grey[5]. The exact size admits no pad byte. A failed ASSERT leaves only the lambda,
        // so the test goes on.
        const auto near = [&](const std::vector<uint8_t>& pixels, size_t step) {
            ASSERT_EQ(pixels.size(), grey.size() * step);
            for (size_t i = 0; i < grey.size(); ++i)
                for (size_t c = 0; c < step; ++c)
                    ASSERT_LE(std::abs(int(pixels[i * step + c]) - int(grey[i])), 6) << "pixel " << i;
        };
        const fs::path ours = Path(std::string("lossy_") + source + ".dcm");
        const fs::path back = Path(std::string("lossyback_") + source + ".dcm");
        // Written before the decoding below, which turns the set's attributes to RGB; the file
        // would otherwise describe its grey JPEG frames as three samples a pixel.
        WritePart10(ours, *file.set, TransferSyntax::JpegBaseline);
        if (Tool("dcmdjpeg", ours, back)) {
            const LoadedFile decoded = Load(back);
            ASSERT_TRUE(decoded.set);
            near(NativePixels(*decoded.set), 1);
        }

        // Decoded here the frames come out RGB, and the data set says so.
        const std::unique_ptr<iDDE> native = DecodedBy(*file.set, TransferSyntax::JpegBaseline);
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(native->GetVRText(), "OB");
        // The three channels of a pixel each have to come near the same grey value, as the colour
        // was given up in compressing.
        near(ValueBytes(*native), 3);
        EXPECT_EQ(UShortOf(*file.set, 0x00280002), 3);
        EXPECT_EQ(TextOf(*file.set, 0x00280004), "RGB");
        EXPECT_EQ(UShortOf(*file.set, 0x00280006), 0);
        // The compression ratio leaves the set with the decoding.
        EXPECT_EQ(file.set->Find(0x00282112), nullptr);
    }
}

}  // namespace
}  // namespace factories_test
