#pragma once
// The per-image record filled from one DICOM file: the file is loaded whole,
// its data set walked once in tag order (each element it knows writes one or
// a few fields), and then every frame of the pixel data is located in the
// file, so that a viewer can read a frame's bytes without parsing the file.
//
//   TurImageDicomFileInfo record(folder, "PT000000/IM000001");
//   if (record.FValid) use(record.FrameOffsets, record.FrameLengths);
//
// A record is valid only when every frame stands in one piece at an offset
// the record can hold: a file that does not load, has no pixel data, keeps a
// frame in several fragments or a frame past 2 GiB, or declares more frames
// than its pixel data or its fragments hold, gives a record that is not
// valid.
#include <cstdint>
#include <string>

#include "catalogue/uDICOMFileInfo.h"
#include "dicom/objects/uTags.h"

namespace NUV_dicom {

class TurDicomFileObject;
class TurImageIE;
class TurIOD;
class iDDE;
template <class DDE>
class TurDDESet;

class TurImageDicomFileInfo : public TeqDICOMFileInfo {
public:
    // Fills the record from the file `name` relative to the folder; the
    // record keeps the relative name.
    TurImageDicomFileInfo(const std::string& folder, const std::string& name);

    // The record of the file that an IMAGE record references, in the file
    // set's folder; not valid, and nothing read, for an ID that is absolute,
    // holds a drive or leads out of the folder.
    static void CreateFromRecord(const std::string& folder, const TurImageIE& record, TurImageDicomFileInfo*& info);

    bool FValid = false;

private:
    // A record of no file: not valid.
    TurImageDicomFileInfo() = default;

    void FRead(TurDicomFileObject& file);
    void FReadElement(const iDDE& element, const TurIOD& data, uint32_t valueOffset);
    void FReadActiveArea(const iDDE& element, const TurIOD& data, uint32_t base);
    void FReadUltrasoundRegions(const iDDE& element);
    void FReadLookupTable(const iDDE& element, uint32_t valueOffset);
    void FReadIcon(const iDDE& element, uint32_t valueOffset);
    void FReadWindowCenter(const iDDE& element);
    void FReadWindowWidth(const iDDE& element);
    // The frame table; false when the frames cannot be told by one offset
    // and length each.
    bool FReadPixelDataFrames(const iDDE& pixelData, uint32_t valueOffset, int compressionKind);
    // The bytes of one native frame by the geometry read; 1 when that is unknown.
    uint64_t FFrameSize() const;
    static void FSetMin(int32_t& field, int32_t value);
    static void FSetMax(int32_t& field, int32_t value);

    bool FPhotographic = false;
    bool FTakeContentTime = true;
};

}  // namespace NUV_dicom
