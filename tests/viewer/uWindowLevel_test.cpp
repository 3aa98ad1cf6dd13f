/*
 * Checks how stored pixel values become grey levels. A record supplies bits, slope, intercept and
 * presets to Initialise; presets or setters then fix a width and centre in rescaled units, and
 * UpdateColorTable turns them into a stored range and fills the shared colour table that the tests
 * look values up in. Since that table is shared, each update replaces the previous contents, so
 * results are read before the next one. The colour table's formula and the separate lookup table
 * of a record are also tested on their own.
 */
#include "viewer/pixels/uWindowLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "viewer/pixels/uDicomProcessing.h"
#include "viewer/pixels/uLUTProcessing.h"

using namespace viewer;

namespace {

TeqDICOMFileInfo Record(int32_t bitsStored, float slope, float intercept, int32_t bytes = 2) {
    TeqDICOMFileInfo record;
    record.BitsStored = bitsStored;
    record.BytesPerSample = bytes;
    record.RescaleSlope = slope;
    record.RescaleIntercept = intercept;
    return record;
}

// WindowCount is both the next free index and the number of presets, so it grows only after both
// values are written. The caller must stay within the size of the record's arrays.
void AddPreset(TeqDICOMFileInfo& record, double centre, double width) {
    record.WindowCenters[size_t(record.WindowCount)] = centre;
    record.WindowWidths[size_t(record.WindowCount)] = width;
    ++record.WindowCount;
}

}  // namespace

TEST(TyxWindowLevel, CtPresetGivesTheStoredRampAndItsInversion) {
    TeqDICOMFileInfo record = Record(12, 1.0f, -1024.0f);
    AddPreset(record, 40, 400);
    TyxDicomProcessingUsual geometry(10, 10, false);
    TyxWindowLevel wl;
    wl.Initialise(&record, &geometry, nullptr);
    EXPECT_EQ(wl.GetPreset(), 0);
    EXPECT_EQ(wl.GetWidth(), 400);
    EXPECT_EQ(wl.GetCentre(), 40);
    wl.UpdateColorTable(0, 4095);
    const TyxColorTable& table = TyxColorTable::Shared();
    // The window 40 - 200 to 40 + 200 is shifted by the intercept into stored values: -160 + 1024
    // = 864 and 240 + 1024 = 1264.
    EXPECT_EQ(table.GetLow(), 864);
    EXPECT_EQ(table.GetHigh(), 1264);
    // Inside the window the level is (stored - 864) * 255 / 400 rounded down: 1064 gives 127.5, so
    // 127, and 1263 gives 254. The inverted level is 255 minus that.
    const struct {
        int32_t stored;
        uint8_t level, inverted;
    } cases[] = {{0, 0, 255}, {863, 0, 255}, {864, 0, 255}, {1064, 127, 128}, {1263, 254, 1}, {1264, 255, 0},
                 {4095, 255, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(table.Lookup(c.stored), c.level) << c.stored;
        // The raw entries start at GetFirst(), not at stored value 0, so a direct access has to
        // subtract it.
        EXPECT_EQ(table.GetEntries()[c.stored - table.GetFirst()], c.level) << c.stored;
    }
    // The window keeps using the geometry given to Initialise, which must therefore outlive it.
    // The table is filled again after the change, before the inverted levels are read.
    geometry.SetInvert(true);
    wl.UpdateColorTable(0, 4095);
    for (const auto& c : cases) EXPECT_EQ(TyxColorTable::Shared().Lookup(c.stored), c.inverted) << c.stored;
}

TEST(TyxWindowLevel, FullRangeWindowWithoutPresets) {
    TeqDICOMFileInfo record = Record(12, 1.0f, 0.0f);
    TyxWindowLevel wl;
    wl.Initialise(&record, nullptr, nullptr);
    // Without presets the window covers all 12 bits: width 4095 and centre 4095 / 2 = 2047. Half
    // the width is again 2047, so the stored window runs from 0 to 4094, one short of the width.
    EXPECT_EQ(wl.GetWidth(), 4095);
    EXPECT_EQ(wl.GetCentre(), 2047);
    int64_t low = 0, high = 0;
    wl.GetStoredWindow(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 4094);
    wl.UpdateColorTable(0, 4095);
    EXPECT_EQ(TyxColorTable::Shared().Lookup(4093), 254);
    EXPECT_EQ(TyxColorTable::Shared().Lookup(4094), 255);
    // An odd stored width loses one value: 5 gives 4 entries.
    wl.SetWidth(5);
    // Half of 5 is rounded down to 2, so the window runs from 98 to 102.
    wl.SetCentre(100);
    wl.GetStoredWindow(low, high);
    EXPECT_EQ(high - low, 4);
}

TEST(TyxWindowLevel, SettersClampAndPresetsSelectByIndex) {
    TeqDICOMFileInfo eightBit = Record(8, 1.0f, 0.0f, 1);
    TyxWindowLevel wl;
    wl.Initialise(&eightBit, nullptr, nullptr);
    wl.SetWidth(0);
    EXPECT_EQ(wl.GetWidth(), 1);
    wl.SetWidth(100000);
    EXPECT_EQ(wl.GetWidth(), 255);
    // Setting a width by hand drops the preset choice, which -1 stands for.
    EXPECT_EQ(wl.GetPreset(), -1);
    wl.SelectPreset(3);  // no presets: index 0 of the zero entries
    EXPECT_EQ(wl.GetPreset(), 0);
    EXPECT_EQ(wl.GetWidth(), 0);
    EXPECT_EQ(wl.GetCentre(), 0);

    TeqDICOMFileInfo twoPresets = Record(16, 1.0f, 0.0f);
    AddPreset(twoPresets, 10.9, 20.7);
    AddPreset(twoPresets, -30.9, 5000.5);
    wl.Initialise(&twoPresets, nullptr, nullptr);
    // An index past the end picks the last preset. Its fractions are cut towards zero, so -30.9
    // becomes -30, not -31.
    wl.SelectPreset(7);
    EXPECT_EQ(wl.GetPreset(), 1);
    EXPECT_EQ(wl.GetCentre(), -30);
    EXPECT_EQ(wl.GetWidth(), 5000);

    // Copying: a hand-set window is capped by the target's maximum; a preset resets the target.
    TeqDICOMFileInfo small = Record(6, 1.0f, 0.0f);  // maximum 63
    TyxWindowLevel source, target;
    source.Initialise(&twoPresets, nullptr, nullptr);
    source.SetCentre(30);
    source.SetWidth(80);
    target.Initialise(&small, nullptr, nullptr);
    // The source was set by hand, so its values are copied: width 80 is cut to 63 and centre 30 is
    // kept.
    target.CopyFrom(&source);
    EXPECT_EQ(target.GetWidth(), 63);
    EXPECT_EQ(target.GetCentre(), 30);
    source.SelectPreset(0);
    // Now the source is on a preset, so the target goes back to its own start, here the full range
    // of 63 with centre 63 / 2 = 31. The source's preset numbers are not taken over.
    target.CopyFrom(&source);
    EXPECT_EQ(target.GetWidth(), 63);
    EXPECT_EQ(target.GetCentre(), 31);
    target.CopyFrom(nullptr);
    EXPECT_EQ(target.GetCentre(), 31);
}

TEST(TyxWindowLevel, OddRescaleBitsAndWidthsGiveUsableTables) {
    // Slope and intercept as read.
    const struct {
        float slope, intercept;
        double readSlope, readIntercept;
    } rescale[] = {{-1.0f, -1.0f, 1.0, 0.0},  {0.0f, 5.0f, 1.0, 5.0},           {-2.0f, 0.0f, 1.0, 0.0},
                   {2.5f, -1024.0f, 2.5, -1024.0}, {INFINITY, NAN, 1.0, 0.0}};
    // A slope of zero, below zero or infinite is read as 1, so the conversion back to stored
    // values can divide by it. A slope of 0 keeps its intercept of 5, whereas the pair -1 and -1
    // is read as 1 and 0.
    for (const auto& c : rescale) {
        TeqDICOMFileInfo record = Record(12, c.slope, c.intercept);
        TyxWindowLevel wl;
        wl.Initialise(&record, nullptr, nullptr);
        EXPECT_DOUBLE_EQ(wl.GetSlope(), c.readSlope) << c.slope;
        EXPECT_DOUBLE_EQ(wl.GetIntercept(), c.readIntercept) << c.intercept;
    }
    // Bits stored outside 1..16 is the sample width.
    for (const auto& [bits, bytes, maximum] : {std::tuple{-1, 2, 65535}, {0, 1, 255}, {20, 2, 65535}, {16, 2, 65535}}) {
        TeqDICOMFileInfo record = Record(bits, 1.0f, 0.0f, bytes);
        TyxWindowLevel wl;
        wl.Initialise(&record, nullptr, nullptr);
        // The maximum is 2^bits - 1: one byte per sample gives 255, two bytes give 65535.
        EXPECT_EQ(wl.GetMaxWidth(), maximum) << bits;
    }
    // Preset widths are not bounded: -5 and 1e9 (and a huge slope-free
    // centre) still give a table over the sample range.
    const struct {
        double centre, width;
        uint8_t at0, at40000;
    } presets[] = {{100, -5, 0, 255}, {100, 1e9, 127, 127}, {1e12, 400, 0, 0}, {-1e12, 1e12, 255, 255}};
    // In order: a negative width acts as a step near 100; a width of 1e9 is so flat that 0 and
    // 40000 both sit at mid-grey; the last two windows lie wholly above and wholly below the
    // samples. Low must stay under high in each case, because the ramp divides by their
    // difference.
    for (const auto& c : presets) {
        TeqDICOMFileInfo record = Record(16, 1.0f, 0.0f);
        AddPreset(record, c.centre, c.width);
        TyxWindowLevel wl;
        wl.Initialise(&record, nullptr, nullptr);
        wl.UpdateColorTable(0, 65535);
        const TyxColorTable& table = TyxColorTable::Shared();
        EXPECT_LT(table.GetLow(), table.GetHigh());
        EXPECT_EQ(table.GetLast() - table.GetFirst() + 1, 65536);
        EXPECT_NEAR(table.Lookup(0), c.at0, 1) << c.centre << " " << c.width;
        EXPECT_NEAR(table.Lookup(40000), c.at40000, 1) << c.centre << " " << c.width;
    }
}

TEST(TyxColorTable, EveryEntryIsThePartsFormula) {
    TyxColorTable table;
    // The windows include a single step (10..11), one wider than the table at both ends, and one
    // that runs past its last value.
    for (const auto& [low, high] : {std::pair<int64_t, int64_t>{864, 1264}, {-100, 50}, {10, 11}, {0, 300},
                                    {-40000, 70000}, {65000, 200000}}) {
        for (const uint8_t invert : {uint8_t(0), uint8_t(255)}) {
            table.Build(low, high, invert, -32768, 65535);
            for (int64_t v = -32768; v <= 65535; ++v) {
                const uint8_t expected = v < low ? 0 : v >= high ? 255 : uint8_t((v - low) * 255 / (high - low));
                // The table starts at -32768, hence the offset. XOR with 255 turns a level L into
                // 255 - L, and XOR with 0 leaves it alone.
                if (table.GetEntries()[v + 32768] != (expected ^ invert)) {
                    ADD_FAILURE() << low << ".." << high << " at " << v;
                    // One failure per window is enough; a wrong ramp could otherwise report up to
                    // 98304 values.
                    break;
                }
            }
        }
    }
}

TEST(TyxLUTProcessing, TableSizesAndClampedMapping) {
    TeqDICOMFileInfo record;
    record.LutEntryCount = 4096;
    record.LutFirstValue = 100;
    record.LutDataOffset = 1234;
    TyxLUTProcessing lut(&record);
    // Sizes are in bytes: 4096 entries of two bytes each.
    EXPECT_EQ(lut.GetLUTSize(), 8192);
    EXPECT_EQ(lut.GetLastIndex(), 4095);
    EXPECT_EQ(lut.GetLUTOffset(), 1234);
    EXPECT_EQ(lut.GetFirstValue(), 0);  // zero-filled until the data arrive
    EXPECT_EQ(lut.GetLastValue(), 0);
    EXPECT_FALSE(lut.IsLoaded());
    for (int i = 0; i < 4096; ++i) lut.GetTable()[i] = uint16_t(i * 3);
    // Filling the table does not mark it as loaded; that is a separate step for whoever delivers
    // the data.
    lut.SetLoaded();
    EXPECT_TRUE(lut.IsLoaded());
    EXPECT_EQ(lut.Map(50), 0);          // entry 0
    EXPECT_EQ(lut.Map(10000), 4095 * 3);  // entry 4095
    // The first mapped value is 100, so 110 reads entry 10, which holds 30. Values outside the
    // table use its nearest end.
    EXPECT_EQ(lut.Map(110), 30);
    // A negative count is treated as an empty table, and asking for its last value still gives 0.
    record.LutEntryCount = -3;
    TyxLUTProcessing empty(&record);
    EXPECT_EQ(empty.GetLUTSize(), 0);
    EXPECT_EQ(empty.GetLastValue(), 0);
}
