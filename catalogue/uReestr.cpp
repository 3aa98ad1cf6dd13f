/*
 * Keeps two fixed tables and answers lookups in them by a linear walk: modality codes to row
 * numbers and back, and a SOP Class UID to a record type with its name. The modality lookups keep
 * no state. A TurReestrSOPClassUID is classified once, since both constructors store the trimmed
 * UID and then call FClassify, and the getters only hand back what that call left. Both tables
 * hold views of string literals, so they need no set-up and the texts last for the whole run.
 */
#include "catalogue/uReestr.h"

#include <array>

#include "dicom/factories/uFileObject.h"
#include "platform/Text.h"

namespace NUV_dicom {
namespace {

// A code's position is its number, so a row moved or inserted renumbers those after it, and stored
// numbers would then name other modalities. CR is 0, CT is 1 and SMR, the last, is 39. A kCount
// larger than the list would leave empty rows at the end, which an empty text would match.
constexpr std::array<std::string_view, TurReestrModalities::kCount> kModalities = {
    "CR", "CT",      "MR",     "NM",       "US", "OT",   "BI", "CD", "DD", "DG",
    "ES", "LS",      "RTIMAGE", "RTDOSE",  "PT", "RG",   "ST", "TG", "XA", "RF",
    "RTSTRUCT", "RTPLAN", "RTRECORD", "SR", "IVUS", "HC", "DX", "MG", "IO", "PX",
    "GM", "SM",      "XC",     "PR",       "AU", "ECG",  "EPS", "HD", "OP", "SMR"};

// The type and name are read from the one matching row, so the rows of a group must repeat the
// same pair.
struct SopClassGroup {
    uint8_t recordType;
    std::string_view name;
    std::string_view uid;
};

// One row per UID, grouped and ordered as the groups are tried.
constexpr SopClassGroup kSopClasses[] = {
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.1"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.2"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.2.1"},
    {9, "IMAGE", "1.2.840.10008.5.1.1.30"},
    {9, "IMAGE", "1.2.840.10008.5.1.1.29"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.4"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.4.1"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.4.2"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.66"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.66.1"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.66.2"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.20"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.5"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.128"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.481.1"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.7"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.1.7"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.7.1"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.7.2"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.7.3"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.7.4"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.6.1"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.6"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.3"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.3.1"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.12.1"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.12.2"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.12.3"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.1.1"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.1.1.1"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.1.2"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.1.2.1"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.1.3"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.1.3.1"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.77.1.1"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.77.1.1.1"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.77.1.2"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.77.1.2.1"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.77.1.3"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.77.1.4"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.77.1.4.1"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.77.1.5.1"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.77.1.5.2"},
    {9, "IMAGE", "1.2.840.10008.5.1.4.1.1.77.1.5.3"},
    {10, "OVERLAY", "1.2.840.10008.5.1.4.1.1.8"},
    {11, "MODALITY LUT", "1.2.840.10008.5.1.4.1.1.10"},
    {12, "VOI LUT", "1.2.840.10008.5.1.4.1.1.11"},
    {13, "CURVE", "1.2.840.10008.5.1.4.1.1.9"},
    {19, "PRESENTATION", "1.2.840.10008.5.1.4.1.1.11.1"},
    {14, "STORED PRINT", "1.2.840.10008.5.1.1.27"},
    {15, "RT DOSE", "1.2.840.10008.5.1.4.1.1.481.2"},
    {17, "RT PLAN", "1.2.840.10008.5.1.4.1.1.481.5"},
    {16, "RT STRUCTURE SET", "1.2.840.10008.5.1.4.1.1.481.3"},
    {18, "RT TREAT RECORD", "1.2.840.10008.5.1.4.1.1.481.4"},
    {18, "RT TREAT RECORD", "1.2.840.10008.5.1.4.1.1.481.6"},
    {18, "RT TREAT RECORD", "1.2.840.10008.5.1.4.1.1.481.7"},
    {20, "WAVEFORM", "1.2.840.10008.5.1.4.1.1.9.1.1"},
    {20, "WAVEFORM", "1.2.840.10008.5.1.4.1.1.9.1.2"},
    {20, "WAVEFORM", "1.2.840.10008.5.1.4.1.1.9.1.3"},
    {20, "WAVEFORM", "1.2.840.10008.5.1.4.1.1.9.2.1"},
    {20, "WAVEFORM", "1.2.840.10008.5.1.4.1.1.9.3.1"},
    {20, "WAVEFORM", "1.2.840.10008.5.1.4.1.1.9.4.1"},
    {21, "SR DOCUMENT", "1.2.840.10008.5.1.4.1.1.88.11"},
    {21, "SR DOCUMENT", "1.2.840.10008.5.1.4.1.1.88.22"},
    {21, "SR DOCUMENT", "1.2.840.10008.5.1.4.1.1.88.33"},
    {21, "SR DOCUMENT", "1.2.840.10008.5.1.4.1.1.88.50"},
    {21, "SR DOCUMENT", "1.2.840.10008.5.1.4.1.1.88.65"},
    {22, "KEY OBJECT DOC", "1.2.840.10008.5.1.4.1.1.88.59"},
    {2, "PATIENT", "1.2.840.10008.3.1.2.1.1"},
    {3, "STUDY", "1.2.840.10008.3.1.2.3.1"},
    {4, "STUDY COMPONENT", "1.2.840.10008.3.1.2.3.2"},
    {5, "VISIT", "1.2.840.10008.3.1.2.2.1"},
    {6, "RESULTS", "1.2.840.10008.3.1.2.5.1"},
    {7, "INTERPRETATION", "1.2.840.10008.3.1.2.6.1"},
};
// A row added or dropped stops the build until this count is changed with it.
static_assert(std::size(kSopClasses) == 74);

}  // namespace

int TurReestrModalities::GetIndex(std::string_view modality) const {
    const std::string trimmed = platform::trim(modality);
    // An empty text ends at -1 too, because no row is empty.
    for (int i = 0; i < kCount; ++i)
        if (kModalities[i] == trimmed) return i;
    return -1;
}

std::string_view TurReestrModalities::GetCode(int index) {
    // The range is tested before the subscript, which does no check itself; the -1 of a failed
    // GetIndex therefore gives an empty text.
    return index >= 0 && index < kCount ? kModalities[index] : std::string_view();
}

TurReestrSOPClassUID::TurReestrSOPClassUID(std::string_view sopClassUid) : FSOPClassUID(platform::trim(sopClassUid)) {
    FClassify();
}

TurReestrSOPClassUID::TurReestrSOPClassUID(const TurDicomFileObject& file) {
    // Without the element FSOPClassUID stays empty, which equals no row, so FClassify ends with
    // type 0.
    if (const iDDE* uid = file.MetaGroup.Find(tags::MediaStorageSOPClassUID)) FSOPClassUID = platform::trim(uid->GetText());
    FClassify();
}

void TurReestrSOPClassUID::FClassify() {
    for (const SopClassGroup& row : kSopClasses) {
        // Whole texts are compared, not prefixes, as some UIDs here begin with another: the one
        // ending in 1.1.9 is a CURVE of type 13, while 1.1.9.1.1 is a WAVEFORM of type 20.
        if (row.uid == FSOPClassUID) {
            FRecordType = row.recordType;
            FRecordTypeName = row.name;
            return;
        }
    }
    // Reached when no row matched; the UID itself is kept, so GetSOPClassUID still tells what was
    // looked up.
    FRecordType = 0;
    FRecordTypeName.clear();
}

}  // namespace NUV_dicom
