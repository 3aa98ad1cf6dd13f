// DICOMDIRs from discs we did not write: read the file, read its record
// tree (by the offsets or in stored order), then lay the tree out as a save
// does. Every offset of the laid-out sequence must name an item start.
#include <set>

#include "catalogue/uDirRecSequence.h"
#include "dicom/factories/uFileObject.h"
#include "dicom/objects/uValueInterface.h"
#include "tests/fuzz/FileFuzzInput.h"

using namespace NUV_dicom;

namespace {

int32_t Progress(void*, int32_t zero, int32_t position, int32_t count) {
    if (zero != 0 || position < 0 || position > count) __builtin_trap();
    return 0;
}

uint32_t Offset(const TurDDESet<iDDE>& keys, TDicomTag tag) {
    const iDDE* element = keys.Find(tag);
    if (element == nullptr) __builtin_trap();  // placement gives every record its offsets
    return element->GetULong();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzfile::MemoryFile input(data, size);
    TurDicomFileObject file;
    if (!file.Load(input.name()).empty()) return 0;
    TurDicomDirObject dicomdir(file, {Progress, nullptr});

    TurDicomFileObject out;
    dicomdir.FMetaInfo->Save(out);
    dicomdir.FFileSetIdentification->Save(out);
    dicomdir.FGeneralDirectoryInfo->Save(out);
    TurDirRecSequence& records = dicomdir.FGeneralDirectoryInfo->FRecords;
    std::set<uint32_t> starts;
    // The sequence is the last element of the data set.
    uint32_t position = TurPreamble::kSize + out.MetaGroup.GetSize();
    for (uint32_t i = 0; i + 1 < out.DataSet.GetCount(); ++i) position += out.DataSet.GetAt(i)->GetSize();
    position += records.FSequence->GetHeaderSize();
    for (const iDDE* item : records.FItems->FElements) {
        if (item->GetTag() != tags::Item) continue;
        starts.insert(position);
        position += item->GetSize();
    }
    for (const iDDE* item : records.FItems->FElements) {
        if (item->GetTag() != tags::Item) continue;
        const TurDDESet<iDDE>& keys = *item->GetItemValue();
        for (const TDicomTag tag : {tags::OffsetOfTheNextDirectoryRecord,
                                   tags::OffsetOfReferencedLowerLevelDirectoryEntity}) {
            const uint32_t offset = Offset(keys, tag);
            if (offset != 0 && starts.count(offset) == 0) __builtin_trap();
        }
    }
    const uint32_t first = dicomdir.FGeneralDirectoryInfo->FFirstRecord->GetULong();
    if (records.IsEmpty() ? first != 0 : starts.count(first) == 0) __builtin_trap();
    out.DataSet.Release();
    return 0;
}
