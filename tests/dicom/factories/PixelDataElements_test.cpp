// Pixel data made from frames, brought between the factories' forms, and
// read from damaged encapsulated bytes.
#include <gtest/gtest.h>

#include <random>

#include "dicom/factories/uImplicitDDEFactory.h"
#include "dicom/objects/uFrames.h"
#include "tests/dicom/factories/PixelDataTestSupport.h"

namespace factories_test {
namespace {

// An image data set made through a factory, with native pixel data of
// `frames` frames of a repeating ramp (words in the factory's byte order).
template <class Factory>
std::unique_ptr<TurIOD> ImageSet(Factory& factory, int rows, int columns, int samples, int allocated, int stored,
                                 int frames, std::vector<uint8_t>* littleEndian = nullptr) {
    auto set = std::make_unique<TurIOD>();
    set->Insert(factory.NewDDE(0x0028, 0x0002, {samples}));
    set->Insert(factory.NewDDE(0x0028, 0x0004, {samples == 3 ? "RGB" : "MONOCHROME2"}));
    // A single frame leaves the frame count out, so the one-frame cases also cover data sets
    // without this element.
    if (frames > 1) set->Insert(factory.NewDDE(0x0028, 0x0008, {std::to_string(frames)}));
    set->Insert(factory.NewDDE(0x0028, 0x0010, {rows}));
    set->Insert(factory.NewDDE(0x0028, 0x0011, {columns}));
    set->Insert(factory.NewDDE(0x0028, 0x0100, {allocated}));
    set->Insert(factory.NewDDE(0x0028, 0x0101, {stored}));
    // The size_t comes first so that the whole product is computed in that type.
    const size_t count = size_t(rows) * columns * samples * frames;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i) {
        // The mask keeps the ramp within the stored bits: with 12 stored, i = 1000 gives 7333,
        // which becomes 3237. The i / 3 term makes the steps uneven.
        const unsigned value = (i * 7 + i / 3) & ((1u << stored) - 1);
        if (allocated == 16) {
            bytes.push_back(uint8_t(value));
            bytes.push_back(uint8_t(value >> 8));
        } else {
            bytes.push_back(uint8_t(value));
        }
    }
    // Copied before the swap below, so the caller gets little-endian words to compare with even
    // when the data set holds big-endian ones.
    if (littleEndian != nullptr) *littleEndian = bytes;
    // Only 16-bit samples have a byte order; 8-bit ones go in unchanged for the big-endian factory
    // too.
    if constexpr (std::is_same_v<Factory, TurExplicitDDEFactory<TurBEV>>)
        if (allocated == 16) SwapWordsOf(bytes);
    set->Insert(factory.NewDDE(0x7FE0, 0x0010, {TDDEBytes{uint32_t(bytes.size()), bytes.data()}}));
    return set;
}

// Compares the written bytes of the native factories with those of the encapsulating one for the
// same two frames. ExpectWritten takes over the new element and deletes it.
TEST(PixelDataElements, NewPixelDataJoinsFramesOrEncapsulatesThem) {
    const uint8_t a[3] = {1, 2, 3}, b[2] = {4, 5};
    const TFrameBuffer frames[2] = {{3, a}, {2, b}};
    TurExplicitDDEFactory<TurLEV> little;
    TurExplicitDDEFactory<TurBEV> big;
    TurImplicitDDEFactory implicit;
    TurLosslessDDEFactory lossless(TransferSyntax::Rle);
    ExpectWritten(little.NewPixelData(VR::OW, 0, nullptr), "E0 7F 10 00 \"OW\" 00 00 00 00 00 00");
    // Native frames are joined without a gap and only the whole value is padded: 3 + 2 bytes and
    // one 0 make the length 6. The encapsulated form further down pads each frame by itself.
    ExpectWritten(little.NewPixelData(VR::OB, 2, frames), "E0 7F 10 00 \"OB\" 00 00 06 00 00 00 01 02 03 04 05 00");
    ExpectWritten(big.NewPixelData(VR::OB, 2, frames), "7F E0 00 10 \"OB\" 00 00 00 00 00 06 01 02 03 04 05 00");
    ExpectWritten(implicit.NewPixelData(VR::OB, 2, frames), "E0 7F 10 00 06 00 00 00 01 02 03 04 05 00");
    // The encapsulated form is written as OB even when OW is asked for. With no frames it is still
    // complete: an empty offset table item and the sequence delimiter.
    ExpectWritten(lossless.NewPixelData(VR::OW, 0, nullptr),
                  "E0 7F 10 00 \"OB\" 00 00 FF FF FF FF  FE FF 00 E0 00 00 00 00  FE FF DD E0 00 00 00 00");
    // One fragment a frame, padded to even; the table holds each frame's first item.
    ExpectWritten(lossless.NewPixelData(VR::OB, 2, frames),
                  "E0 7F 10 00 \"OB\" 00 00 FF FF FF FF  FE FF 00 E0 08 00 00 00 00 00 00 00 0C 00 00 00"
                  "  FE FF 00 E0 04 00 00 00 01 02 03 00  FE FF 00 E0 02 00 00 00 04 05"
                  "  FE FF DD E0 00 00 00 00");
    // A frame with a length but no bytes must give no element. A frame of length 0 without bytes
    // is accepted, which a later test relies on.
    const TFrameBuffer missing[1] = {{4, nullptr}};
    for (iDDEFactory* factory : std::initializer_list<iDDEFactory*>{&little, &implicit, &lossless})
        EXPECT_EQ(factory->NewPixelData(VR::OB, 1, missing), nullptr);
}

TEST(PixelDataElements, DecodedPixelDataIsOWWhenBitsAllocatedIsSixteenInEveryFactory) {
    struct Case {
        int allocated, stored, frames;
        const char* vr;
    };
    // The first two rows have 8 bits stored in 16 allocated. They must come out as OW, which shows
    // that the allocated bits decide and not the stored ones.
    for (const Case c : {Case{16, 8, 2, "OW"}, Case{16, 8, 1, "OW"}, Case{16, 12, 3, "OW"}, Case{8, 8, 2, "OB"}}) {
        SCOPED_TRACE(std::to_string(c.allocated) + "/" + std::to_string(c.stored) + " x" + std::to_string(c.frames));
        TurExplicitDDEFactory<TurLEV> maker;
        std::vector<uint8_t> expected;
        const auto set = ImageSet(maker, 5, 7, 1, c.allocated, c.stored, c.frames, &expected);
        TurLosslessDDEFactory rle(TransferSyntax::Rle);
        // The factory finds rows, columns and bits in this data set, as Compress is handed nothing
        // but the pixel data element. The pointer is plain and the set stays with the test, so the
        // set is declared first and outlives the factory.
        rle.FDataSet = set.get();
        const std::unique_ptr<iDDE> encoded(rle.Compress(set->Find(tags::PixelData)));
        ASSERT_NE(encoded, nullptr);
        EXPECT_EQ(TurFrames(encoded->GetEPDValue()).GetCount(),
                  uint32_t(c.frames));

        TurExplicitDDEFactory<TurLEV> little;
        TurExplicitDDEFactory<TurBEV> big;
        TurImplicitDDEFactory implicit;
        // Each native factory must be told what the frames are encoded in before Decompress; the
        // element does not carry its transfer syntax.
        for (TurDDEFactoryBasis* factory : std::initializer_list<TurDDEFactoryBasis*>{&little, &big, &implicit}) {
            factory->FDataSet = set.get();
            factory->FSourceTransferSyntax = TransferSyntax::Rle;
        }
        const std::unique_ptr<iDDE> fromLittle(little.Decompress(encoded.get()));
        const std::unique_ptr<iDDE> fromBig(big.Decompress(encoded.get()));
        const std::unique_ptr<iDDE> fromImplicit(implicit.Decompress(encoded.get()));
        ASSERT_TRUE(fromLittle && fromBig && fromImplicit);
        EXPECT_EQ(fromLittle->GetVRText(), c.vr);
        EXPECT_EQ(fromBig->GetVRText(), c.vr);
        EXPECT_EQ(fromImplicit->GetVR(), std::string(c.vr) == "OW" ? VR::OW : VR::OB);
        EXPECT_EQ(ValueBytes(*fromLittle), Padded(expected));
        EXPECT_EQ(ValueBytes(*fromImplicit), Padded(expected));
        // The big-endian result is swapped back before the comparison, so all three factories are
        // held to the same little-endian samples. 8-bit samples are compared as they are.
        std::vector<uint8_t> bigBytes = ValueBytes(*fromBig);
        if (c.allocated == 16) SwapWordsOf(bigBytes);  // big-endian words
        EXPECT_EQ(bigBytes, Padded(expected));
    }
}

TEST(PixelDataElements, BigEndianWordsAreTurnedBeforeEncodingAndWhenCopied) {
    TurExplicitDDEFactory<TurBEV> big;
    std::vector<uint8_t> expected;
    // The set holds big-endian words, while expected holds the same samples in little-endian
    // order.
    const auto set = ImageSet(big, 4, 6, 1, 16, 12, 2, &expected);
    TurLosslessDDEFactory jpeg(TransferSyntax::JpegLossless);
    jpeg.FDataSet = set.get();
    // Encoding the words unswapped would give other sample values. The decoding below would then
    // return swapped bytes and miss the expected ones.
    const std::unique_ptr<iDDE> encoded(jpeg.Decompress(set->Find(tags::PixelData)));  // native: compressed
    ASSERT_NE(encoded, nullptr);
    EXPECT_EQ(encoded->GetVL(), kUndefinedLength);
    EXPECT_EQ(ValueBytes(*DecodedBy(*set, TransferSyntax::JpegLossless, encoded.get())), expected);

    TurExplicitDDEFactory<TurLEV> little;
    little.FDataSet = set.get();
    // Neither side is compressed here: a native element is only brought into the little-endian
    // form, so its 16-bit words have to be turned on the way.
    const std::unique_ptr<iDDE> copied(little.Decompress(set->Find(tags::PixelData)));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetVRText(), "OW");
    EXPECT_EQ(ValueBytes(*copied), expected);
}

TEST(PixelDataElements, IconImagesStayNativeInTheEncapsulatedFactories) {
    TurExplicitDDEFactory<TurLEV> maker;
    std::vector<uint8_t> expected;
    const auto set = ImageSet(maker, 4, 4, 1, 8, 8, 1, &expected);
    TurLosslessDDEFactory rle(TransferSyntax::Rle);
    rle.FDataSet = set.get();
    // With this flag set, Decompress leaves native pixel data native, where the previous test had
    // it compressed by the same kind of factory.
    rle.FIconImageSequence = true;
    const std::unique_ptr<iDDE> icon(rle.Decompress(set->Find(tags::PixelData)));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetVRText(), "OB");
    EXPECT_EQ(ValueBytes(*icon), expected);

    // Pixel data inside an item is read native too.
    const std::vector<uint8_t> item = Hex(
        "FE FF 00 E0 10 00 00 00  E0 7F 10 00 \"OB\" 00 00 04 00 00 00 01 02 03 04");
    const std::unique_ptr<iDDE> read(rle.CreateDDE(item.data(), uint32_t(item.size())));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Written(*read), item);
}

TEST(PixelDataElements, LossyCompressPadsEveryFrameToEvenLength) {
    TurExplicitDDEFactory<TurLEV> maker;
    const auto set = ImageSet(maker, 9, 11, 1, 8, 8, 3);
    TurLossyDDEFactory lossy;
    lossy.FDataSet = set.get();
    const std::unique_ptr<iDDE> encoded(lossy.Compress(set->Find(tags::PixelData)));
    ASSERT_NE(encoded, nullptr);
    const TurDDESet<iDDE>& items = *SetOf(*encoded);
    // Five items: the offset table, one for each of the three frames and the sequence delimiter.
    // Frame n, counted from 1, is therefore item n.
    ASSERT_EQ(items.GetCount(), 5u);
    for (uint32_t i = 1; i <= 3; ++i) EXPECT_EQ(items.GetAt(i)->GetVL() % 2, 0u) << i;
    // The table holds where each frame's item starts.
    const TurFrames frames(encoded->GetEPDValue());
    // GetOffset counts frames from 0 and items count the table as 0, so the offset of frame 1 is
    // the full size of item 1, its header included. An offset taken before padding would come out
    // too small for a frame of odd length.
    EXPECT_EQ(frames.GetOffset(1), items.GetAt(1)->GetSize());
    EXPECT_EQ(frames.GetOffset(2), items.GetAt(1)->GetSize() + items.GetAt(2)->GetSize());
}

TEST(PixelDataElements, LossyFramesKeepTheSenseOfTheirGrey) {
    // Encoded, the frames are one grey sample; decoded, RGB, except an
    // inverted grey image, whose samples would read the other way as RGB.
    struct Case {
        int samples;
        const char* photometric;
        const char* encoded;
        const char* decoded;
    };
    for (const Case c : {Case{3, "RGB", "MONOCHROME2", "RGB"}, Case{1, "MONOCHROME2", "MONOCHROME2", "RGB"},
                         Case{1, "MONOCHROME1", "MONOCHROME1", "MONOCHROME1"}}) {
        SCOPED_TRACE(c.photometric);
        TurExplicitDDEFactory<TurLEV> maker;
        const auto set = ImageSet(maker, 8, 8, c.samples, 8, 8, 1);
        // ImageSet picks the photometric interpretation from the sample count alone, so it is
        // replaced here to get MONOCHROME1. The old element is taken out first, so that only the
        // new value is in the set.
        set->RemoveTag(0x00280004);
        set->Insert(maker.NewDDE(0x0028, 0x0004, {c.photometric}));
        TurLossyDDEFactory lossy;
        lossy.FDataSet = set.get();
        const std::unique_ptr<iDDE> encoded(lossy.Compress(set->Find(tags::PixelData)));
        ASSERT_NE(encoded, nullptr);
        // Compress changes the data set it was given, not only the pixel data: the photometric
        // interpretation and sample count now describe the encoded frames, and (0028,2112), the
        // compression ratio, is added. These checks must come before DecodedBy, which changes the
        // same set again.
        EXPECT_EQ(TextOf(*set, 0x00280004), c.encoded);
        EXPECT_EQ(UShortOf(*set, 0x00280002), 1);
        EXPECT_EQ(TextOf(*set, 0x00282112), "10");

        const std::unique_ptr<iDDE> decoded = DecodedBy(*set, TransferSyntax::JpegBaseline, encoded.get());
        ASSERT_NE(decoded, nullptr);
        const uint16_t samples = std::string(c.decoded) == "RGB" ? 3 : 1;
        // 8 x 8 pixels make 192 bytes as RGB and 64 as grey.
        EXPECT_EQ(decoded->GetVL(), 8u * 8u * samples);
        EXPECT_EQ(TextOf(*set, 0x00280004), c.decoded);
        EXPECT_EQ(UShortOf(*set, 0x00280002), samples);
        // Decoding takes the ratio out again, along with setting the photometric interpretation
        // and sample count for the decoded samples.
        EXPECT_EQ(TextOf(*set, 0x00282112), "(absent)");
    }
}

TEST(PixelDataElements, CompressRefusesValuesShortOfTheirFrames) {
    struct Case {
        const char* name;
        uint32_t tag;
        TDDEValue value;
    };
    // The value holds 4 x 6 x 2 bytes x 2 frames = 96 bytes. Three frames would need 144 and five
    // rows 120, so coding them would read past its end. The zero counts and the palette must be
    // refused as well.
    const Case cases[] = {
        {"more frames than the value holds", 0x00280008, TDDEValue("3")},
        {"more rows than the value holds", 0x00280010, TDDEValue(5)},
        {"no frames", 0x00280008, TDDEValue("0")},
        {"no columns", 0x00280011, TDDEValue(0)},
        {"palette colour", 0x00280004, TDDEValue("PALETTE COLOR")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TurExplicitDDEFactory<TurLEV> maker;
        // Made anew for each row, so that one wrong value does not carry over to the next.
        const auto set = ImageSet(maker, 4, 6, 1, 16, 12, 2);
        set->RemoveTag(c.tag);
        // Splits the tag again: the upper 16 bits are the group, the lower 16 the element.
        set->Insert(maker.NewDDE(uint16_t(c.tag >> 16), uint16_t(c.tag), {c.value}));
        for (uint8_t code : {TransferSyntax::JpegLossless, TransferSyntax::Rle}) {
            TurLosslessDDEFactory factory(code);
            factory.FDataSet = set.get();
            EXPECT_EQ(factory.Compress(set->Find(tags::PixelData)), nullptr);
        }
    }
}

// Encapsulated pixel data of a small two-frame image as written bytes.
std::vector<uint8_t> EncapsulatedBytes(uint8_t code) {
    TurExplicitDDEFactory<TurLEV> maker;
    const auto set = ImageSet(maker, 6, 5, 1, 16, 12, 2);
    TurLosslessDDEFactory factory(code);
    factory.FDataSet = set.get();
    const std::unique_ptr<iDDE> encoded(factory.Compress(set->Find(tags::PixelData)));
    // Empty when nothing could be encoded; the caller checks for that before using the bytes.
    return encoded != nullptr ? Written(*encoded) : std::vector<uint8_t>();
}

TEST(PixelDataElements, TruncatedOrDamagedEncapsulatedBytesGiveNoElement) {
    for (uint8_t code : {TransferSyntax::JpegLossless, TransferSyntax::Rle}) {
        SCOPED_TRACE(int(code));
        const std::vector<uint8_t> whole = EncapsulatedBytes(code);
        ASSERT_FALSE(whole.empty());
        // This reader is given no data set: splitting the bytes into items needs no image
        // attributes, only decoding the frames does.
        TurLosslessDDEFactory reader(code);
        const std::unique_ptr<iDDE> read(reader.CreateDDE(whole.data(), uint32_t(whole.size())));
        ASSERT_NE(read, nullptr);
        // Confirms that the undamaged bytes read and write back unchanged, so the failures below
        // come from the damage alone.
        EXPECT_EQ(Written(*read), whole);
        // Every prefix, each in a buffer of its own size so that a read past it shows.
        for (size_t length = 0; length < whole.size(); ++length) {
            // The loop stops one byte short of the whole, so even a missing last byte of the
            // sequence delimiter must be noticed. Length 0 is included.
            const std::vector<uint8_t> prefix(whole.begin(), whole.begin() + std::ptrdiff_t(length));
            std::unique_ptr<iDDE> element(reader.ReadPixelData(prefix.data(), uint32_t(prefix.size())));
            EXPECT_EQ(element, nullptr) << "prefix " << length;
        }
        struct Damage {
            const char* name;
            size_t at;
            std::vector<uint8_t> bytes;
        };
        // The first fragment's tag is at 28 and its length at 32. The table's own length is at 16,
        // four bytes into its item, which starts at 12.
        const size_t fragment = 12 + 8 + 8;  // header, item of a two-entry table
        const Damage damages[] = {
            {"a fragment that is no item", fragment, Hex("08 00 10 00")},
            {"a fragment longer than the bytes", fragment + 4, Hex("FF FF FF 7F")},
            {"a fragment of undefined length", fragment + 4, Hex("FF FF FF FF")},
            {"a table of odd length", 16, Hex("07 00 00 00")},
            {"a table longer than the bytes", 16, Hex("00 00 00 10")},
        };
        for (const Damage& d : damages) {
            // A fresh copy for each row, so damages do not add up. The bytes are overwritten in
            // place and the total length stays the same.
            std::vector<uint8_t> bytes = whole;
            std::copy(d.bytes.begin(), d.bytes.end(), bytes.begin() + std::ptrdiff_t(d.at));
            std::unique_ptr<iDDE> element(reader.ReadPixelData(bytes.data(), uint32_t(bytes.size())));
            EXPECT_EQ(element, nullptr) << d.name;
        }
    }
}

TEST(PixelDataElements, FramesThatCannotBeDecodedGiveNoElementAndAMisplacedTableIsNone) {
    for (uint8_t code : {TransferSyntax::JpegLossless, TransferSyntax::Rle}) {
        SCOPED_TRACE(int(code));
        TurExplicitDDEFactory<TurLEV> maker;
        const auto set = ImageSet(maker, 6, 5, 1, 16, 12, 1);
        TurLosslessDDEFactory factory(code);
        factory.FDataSet = set.get();
        const std::unique_ptr<iDDE> good(factory.Compress(set->Find(tags::PixelData)));
        ASSERT_NE(good, nullptr);
        ASSERT_NE(DecodedBy(*set, code, good.get()), nullptr);
        // Item 0 is the offset table, so the only frame is item 1.
        const std::vector<uint8_t> frame = ValueBytes(*good->GetEPDValue()->GetAt(1));

        // Seeded with the transfer syntax code, so each codec gets the same garbage on every run
        // and a failure can be repeated.
        std::mt19937 random(code);
        std::vector<std::vector<uint8_t>> damaged;
        // Prefixes from nothing at all to three quarters of the frame; the halves and quarters
        // follow the size of the encoded frame.
        for (size_t length : {size_t(0), size_t(1), size_t(8), frame.size() / 2, frame.size() * 3 / 4})
            damaged.emplace_back(frame.begin(), frame.begin() + std::ptrdiff_t(length));
        for (int n = 0; n < 20; ++n) {
            std::vector<uint8_t> garbage(frame.size());
            for (uint8_t& byte : garbage) byte = uint8_t(random());
            damaged.push_back(garbage);
        }
        for (const std::vector<uint8_t>& bytes : damaged) {
            // An empty frame is passed as length 0 with a null pointer. It still makes an element,
            // and only the decoding is expected to fail.
            const TFrameBuffer one{uint32_t(bytes.size()), bytes.empty() ? nullptr : bytes.data()};
            const std::unique_ptr<iDDE> bad(factory.NewPixelData(VR::OB, 1, &one));
            ASSERT_NE(bad, nullptr);
            EXPECT_EQ(DecodedBy(*set, code, bad.get()), nullptr) << bytes.size() << " bytes";
        }
        // An offset table pointing past the fragments is no table: the one
        // fragment is the one frame.
        const std::unique_ptr<iDDE> lost(factory.NewPixelData(VR::OB, 1, nullptr));
        const TFrameBuffer whole{uint32_t(frame.size()), frame.data()};
        const std::unique_ptr<iDDE> moved(factory.NewPixelData(VR::OB, 1, &whole));
        // Entry 0 of the table was 0, the start of the only fragment. 4000 lies far beyond a frame
        // made from 6 x 5 x 2 = 60 bytes of samples.
        moved->GetEPDValue()->GetAt(0)->GetLongArray()->SetValue(0, 4000);
        const std::unique_ptr<iDDE> read(DecodedBy(*set, code, moved.get()));
        ASSERT_NE(read, nullptr);
        // The result is compared with decoding the untouched element, so using the fragment
        // despite the table must give exactly the same samples.
        EXPECT_EQ(ValueBytes(*read), ValueBytes(*DecodedBy(*set, code, good.get())));
        // No frame at all.
        EXPECT_EQ(DecodedBy(*set, code, lost.get()), nullptr);
    }
}

}  // namespace
}  // namespace factories_test

namespace factories_test {
namespace {

// Encapsulated bytes with an empty offset table in which every frame is
// split over two fragments, as some writers store large JPEG frames.
std::vector<uint8_t> SplitFramesWithoutTable(const iDDE& encoded) {
    const TurDDESet<iDDE>& items = *SetOf(encoded);
    // The pixel data header of undefined length, then an offset table item of length 0: nothing in
    // the bytes says where a frame starts.
    std::vector<uint8_t> bytes = Hex("E0 7F 10 00 \"OB\" 00 00 FF FF FF FF  FE FF 00 E0 00 00 00 00");
    // Appends one item: the tag, the length as four little-endian bytes, then the data.
    const auto item = [&bytes](const uint8_t* data, uint32_t size) {
        const std::vector<uint8_t> head = Hex("FE FF 00 E0");
        bytes.insert(bytes.end(), head.begin(), head.end());
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(size >> shift));
        bytes.insert(bytes.end(), data, data + size);
    };
    // Leaves out item 0, the offset table, and the last one, the sequence delimiter, which is
    // written again at the end.
    for (uint32_t i = 1; i + 1 < items.GetCount(); ++i) {
        const std::vector<uint8_t> frame = ValueBytes(*items.GetAt(i));
        // Dividing by 4 before doubling keeps the first part even: a frame of 70 bytes splits into
        // 34 and 36. As the frames are padded to even length, the second part is even too.
        const uint32_t half = uint32_t(frame.size() / 4 * 2);
        item(frame.data(), half);
        item(frame.data() + half, uint32_t(frame.size()) - half);
    }
    const std::vector<uint8_t> end = Hex("FE FF DD E0 00 00 00 00");
    bytes.insert(bytes.end(), end.begin(), end.end());
    return bytes;
}

TEST(PixelDataElements, FramesSplitOverFragmentsWithoutTableDecodeOrAreRefusedNeverCut) {
    struct Case {
        uint8_t code;
        bool decodes;  // JPEG frames are found by their start-of-image marker; RLE ones cannot be
    };
    for (const Case c : {Case{TransferSyntax::JpegLossless, true}, Case{TransferSyntax::Rle, false}}) {
        SCOPED_TRACE(int(c.code));
        TurExplicitDDEFactory<TurLEV> maker;
        std::vector<uint8_t> expected;
        // Three frames become six fragments. Taking each fragment for a frame would give the wrong
        // count and frames cut in half.
        const auto set = ImageSet(maker, 6, 5, 1, 16, 12, 3, &expected);
        TurLosslessDDEFactory factory(c.code);
        factory.FDataSet = set.get();
        const std::unique_ptr<iDDE> encoded(factory.Compress(set->Find(tags::PixelData)));
        ASSERT_NE(encoded, nullptr);
        const std::vector<uint8_t> split = SplitFramesWithoutTable(*encoded);
        const std::unique_ptr<iDDE> read(factory.CreateDDE(split.data(), uint32_t(split.size())));
        // Reading succeeds for both codecs, because the items themselves are well formed. It only
        // shows when the frames are needed that RLE fragments cannot be put together.
        ASSERT_NE(read, nullptr);

        const std::unique_ptr<iDDE> decoded = DecodedBy(*set, c.code, read.get());
        if (c.decodes) {
            ASSERT_NE(decoded, nullptr);
            EXPECT_EQ(ValueBytes(*decoded), Padded(expected));
        } else {
            EXPECT_EQ(decoded, nullptr);
        }
        // Source and target syntax are now the same, so this covers passing encapsulated data on,
        // as opposed to decoding it to native samples above.
        factory.FSourceTransferSyntax = c.code;
        const std::unique_ptr<iDDE> copied(factory.Decompress(read.get()));
        if (c.decodes) {
            ASSERT_NE(copied, nullptr);
            // The copy must count three frames, not six. Where the frame borders cannot be found,
            // no element is the right answer, as a copy with a wrong count would hide the loss.
            EXPECT_EQ(TurFrames(copied->GetEPDValue()).GetCount(), 3u);
        } else {
            EXPECT_EQ(copied, nullptr);
        }
    }
}

}  // namespace
}  // namespace factories_test
