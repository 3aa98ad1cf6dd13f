// DICOMDIRs from discs we did not write: read the file, read its record
// tree (by the offsets or in stored order), then lay the tree out as a save
// does. Every offset of the laid-out sequence must name an item start. The
// same file is read as a file set's patient list, plain and filtered: the
// filtered series keep their first record indexes, and no file name leads
// out of its series' folder.
#include <algorithm>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/uDicomFileSet.h"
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

bool LeadsOut(std::string_view name) {
    if (!name.empty() && name.front() == '/') return true;
    for (size_t start = 0; start <= name.size();) {
        const size_t end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

// Series in list order with their first record indexes; traps on a name
// that leads out of its folder, a broken parent link, a count that does not
// match, or (filtered) a study left without series.
std::vector<std::pair<std::string, uint32_t>> Walk(TeqPatientList& list, bool filtered) {
    std::vector<std::pair<std::string, uint32_t>> series;
    for (const auto& patient : list.Patients)
        for (const auto& study : patient->Studies) {
            if (study->Parent != patient.get() || (filtered && study->Series.empty())) __builtin_trap();
            for (const auto& node : study->Series) {
                if (node->Parent != study.get()) __builtin_trap();
                for (const auto& record : node->FileInfos)
                    if (LeadsOut(record->FileName)) __builtin_trap();
                for (const std::string& name : node->OtherFiles)
                    if (LeadsOut(name)) __builtin_trap();
                if (list.Kind >= kListFileInfos && !node->FileInfos.empty() &&
                    static_cast<int32_t>(node->FileInfos.size()) != node->GetCountFiles())
                    __builtin_trap();
                series.emplace_back(node->GetField(TeqSeriesContainer::SeriesInstanceUID), node->FirstRecordIndex);
            }
        }
    return series;
}

void FillPatientLists(const std::string& name) {
    TurDicomFileSet set("");
    if (!set.OpenDicomDir(name)) return;
    TeqPatientList plain(kListFileInfosAndOtherFiles);
    if (!set.GetPatientList(plain)) __builtin_trap();
    const auto all = Walk(plain, false);
    TeqFiltersContainer filters("");
    for (int i = 0; i < filters.GetCountFields(); ++i) filters.GetField(i)->clear();
    *filters.GetField(TeqFiltersContainer::PatientName) = "*A*";
    *filters.GetField(TeqFiltersContainer::ModalityList) = "*T";
    *filters.GetField(TeqFiltersContainer::DateTo) = "99999999";
    TeqPatientList filtered(kListFileInfos);
    if (!set.GetPatientListFiltered(filtered, filters)) __builtin_trap();
    // The series listed are some of the plain list's, in its order, with
    // their indexes.
    size_t at = 0;
    for (const auto& series : Walk(filtered, true)) {
        while (at < all.size() && all[at] != series) ++at;
        if (at == all.size()) __builtin_trap();
        ++at;
    }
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
    FillPatientLists(input.name());
    return 0;
}
