// The data-set reading loop, the copy and fill of data sets, the image
// parameter service, and the holders that choose a factory by code.
#include "dicom/factories/uIODFactory.h"

#include <gtest/gtest.h>

#include "dicom/factories/uExplicitDDEFactory.h"
#include "dicom/factories/uFactoryHolders.h"
#include "dicom/factories/uFileObject.h"
#include "dicom/factories/uImplicitDDEFactory.h"
#include "tests/dicom/factories/FactoryTestSupport.h"
#include "tests/dicom/factories/PixelDataTestSupport.h"

namespace factories_test {
namespace {

// The tags of a set as "gggg,eeee" texts joined by blanks.
std::string Tags(const TurDDESet<iDDE>& set) {
    // Walks only the top level of the set, so elements nested in sequences do not show up. The
    // blank goes in front of each tag except the first, which keeps the text free of a trailing
    // blank.
    std::string text;
    for (const iDDE* element : set.FElements) text += (text.empty() ? "" : " ") + element->GetTagText();
    return text;
}

// Outcome of one read. `size` goes in as the number of bytes offered and comes back as the number
// consumed, so a value below the input length shows where the loop stopped.
struct ReadResult {
    bool ok = false;
    uint32_t size = 0;
    std::string tags;
};

// Reads hex bytes with the data-set factory of a code; with `until` up to that tag.
ReadResult ReadWith(uint8_t code, const std::string& hex, bool drop = false, std::optional<uint32_t> until = {}) {
    const std::vector<uint8_t> bytes = Hex(hex);
    // The holder stays a named local because the factory pointer it hands out is used further
    // down, in whichever of the two read calls is taken.
    TurIODFactory holder(code);
    TurIOD iod;
    iod.SetTransferSyntax(code);
    ReadResult result;
    result.size = static_cast<uint32_t>(bytes.size());
    // The limit is one 32-bit number with the group in the high half and the element in the low
    // half: 0x7FE00000 splits into group 7FE0 and element 0000. Both calls overwrite `result.size`
    // with the bytes consumed.
    result.ok = until ? holder.GetFactory()->ReadIODUntil(&iod, bytes.data(), result.size,
                                                          static_cast<uint16_t>(*until >> 16),
                                                          static_cast<uint16_t>(*until), drop)
                      : holder.GetFactory()->ReadIOD(&iod, bytes.data(), result.size, drop);
    // Taken even when the read failed, so that cases can check which elements were kept before the
    // loop gave up.
    result.tags = Tags(iod);
    return result;
}

// Two explicit VR elements, 38 bytes in all: the group length takes 8 + 4 = 12 and the UID element
// 8 + 18 = 26. The group length's value 1a is that same 26, so both must change together if the
// UID does.
const char* kMeta = R"(02 00 00 00 "UL" 04 00 1a 00 00 00 02 00 10 00 "UI" 12 00 "1.2.840.10008.1.2" 00)";

TEST(IODFactory, ReadingLoop) {
    const std::string meta = kMeta;
    const std::string sopClass = R"( 08 00 16 00 "UI" 04 00 "1.2" 00)";  // 12 bytes
    const std::string rows = R"( 28 00 10 00 "US" 02 00 00 02)";         // 10 bytes
    const std::string pixels = R"( e0 7f 10 00 "OB" 00 00 02 00 00 00 01 02)";
    // One row of the table: the bytes, the drop flag, an optional limit tag, and the expected
    // flag, consumed size and tags.
    struct Case {
        const char* what;
        std::string hex;
        bool drop;
        std::optional<uint32_t> until;
        ReadResult expected;
    };
    // Expected sizes are sums of whole elements. Reading meta (38) and rows (10) up to (7FE0,0000)
    // consumes 48, as the pixel data's tag lies above the limit. An out-of-order element counts as
    // consumed even when dropped: 10 + 12 + 14 = 36, with the flag still false. An unreadable
    // element is not counted: the US that claims 8 bytes but has 2 leaves the size at 12, the end
    // of the element before it.
    const Case cases[] = {
        {"nothing to read", "", false, {}, {true, 0, ""}},
        {"meta group up to its limit", meta + sopClass, false, 0x0002FFFF, {true, 38, "0002,0000 0002,0010"}},
        {"up to (7FE0,0000): the pixel data is not read", meta + rows + pixels, false, 0x7FE00000,
         {true, 48, "0002,0000 0002,0010 0028,0010"}},
        {"an element equal to the limit is read", rows + R"( e0 7f 00 00 "UL" 04 00 00 00 00 00)" + pixels, false,
         0x7FE00000, {true, 22, "0028,0010 7FE0,0000"}},
        {"two elements of one tag are both kept", rows + rows, false, {}, {true, 20, "0028,0010 0028,0010"}},
        {"an element out of order is kept", rows + sopClass, false, {}, {false, 22, "0028,0010 0008,0016"}},
        {"or dropped; the read goes on", rows + sopClass + pixels, true, {}, {false, 36, "0028,0010 7FE0,0010"}},
        // A public tag newer than the dictionary is read, not refused.
        {"an unknown UN of an even group is kept", R"(08 00 99 99 "UN" 00 00 00 00 00 00)" + rows, false, {},
         {true, 22, "0008,9999 0028,0010"}},
        {"so is one of an odd group", R"(09 00 99 99 "UN" 00 00 00 00 00 00)" + rows, false, {},
         {true, 22, "0009,9999 0028,0010"}},
        {"an unreadable element ends the read with an empty one of its tag", sopClass + R"( 28 00 10 00 "US" 08 00 01 00)",
         false, {}, {false, 12, "0008,0016 0028,0010"}},
        {"unless dropped", sopClass + R"( 28 00 10 00 "US" 08 00 01 00)", true, {}, {false, 12, "0008,0016"}},
        {"a delimiter at the top level cannot be read", sopClass + " fe ff dd e0 00 00 00 00", false, {},
         {false, 12, "0008,0016"}},
        // Its items come back one by one; the sequence delimiter after them cannot.
        {"an OB of undefined length other than pixel data",
         R"(42 00 11 00 "OB" 00 00 ff ff ff ff fe ff 00 e0 00 00 00 00 fe ff dd e0 00 00 00 00)", false, {},
         {false, 20, "0042,0011 FFFE,E000"}},
        {"a tail shorter than a header is not read", sopClass + " 28 00 10 00 55", false, {}, {false, 12, "0008,0016"}},
        {"also not when reading up to a limit", sopClass + " 28 00 10", false, 0x7FE00000, {false, 12, "0008,0016"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows are all written in explicit little endian, so this one code serves the whole
        // table; other byte orders and implicit VR have their own test below.
        const ReadResult result = ReadWith(TransferSyntax::ExplicitLittleEndian, c.hex, c.drop, c.until);
        EXPECT_EQ(result.ok, c.expected.ok);
        EXPECT_EQ(result.size, c.expected.size);
        EXPECT_EQ(result.tags, c.expected.tags);
    }
}

TEST(IODFactory, TagsAreReadInTheByteOrderOfTheCode) {
    // Big endian: the limit is compared with the tag as the data set's byte order gives it.
    const ReadResult big = ReadWith(TransferSyntax::ExplicitBigEndian,
                                    R"(00 28 00 10 "US" 00 02 02 00 7f e0 00 10 "OB" 00 00 00 00 00 00)", false,
                                    0x7FE00000);
    EXPECT_TRUE(big.ok);
    // The US element takes 4 bytes of tag, 2 of VR, 2 of length and 2 of value. Stopping at 10
    // shows that the pixel data element after it was left unread.
    EXPECT_EQ(big.size, 10u);
    // Implicit: a public tag the dictionary does not know is UN, and kept.
    const ReadResult implicit = ReadWith(TransferSyntax::ImplicitLittleEndian, "08 00 99 99 00 00 00 00");
    EXPECT_TRUE(implicit.ok);
    EXPECT_EQ(implicit.tags, "0008,9999");
}

// Of the three group lengths in the source only the one of group 0008 is left out; those of groups
// 0000 and 0002 are carried over. Four elements less that one, plus the two unknown tags, make the
// target's five.
TEST(IODFactory, CopyConvertsLeavingOutGroupLengthsButKeepingUnknownPublicElements) {
    TurImplicitDDEFactory implicit;
    TurIOD source;
    for (const std::string hex : {"00 00 00 00 04 00 00 00 08 00 00 00", "02 00 00 00 04 00 00 00 1a 00 00 00",
                                  "08 00 00 00 04 00 00 00 0c 00 00 00", R"(08 00 16 00 04 00 00 00 "1.2" 00)",
                                  "08 00 99 99 02 00 00 00 01 02", "09 00 99 99 02 00 00 00 01 02"}) {
        // This vector lives for one pass only, while the elements are used after the loop. That
        // works only as long as an element holds nothing that points into these bytes.
        const std::vector<uint8_t> bytes = Hex(hex);
        source.Add(implicit.CreateDDE(bytes.data(), static_cast<uint32_t>(bytes.size())));
    }
    TurIODFactory holder(TransferSyntax::ExplicitBigEndian);
    const std::unique_ptr<TurIOD> target(holder.GetFactory()->NewIOD());
    EXPECT_EQ(target->GetTransferSyntax(), TransferSyntax::ExplicitBigEndian);
    EXPECT_TRUE(holder.GetFactory()->CopyIOD(target.get(), &source));
    EXPECT_EQ(Tags(*target), "0000,0000 0002,0000 0008,0016 0008,9999 0009,9999");
    // Index 2 is the UID, because the dropped group length of 0008 leaves no gap. Implicit input
    // carries no VR, so the UI written here had to be found from the tag, and tag and length are
    // now big endian.
    EXPECT_EQ(Written(*target->GetAt(2)), Hex(R"(00 08 00 16 "UI" 00 04 "1.2" 00)"));
    // A tag newer than the dictionary keeps its bytes as UN.
    EXPECT_EQ(Written(*target->GetAt(3)), Hex(R"(00 08 99 99 "UN" 00 00 00 00 00 02 01 02)"));
    EXPECT_EQ(source.GetCount(), 6u);  // the source is left as it was
}

// The OL element in the middle has a tag that cannot be converted to implicit VR here. The person
// name after it is good, and its absence from both results shows that the work ends at the failure
// instead of skipping past it.
TEST(IODFactory, CopyEndsAtAnElementThatCannotBeConvertedAndFillDoesToo) {
    TurExplicitDDEFactory<TurLEV> little;
    TurIOD source;
    for (const std::string hex : {R"(08 00 16 00 "UI" 04 00 "1.2" 00)", R"(08 00 99 99 "OL" 00 00 00 00 00 00)",
                                  R"(10 00 10 00 "PN" 02 00 "AB")"}) {
        const std::vector<uint8_t> bytes = Hex(hex);
        source.Add(little.CreateDDE(bytes.data(), static_cast<uint32_t>(bytes.size())));
    }
    TurIODFactory holder(TransferSyntax::ImplicitLittleEndian);
    TurIOD copied;
    EXPECT_FALSE(holder.GetFactory()->CopyIOD(&copied, &source));
    EXPECT_EQ(Tags(copied), "0008,0016 0008,9999");  // an empty element stands in for the one that failed
    TurIOD filled;
    TurDDESet<iDDE>* sets[] = {&source};
    EXPECT_FALSE(holder.GetFactory()->FillIOD(&filled, 1, sets));
    // Filling also stops at the bad element but, unlike copying, leaves no empty element in its
    // place.
    EXPECT_EQ(Tags(filled), "0008,0016");
    // Zero sets is a valid request: there is nothing to copy, hence nothing that can fail.
    EXPECT_TRUE(holder.GetFactory()->FillIOD(&filled, 0, sets));
}

TEST(IODFactory, FillCopiesEverySetInOrderIntoTagOrder) {
    TurExplicitDDEFactory<TurLEV> little;
    TurIOD first, second;
    // Elements are added out of tag order on purpose, and the second set holds a tag that falls
    // between the two of the first. Appending set after set would give a different order from the
    // one expected below.
    first.Add(little.NewDDE(0x0010, 0x0010, {"A"}));
    first.Add(little.NewDDE(0x0008, 0x0000, {4}));
    second.Add(little.NewDDE(0x0008, 0x0016, {"1.2"}));
    TurIODFactory holder(TransferSyntax::ExplicitLittleEndian);
    TurIOD target;
    TurDDESet<iDDE>* sets[] = {&first, &second};
    EXPECT_TRUE(holder.GetFactory()->FillIOD(&target, 2, sets));
    // The group length of 0008 survives here, whereas copying a set leaves it out. Code that moves
    // from one call to the other has to reckon with that.
    EXPECT_EQ(Tags(target), "0008,0000 0008,0016 0010,0010");  // group lengths too
}

TEST(IODFactory, PixelDataConversionReadsImageParametersOfTheDataSetBeingBuilt) {
    // Native 16-bit words of a big-endian data set, converted to implicit VR:
    // the words are swapped and bits allocated (from the copy) makes them OW.
    TurExplicitDDEFactory<TurBEV> big;
    TurIOD source;
    source.SetTransferSyntax(TransferSyntax::ExplicitBigEndian);
    // Bits allocated has a lower tag than the pixel data and is added first, so it is already in
    // the target when the pixel data is converted. Without that order the conversion would have no
    // bit depth to look up there.
    source.Add(big.NewDDE(0x0028, 0x0100, {16}));
    const uint8_t words[] = {0x01, 0x02, 0x03, 0x04};
    source.Add(big.NewDDE(0x7FE0, 0x0010, {TDDEBytes{4, words}}));
    TurIODFactory holder(TransferSyntax::ImplicitLittleEndian);
    TurIOD target;
    ASSERT_TRUE(holder.GetFactory()->CopyIOD(&target, &source));
    // Each 16-bit word is swapped on its own: 01 02 becomes 02 01 and 03 04 becomes 04 03. The 8
    // bytes in front are the little-endian tag and a 32-bit length of 4, with no VR.
    EXPECT_EQ(Written(*target.GetAt(1)), Hex("e0 7f 10 00 04 00 00 00 02 01 04 03"));
}

// The pixel data of a set, as bytes.
std::vector<uint8_t> PixelBytes(const TurDDESet<iDDE>& set) {
    const iDDE* pixels = set.Find(tags::PixelData);
    // A missing element and one without a buffer both give an empty vector, so comparing two such
    // results could pass with no pixels at all. Callers need one side that comes from elsewhere,
    // as the raw files do below.
    if (pixels == nullptr || pixels->GetBuffer() == nullptr) return {};
    return std::vector<uint8_t>(pixels->GetBuffer(), pixels->GetBuffer() + pixels->GetValueSize());
}

// A copy of source in the encoding of `code`; null when the copy fails.
std::unique_ptr<TurIOD> CopyInto(uint8_t code, TurIOD& source) {
    const TurIODFactory holder(code);
    std::unique_ptr<TurIOD> target(holder.GetFactory()->NewIOD());
    // A failed copy may leave a partly filled target; returning null frees it, so callers see
    // either a complete data set or none.
    if (!holder.GetFactory()->CopyIOD(target.get(), &source)) return nullptr;
    return target;
}

// DCMTK's lossless JPEG and RLE files, made native and encoded again by our
// factories, decode to the same pixels: nothing is lost on the way.
TEST(IODFactory, LosslessFilesGoToExplicitLittleEndianAndBackWithoutLoss) {
    NUV_REQUIRE_TOOL("dcmcjpeg");
    NUV_REQUIRE_TOOL("dcmcrle");
    NUV_REQUIRE_PYTHON_MODULES("pydicom, numpy");
    const testsupport::TempDir dir;
    const fs::path script = testsupport::sourceDir() / "tests/dicom/factories/make_pixel_sources.py";
    ASSERT_EQ(testsupport::run(testsupport::python3() + " " + testsupport::shellQuote(script.string()) + " " +
                               testsupport::shellQuote(dir.path().string()))
                  .status,
              0);
    struct Case {
        const char* source;
        const char* encoder;
        uint8_t code;
    };
    // big12 goes through both codecs, which lets a failure be pinned on the codec or on the image.
    // The code in each row must match what its command line tool writes.
    for (const Case& c : {Case{"big12", "dcmcjpeg +e1", TransferSyntax::JpegLossless},
                          Case{"g8", "dcmcjpeg +e1", TransferSyntax::JpegLossless},
                          Case{"rgbp", "dcmcrle", TransferSyntax::Rle}, Case{"big12", "dcmcrle", TransferSyntax::Rle}}) {
        SCOPED_TRACE(std::string(c.source) + " by " + c.encoder);
        // The same name is used on each pass, so the tool replaces the file of the pass before.
        const fs::path encoded = dir / "encoded.dcm";
        ASSERT_EQ(testsupport::run(std::string(c.encoder) + " " + testsupport::shellQuote((dir / c.source).string() + ".dcm") +
                                   " " + testsupport::shellQuote(encoded.string()))
                      .status,
                  0);
        TurDicomFileObject file;
        ASSERT_EQ(file.Load(encoded.string()), "");
        // Makes sure the tool really wrote the expected encoding; otherwise the round trip below
        // would exercise a different codec from the one the row names.
        ASSERT_EQ(file.GetTransferSyntax(), c.code);
        const std::unique_ptr<TurIOD> native = CopyInto(TransferSyntax::ExplicitLittleEndian, file.DataSet);
        ASSERT_NE(native, nullptr);
        // Compared with raw pixels that did not pass through these factories. A round trip alone
        // would miss an error that encoding and decoding make in the same way.
        EXPECT_EQ(PixelBytes(*native), Padded(testsupport::readBytes(dir / (std::string(c.source) + ".raw"))));
        const std::unique_ptr<TurIOD> again = CopyInto(c.code, *native);
        ASSERT_NE(again, nullptr);
        // Encapsulated pixel data has an undefined length in DICOM, so this shows that the frames
        // were encoded and not just carried over as native bytes.
        EXPECT_EQ(again->Find(tags::PixelData)->GetVL(), kUndefinedLength);
        const std::unique_ptr<TurIOD> back = CopyInto(TransferSyntax::ExplicitLittleEndian, *again);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(PixelBytes(*back), PixelBytes(*native));
        // Frames whose codec is not known cannot be decoded: the copy fails
        // rather than keep pixel data that is not there.
        file.DataSet.SetTransferSyntax(TransferSyntax::Unknown);
        EXPECT_EQ(CopyInto(TransferSyntax::ExplicitLittleEndian, file.DataSet), nullptr);
    }
}

TEST(FactoryHolders, CodesChooseFactories) {
    for (const uint8_t code : {0, 4, 8, 127, 128, 255}) {
        // The code is cast to int for the message because a uint8_t would be printed as a
        // character.
        EXPECT_EQ(TurDDEFactory(code).GetFactory(), nullptr) << int(code);
        EXPECT_EQ(TurIODFactory(code).GetFactory(), nullptr) << int(code);
    }
    // The holder is a temporary that lives until the end of the full expression, so the cast still
    // sees a live factory. Keeping the pointer for a later statement would not be covered by that.
    EXPECT_NE(dynamic_cast<TurImplicitDDEFactory*>(TurDDEFactory(1).GetFactory()), nullptr);
    EXPECT_NE(dynamic_cast<TurExplicitDDEFactory<TurLEV>*>(TurDDEFactory(2).GetFactory()), nullptr);
    EXPECT_NE(dynamic_cast<TurExplicitDDEFactory<TurBEV>*>(TurDDEFactory(3).GetFactory()), nullptr);
    const TurDDEFactory lossless(5), rle(6);
    // Dereferencing makes typeid compare the dynamic types of the factories, not the declared
    // pointer types. Codes 5 and 6 thus share one element factory class, although their data sets
    // report different syntaxes below.
    EXPECT_EQ(typeid(*lossless.GetFactory()), typeid(*rle.GetFactory()));
    for (const uint8_t code : {1, 2, 3, 5, 6, 7}) {
        // The holder is gone once this statement ends, so the checks that follow also require the
        // new data set to know its transfer syntax without it.
        const std::unique_ptr<TurIOD> iod(TurIODFactory(code).GetFactory()->NewIOD());
        EXPECT_EQ(iod->GetTransferSyntax(), code);
        EXPECT_EQ(iod->GetTransferSyntaxUID(), TransferSyntaxUID(code));
    }
}

}  // namespace
}  // namespace factories_test
