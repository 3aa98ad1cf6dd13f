#pragma once
// The two registries the record code and the DICOMDIR builder share: the
// fixed modality table whose row number per-image records store, and the
// classification of a Media Storage SOP Class UID into the directory record
// type under which a file is catalogued.
#include <cstdint>
#include <string>
#include <string_view>

namespace NUV_dicom {

class TurDicomFileObject;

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
    explicit TurReestrSOPClassUID(std::string_view sopClassUid);
    // Classifies the Media Storage SOP Class UID (0002,0002) of the file's
    // meta group; a file without it is in no group.
    explicit TurReestrSOPClassUID(const TurDicomFileObject& file);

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
