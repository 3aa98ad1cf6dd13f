/*
 * Keeps the window of one image in rescaled units and turns it into a grey ramp over stored sample
 * values. Initialise binds the record, geometry and lookup table and must run first, since the
 * limits and defaults are computed from them. SetWidth, SetCentre, SelectPreset and CopyFrom
 * change the window without touching the table. UpdateColorTable converts the window with
 * GetStoredWindow and rebuilds the table that all images share, so it has to run again before an
 * image is drawn after another one or after a change.
 */
#include "viewer/pixels/uWindowLevel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "viewer/pixels/uDicomProcessing.h"
#include "viewer/pixels/uLUTProcessing.h"
#include "viewer/pixels/uSaturate.h"

namespace viewer {

namespace {
// Window values in stored units stay far inside 64 bits, so sums of two never overflow.
constexpr double kStoredLimit = 4.0e18;

int64_t StoredUnits(double value) { return SaturatingTrunc<int64_t>(std::clamp(value, -kStoredLimit, kStoredLimit)); }
}  // namespace

// Each Build overwrites this one table and may move its memory, so a pointer from GetEntries does
// not outlast the next Build.
TyxColorTable& TyxColorTable::Shared() {
    static TyxColorTable table;
    return table;
}

void TyxColorTable::Build(int64_t low, int64_t high, uint8_t invert, int32_t first, int32_t last) {
    // Keeps at least one value in the ramp: low itself maps to 0 and everything from low + 1 on to
    // 255.
    if (high <= low) high = low + 1;
    FLow = low;
    FHigh = high;
    FInvert = invert;
    FFirst = first;
    // A reversed range becomes an empty one, giving a table size of 0 rather than a negative
    // number.
    FLast = last < first ? first - 1 : last;
    FTable.resize(size_t(int64_t(FLast) - FFirst + 1));
    if (FTable.empty()) return;
    uint8_t* table = FTable.data();
    // Fills the values [from, to) of the table's range with one level.
    auto fill = [&](int64_t from, int64_t to, uint8_t level) {
        // Clipping to the held range lets callers pass INT64_MIN, INT64_MAX or runs that lie
        // wholly outside it.
        from = std::max<int64_t>(from, FFirst);
        to = std::min<int64_t>(to, int64_t(FLast) + 1);
        if (from < to) std::memset(table + (from - FFirst), level ^ invert, size_t(to - from));
    };
    fill(INT64_MIN, low, 0);
    fill(high, INT64_MAX, 255);
    // Level L covers the offsets i with floor(255 i / n) = L, that is
    // ceil(L n / 255) <= i < ceil((L + 1) n / 255): one run per level.
    const uint64_t n = uint64_t(high - low);
    // Adding 254 before dividing by 255 rounds up. With n = 510, level 1 starts at 764 / 255 = 2
    // and level 2 at 1274 / 255 = 4, so level 1 covers offsets 2 and 3. Below 2^55 the product
    // with a level up to 255 fits 64 bits; wider windows need 128.
    auto start = [&](unsigned level) -> int64_t {
        if (n < (uint64_t{1} << 55)) return int64_t((level * n + 254) / 255);
        return int64_t((level * static_cast<unsigned __int128>(n) + 254) / 255);
    };
    for (unsigned level = 0; level < 255; ++level) {
        const int64_t from = start(level), to = start(level + 1);
        // Runs start in ascending order, so no later level can reach the table either.
        if (low + from > FLast) break;
        // A window of fewer than 255 values skips levels: with n = 100, level 1 starts and ends at
        // offset 1 and stays empty, and offset 1 gets level 2.
        if (from < to) fill(low + from, low + to, uint8_t(level));
    }
}

void TyxWindowLevel::Initialise(const TeqDICOMFileInfo* record, const TyxDicomProcessingBasis* geometry,
                                const TyxLUTProcessing* lookupTable) {
    FRecord = record;
    FGeometry = geometry;
    // A lookup table without entries counts as none, so the width and centre then follow from the
    // bits stored.
    FLookupTable = lookupTable != nullptr && lookupTable->GetEntryCount() > 0 ? lookupTable : nullptr;
    Reset();
}

// The result is above zero, which GetStoredWindow relies on when it divides by it.
double TyxWindowLevel::ReadSlope(float slope) {
    if (!std::isfinite(slope) || slope <= 0.0f || slope == -1.0f) return 1.0;
    return slope;
}

double TyxWindowLevel::ReadIntercept(float intercept) {
    if (!std::isfinite(intercept) || intercept == -1.0f) return 0.0;
    return intercept;
}

int32_t TyxWindowLevel::ReadBitsStored(const TeqDICOMFileInfo& record) {
    if (record.BitsStored >= 1 && record.BitsStored <= 16) return record.BitsStored;
    return record.BytesPerSample == 1 ? 8 : 16;
}

double TyxWindowLevel::GetSlope() const { return ReadSlope(FRecord->RescaleSlope); }

double TyxWindowLevel::GetIntercept() const { return ReadIntercept(FRecord->RescaleIntercept); }

int32_t TyxWindowLevel::GetBitsStored() const { return ReadBitsStored(*FRecord); }

int32_t TyxWindowLevel::GetPresetCount() const {
    return std::clamp(FRecord->WindowCount, 0, TeqDICOMFileInfo::kMaxWindows);
}

int32_t TyxWindowLevel::GetMaxWidth() const {
    if (FLookupTable != nullptr)
        return TruncInt((double(FLookupTable->GetLastValue()) - FLookupTable->GetFirstValue()) * GetSlope());
    return TruncInt(double((1 << GetBitsStored()) - 1) * GetSlope());
}

int32_t TyxWindowLevel::FDefaultCentre() const {
    if (FLookupTable != nullptr) {
        const int32_t first = FLookupTable->GetFirstValue(), last = FLookupTable->GetLastValue();
        return TruncInt(double((last - first) / 2 + first) * GetSlope() + GetIntercept());
    }
    // GetMaxWidth already contains the slope, so only the intercept is added: 12 bits, slope 1 and
    // intercept -1024 give 4095 / 2 = 2047, then 1023.
    return TruncInt(double(GetMaxWidth() / 2) + GetIntercept());
}

void TyxWindowLevel::Reset() {
    if (GetPresetCount() > 0) {
        SelectPreset(0);
        return;
    }
    SetWidth(GetMaxWidth());
    SetCentre(FDefaultCentre());
}

void TyxWindowLevel::SetWidth(int32_t width) {
    // Setting a value by hand ends the preset; CopyFrom tells the two cases apart by this -1.
    FPreset = -1;
    if (width < 1) width = 1;
    const int32_t maximum = GetMaxWidth();
    if (width > maximum) width = maximum;
    FWidth = width;
    FWidthSet = width;
}

void TyxWindowLevel::SetCentre(int32_t centre) {
    FPreset = -1;
    FCentre = centre;
    FCentreSet = centre;
}

void TyxWindowLevel::SelectPreset(int32_t index) {
    const int32_t count = GetPresetCount();
    if (index > count - 1) index = count - 1;
    if (index < 0) index = 0;
    FPreset = index;
    // Preset widths are taken as they are, without the limits of SetWidth.
    FWidth = TruncInt(FRecord->WindowWidths[size_t(index)]);
    FCentre = TruncInt(FRecord->WindowCenters[size_t(index)]);
    FWidthSet = FWidth;
    FCentreSet = FCentre;
}

void TyxWindowLevel::CopyFrom(const TyxWindowLevel* other) {
    if (other == nullptr) return;
    if (other->FPreset >= 0) {
        Reset();
        return;
    }
    SetCentre(other->FCentre);
    SetWidth(other->FWidth);
}

// Width 400 and centre 40 with slope 1 and intercept -1024 give middle 1064 and half 200, so the
// window is [864, 1264). An odd stored width loses one value in the halving: 401 gives the same
// window.
void TyxWindowLevel::GetStoredWindow(int64_t& low, int64_t& high) const {
    const double slope = GetSlope();
    const int64_t width = StoredUnits(FWidth / slope);
    const int64_t middle = StoredUnits((FCentre - GetIntercept()) / slope);
    // A window narrower than one stored value is the one-entry table.
    const int64_t half = width < 1 ? 0 : width / 2;
    low = middle - half;
    high = middle + half;
    if (high == low) high = low + 1;
}

void TyxWindowLevel::UpdateColorTable(int32_t first, int32_t last) const {
    int64_t low = 0, high = 1;
    GetStoredWindow(low, high);
    // Without a geometry the image counts as not inverted.
    const uint8_t invert = FGeometry != nullptr && FGeometry->GetInvert() ? 255 : 0;
    TyxColorTable::Shared().Build(low, high, invert, first, last);
}

}  // namespace viewer
