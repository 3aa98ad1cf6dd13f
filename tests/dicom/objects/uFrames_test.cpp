/*
 * Exercises frames inside encapsulated pixel data, a set made of an offset table item, fragment
 * items and a closing delimiter. TurFrames reads and extends the table, while a TurFrame handle
 * finds the fragments that belong to one entry and can add more. Both work on the same underlying
 * set, so the tests change it through one path and check the result through another. The later
 * tests cover tables that do not match the fragments and sets that lack a table.
 */
#include "dicom/objects/uFrames.h"

#include <gtest/gtest.h>

#include <functional>

#include "ElementBuilders.h"

namespace {

using namespace NUV_dicom;
using namespace objects_test;

// Encapsulated pixel data with one fragment per frame of the given sizes.
std::unique_ptr<LongLE<TurEPDValue>> Encoded(const std::vector<uint32_t>& frameSizes, bool pad = true) {
    std::unique_ptr<LongLE<TurEPDValue>> pixels(EncapsulatedPixelData());
    for (uint32_t size : frameSizes) {
        const std::vector<uint8_t> bytes(size, 0x5A);
        // The fragment is added while the temporary handle from AddFrame is still alive. A handle
        // that ends without a fragment would take its table entry back.
        pixels->GetValue().FFrames.AddFrame().AddFragment(size, bytes.data(), pad);
    }
    return pixels;
}

std::vector<uint32_t> Table(const TurFrames& frames) {
    std::vector<uint32_t> entries;
    for (uint32_t k = 0; k < frames.GetCount(); ++k) entries.push_back(frames.GetOffset(k));
    return entries;
}

TEST(Frames, EncodingFillsTheOffsetTableAndPadsOddFrames) {
    const auto pixels = Encoded({100, 101, 50});
    const TurFrames& frames = pixels->GetValue().FFrames;
    EXPECT_TRUE(frames.HasOffsetTable());
    // An entry counts from the first fragment item and includes the 8-byte item headers: 100 + 8 =
    // 108, then 108 + 102 + 8 = 218, with the odd 101 padded to 102.
    EXPECT_EQ(Table(frames), (std::vector<uint32_t>{0, 108, 218}));

    const TurFrame second(&frames, 1);
    ASSERT_EQ(second.GetFragmentCount(), 1u);
    const iDDE* fragment = second.GetFragment(0);
    EXPECT_EQ(fragment->GetVRText(), "NO");
    EXPECT_EQ(fragment->GetVL(), 102u);
    // The frame size includes the pad byte but not the item header.
    EXPECT_EQ(second.GetSize(), 102u);
    EXPECT_EQ(TurFrame(&frames, 0).GetFragment(0)->GetVRText(), "no");
    EXPECT_EQ(pixels->GetVL(), kUndefinedLength);
    // table item (8 + 12), fragments (108 + 110 + 58), delimiter 8
    EXPECT_EQ(pixels->GetValue().GetSize(), 20u + 276u + 8u);

    // Without padding an odd frame stays odd.
    const auto unpadded = Encoded({101}, false);
    EXPECT_EQ(TurFrame(&unpadded->GetValue().FFrames, 0).GetFragment(0)->GetVL(), 101u);
}

TEST(Frames, AGrowingFrameShiftsTheLaterEntries) {
    const auto pixels = Encoded({100, 50});
    const TurFrames& frames = pixels->GetValue().FFrames;
    EXPECT_EQ(Table(frames), (std::vector<uint32_t>{0, 108}));
    const std::vector<uint8_t> more(10, 0x11);
    TurFrame first(&frames, 0);
    first.AddFragment(10, more.data(), true);
    // The new fragment item takes 8 + 10 = 18 bytes, which moves the start of frame 1 from 108 to
    // 126.
    EXPECT_EQ(Table(frames), (std::vector<uint32_t>{0, 126}));
    EXPECT_EQ(first.GetFragmentCount(), 2u);
    EXPECT_EQ(first.GetSize(), 110u);
    EXPECT_EQ(first.GetFragment(1)->GetValueSize(), 10u);
    EXPECT_EQ(TurFrame(&frames, 1).GetSize(), 50u);
    // Index 0 is the table item and index 1 the original fragment, so the added one must land at
    // 2, pushing the fragment of frame 1 to 3.
    EXPECT_EQ(pixels->GetValue().GetAt(2), first.GetFragment(1));  // before frame 1's fragment
}

TEST(Frames, WithoutATableAllFragmentsAreOneFrame) {
    struct Case {
        int fragments;
        uint32_t frames;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{4, 1}}) {
        std::unique_ptr<LongLE<TurEPDValue>> pixels(EncapsulatedPixelData());
        // Inserting at 1 keeps the table item first and the delimiter last. The table stays empty,
        // so the fragments cannot be told apart as frames.
        for (int i = 0; i < c.fragments; ++i)
            pixels->GetValue().InsertAt(1, new ItemFormLE<TurCVArray<uint8_t, TurLEV>>(0xFFFE, 0xE000, VR::Item, 4u, "abcd"));
        const TurFrames& frames = pixels->GetValue().FFrames;
        EXPECT_EQ(frames.GetCount(), c.frames) << c.fragments;
        EXPECT_FALSE(frames.HasOffsetTable());
        EXPECT_EQ(frames.GetOffset(0), 0u);
        if (c.frames > 0) {
            EXPECT_EQ(TurFrame(&frames, 0).GetFragmentCount(), static_cast<uint32_t>(c.fragments));
        }
    }
}

TEST(Frames, LookupsFollowTheFragmentsAsTheyChange) {
    // One frame of all fragments (no table), looked at after each change.
    std::unique_ptr<LongLE<TurEPDValue>> pixels(EncapsulatedPixelData());
    TurEPDValue& value = pixels->GetValue();
    auto fragment = [](uint32_t size) {
        const std::vector<uint8_t> bytes(size, 0x5A);
        return new ItemFormLE<TurCVArray<uint8_t, TurLEV>>(0xFFFE, 0xE000, VR::Item, size, bytes.data());
    };
    value.InsertAt(1, fragment(10));
    // The steps build on each other, so their order matters. The sizes run 10, 20 + 10 = 30, 40 +
    // 10 = 50, 40 + 10 + 6 = 56, and 10 + 6 = 16 once the 40-byte fragment is gone.
    const struct {
        const char* change;
        std::function<void()> make;
        uint32_t fragments, size, lastSize;
    } steps[] = {
        {"nothing", [] {}, 1, 10, 10},
        {"a fragment inserted first", [&] { value.InsertAt(1, fragment(20)); }, 2, 30, 10},
        {"the first fragment grows", [&] { dynamic_cast<TurValueBuffer*>(value.GetAt(1)->GetValueObject())->Resize(40); },
         2, 50, 10},
        {"a fragment added last", [&] { TurFrame(&value.FFrames, 0).AddFragment(6, "abcdef", false); }, 3, 56, 6},
        {"the first fragment removed", [&] { value.RemoveAt(1); }, 2, 16, 6},
    };
    for (const auto& step : steps) {
        step.make();
        // The handle is made anew after each step, but FFrames lives through all of them, so a
        // lookup it kept from an earlier step would show up here as a wrong count or size.
        const TurFrame frame(&value.FFrames, 0);
        EXPECT_EQ(frame.GetFragmentCount(), step.fragments) << "after " << step.change;
        EXPECT_EQ(frame.GetSize(), step.size) << "after " << step.change;
        EXPECT_EQ(frame.GetFragment(step.fragments - 1)->GetValueSize(), step.lastSize) << "after " << step.change;
    }
}

TEST(Frames, ATableIsUsableOnlyWhenItsEntriesFallOnItemStarts) {
    struct Case {
        const char* what;
        std::vector<uint32_t> entries;
        bool usable;
    };
    // Fragment items of 108, 58 and 38 bytes start at 0, 108 and 166.
    const Case cases[] = {
        {"as written", {0, 108, 166}, true},
        {"one byte into a fragment", {0, 109, 166}, false},
        {"entry k moved by k bytes", {0, 109, 168}, false},
        {"not ascending", {0, 166, 108}, false},
        {"a repeated start", {0, 108, 108}, false},
        {"the end of the fragments", {0, 108, 204}, false},
        {"fewer frames, on starts", {0, 166}, true},
    };
    // Offset 204 is where the last fragment ends and the delimiter begins, so it is no fragment
    // start. The table {0, 166} is usable because frame 0 then simply holds the first two
    // fragments.
    for (const Case& c : cases) {
        const auto pixels = Encoded({100, 50, 30});
        auto* table = pixels->GetValue().GetAt(0)->GetLongArray();
        while (table->GetCount() > c.entries.size()) table->Erase(table->GetCount() - 1);
        // The table has already been cut to the length of the case, so each remaining entry is
        // overwritten.
        for (uint32_t k = 0; k < c.entries.size(); ++k) table->SetValue(k, c.entries[k]);
        EXPECT_EQ(pixels->GetValue().FFrames.OffsetsFallOnItemStarts(), c.usable) << c.what;
    }
    EXPECT_TRUE(Encoded({})->GetValue().FFrames.OffsetsFallOnItemStarts());  // an empty table
}

TEST(Frames, AFrameLeftWithoutFragmentGivesItsEntryBack) {
    const auto pixels = Encoded({100});
    TurFrames& frames = pixels->GetValue().FFrames;
    { TurFrame unused = frames.AddFrame(); }
    // AddFrame had added an entry for the unused handle, and the end of the inner scope removed it
    // again.
    EXPECT_EQ(Table(frames), std::vector<uint32_t>{0});
    EXPECT_EQ(pixels->GetValue().GetAt(0)->GetVL(), 4u);  // the table item's length followed

    // Only a frame the handle added goes: looking at data read in changes nothing.
    frames.FSet->GetAt(0)->GetLongArray()->Append(108);
    { const TurFrame empty(&frames, 1); EXPECT_EQ(empty.GetFragmentCount(), 0u); }
    // Entry 108 is the end of the only fragment, so frame 1 is empty. Its handle was constructed
    // directly and not returned by AddFrame, so the entry stays.
    EXPECT_EQ(Table(frames), (std::vector<uint32_t>{0, 108}));
}

TEST(Frames, MalformedSetsRaiseErrorsNotCrashes) {
    TurEPDValue empty;
    EXPECT_THROW(empty.FFrames.GetCount(), std::out_of_range);
    EXPECT_THROW(empty.FFrames.HasOffsetTable(), std::out_of_range);
    EXPECT_THROW(empty.FFrames.GetOffset(0), std::out_of_range);
    EXPECT_THROW(empty.FFrames.AddFrame(), std::out_of_range);
    // With the delimiter as the only element, the queries report no frames, but AddFrame still
    // throws because there is no table to extend.
    empty.Add(new DelimiterLE(0xFFFE, 0xE0DD, VR::Item));
    // Pixel data read with the delimiter alone: no table, no frame.
    EXPECT_EQ(empty.FFrames.GetCount(), 0u);
    EXPECT_FALSE(empty.FFrames.HasOffsetTable());
    EXPECT_EQ(empty.FFrames.GetOffset(0), 0u);
    EXPECT_THROW(empty.FFrames.AddFrame(), std::out_of_range);

    // A table that points past the fragments.
    const auto pixels = Encoded({100});
    TurFrames& frames = pixels->GetValue().FFrames;
    frames.FSet->GetAt(0)->GetLongArray()->Append(5000);
    // The bad entry does no harm until a fragment is looked up: 5000 lies far beyond the 108 bytes
    // of fragments.
    EXPECT_THROW(TurFrame(&frames, 1).GetFragment(0), std::out_of_range);
}

}  // namespace
