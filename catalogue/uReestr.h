#pragma once
// The two registries the record code and the DICOMDIR builder share: the
// fixed modality table whose row number per-image records store, and the
// classification of a Media Storage SOP Class UID into the directory record
// type under which a file is catalogued.
#include <cstdint>
#include <string>
#include <string_view>

namespace NUV_dicom {

class TurReestrModalities {
public:
    static constexpr int kCount = 40;
    // Row of the trimmed Modality text in the table (exact, case-sensitive), or -1.
    int GetIndex(std::string_view modality) const;
    // The code of a row, or an empty text outside 0..kCount-1.
    static std::string_view GetCode(int index);
};

class TurReestrSOPClassUID {
public:
    // Classifies a Media Storage SOP Class UID (0002,0002); the text is
    // trimmed first. Record type 0 and an empty name when no group lists it.
    // The file-object overload that reads (0002,0002) from a file's meta
    // group belongs with the DICOM file object and calls this one.
    explicit TurReestrSOPClassUID(std::string_view sopClassUid);

    uint8_t GetRecordType() const { return FRecordType; }
    const std::string& GetRecordTypeName() const { return FRecordTypeName; }
    const std::string& GetSOPClassUID() const { return FSOPClassUID; }

private:
    void FClassify();

    uint8_t FRecordType = 0;
    std::string FRecordTypeName;
    std::string FSOPClassUID;
};

}  // namespace NUV_dicom
