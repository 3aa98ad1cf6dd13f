#pragma once
// Window/level of one monochrome image and the shared 8-bit window table.
//
// The window (width and centre) is held in rescaled units; before every
// render it becomes one ramp over stored sample values in the table that
// all images share. A stored value v maps to 0 below the window, to 255
// from its top on, and to floor(255 (v - low) / (high - low)) inside; all
// of these XORed with 255 when the image is shown inverted.
#include <cstdint>
#include <vector>

#include "viewer/packages/uRecordNames.h"

namespace viewer {

class TyxDicomProcessingBasis;
class TyxLUTProcessing;

class TyxColorTable {
public:
    // The one table of the program.
    static TyxColorTable& Shared();

    // The ramp over [low, high) with the invert byte (0 or 255), held for
    // the stored values first .. last only (the range of the samples that
    // will be looked up).
    void Build(int64_t low, int64_t high, uint8_t invert, int32_t first, int32_t last);

    // The grey level of a stored value.
    uint8_t Lookup(int64_t value) const {
        if (value < FLow) return FInvert;
        if (value >= FHigh) return uint8_t(255 ^ FInvert);
        return FTable[size_t(value - FFirst)];
    }
    // The table entry of every value first .. last, in order: the renderers
    // index it with value - GetFirst() for values in that range.
    const uint8_t* GetEntries() const { return FTable.data(); }
    int32_t GetFirst() const { return FFirst; }
    int32_t GetLast() const { return FLast; }
    int64_t GetLow() const { return FLow; }
    int64_t GetHigh() const { return FHigh; }
    uint8_t GetInvert() const { return FInvert; }

private:
    std::vector<uint8_t> FTable;
    int64_t FLow = 0;
    int64_t FHigh = 1;
    uint8_t FInvert = 0;
    int32_t FFirst = 0;
    int32_t FLast = -1;
};

class TyxWindowLevel {
public:
    TyxWindowLevel() = default;

    // Stores the three and resets the window. Runs before anything else.
    void Initialise(const TeqDICOMFileInfo* record, const TyxDicomProcessingBasis* geometry,
                    const TyxLUTProcessing* lookupTable);
    // The first preset when the image has one, else the full stored range.
    void Reset();
    // Width at least 1 and at most GetMaxWidth (a maximum below 1 wins).
    void SetWidth(int32_t width);
    void SetCentre(int32_t centre);
    // Index clamped to 0 .. count - 1; width and centre truncated from the preset.
    void SelectPreset(int32_t index);
    // Takes a hand-set window from another image (capped by this image's
    // maximum); a preset in use there resets this one; nothing for null.
    void CopyFrom(const TyxWindowLevel* other);

    int32_t GetWidth() const { return FWidth; }
    int32_t GetCentre() const { return FCentre; }
    int32_t GetPreset() const { return FPreset; }
    int32_t GetPresetCount() const;
    // The width of the whole stored range in rescaled units.
    int32_t GetMaxWidth() const;
    // Rescale intercept and slope as the image is read: an intercept of -1.0
    // (or not a number) is 0; a slope of -1.0, of 0 or below, or not finite is 1.
    double GetIntercept() const;
    double GetSlope() const;
    // Bits stored, the sample width when the record's value lies outside 1..16.
    int32_t GetBitsStored() const;

    // The window in stored units: [low, high).
    void GetStoredWindow(int64_t& low, int64_t& high) const;
    // Rebuilds the shared table from this window for stored values first .. last.
    void UpdateColorTable(int32_t first = -32768, int32_t last = 65535) const;

    static double ReadSlope(float slope);
    static double ReadIntercept(float intercept);
    static int32_t ReadBitsStored(const TeqDICOMFileInfo& record);

private:
    int32_t FDefaultCentre() const;

    const TeqDICOMFileInfo* FRecord = nullptr;
    const TyxLUTProcessing* FLookupTable = nullptr;
    const TyxDicomProcessingBasis* FGeometry = nullptr;
    int32_t FWidth = 1;
    int32_t FCentre = 0;
    int32_t FWidthSet = 1;
    int32_t FCentreSet = 0;
    int32_t FPreset = -1;
};

}  // namespace viewer
