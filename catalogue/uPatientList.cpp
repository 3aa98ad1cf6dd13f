/*
 * Builds and deep-copies the tree of patients, studies and series. The Add methods take ownership
 * of a node or image record and return a plain pointer that stays valid while the holder keeps it,
 * since only the owning pointers move when a vector grows. The node Clone methods copy their own
 * texts, then add clones of their children through the Add methods, so the parent and owner links
 * of those children lead into the copy.
 */
#include "catalogue/uPatientList.h"

#include "catalogue/uDicomTextConversions.h"

namespace NUV_dicom {

std::string& GlobalCharSet() {
    // Made on the first call, so containers built before main can use it too. Each container
    // copies the text when it is built; a later change reaches only later containers.
    static std::string text;
    return text;
}

template <int N>
uint8_t TeqFieldContainer<N>::GetFontCharSet() const {
    return TeqConvertCharSet().GetCharSet(FFields[N - 1]);
}

// GetFontCharSet is defined here and not in the header, so it must be instantiated for the field
// counts of patient (5), series (8) and study (9).
template class TeqFieldContainer<5>;
template class TeqFieldContainer<8>;
template class TeqFieldContainer<9>;

std::unique_ptr<TeqPatientContainer> TeqPatientContainer::Clone() const {
    auto copy = std::make_unique<TeqPatientContainer>();
    copy->CopyFieldsFrom(*this);
    return copy;
}

std::unique_ptr<TeqStudyContainer> TeqStudyContainer::Clone() const {
    auto copy = std::make_unique<TeqStudyContainer>();
    copy->CopyFieldsFrom(*this);
    return copy;
}

std::unique_ptr<TeqSeriesContainer> TeqSeriesContainer::Clone() const {
    auto copy = std::make_unique<TeqSeriesContainer>();
    copy->CopyFieldsFrom(*this);
    return copy;
}

int32_t TeqSeriesContainerNode::GetCountFiles() {
    if (FileInfos.empty()) return FCountFiles;
    // Zeroed so that, if the records are removed after this call, the count is 0 and not the
    // announced one.
    FCountFiles = 0;
    return static_cast<int32_t>(FileInfos.size());
}

int32_t TeqSeriesContainerNode::GetCountOtherFiles() {
    if (OtherFiles.empty()) return FCountOtherFiles;
    FCountOtherFiles = 0;
    return static_cast<int32_t>(OtherFiles.size());
}

TeqDICOMFileInfo* TeqSeriesContainerNode::AddFileInfo(std::unique_ptr<TeqDICOMFileInfo> record) {
    record->Owner = this;
    FileInfos.push_back(std::move(record));
    return FileInfos.back().get();
}

std::unique_ptr<TeqSeriesContainerNode> TeqSeriesContainerNode::Clone() {
    // The count methods can zero the source's announced counts, so this Clone cannot be const.
    auto copy = std::make_unique<TeqSeriesContainerNode>(GetCountFiles(), GetCountOtherFiles());
    copy->CopyFieldsFrom(*this);
    // A lone copy names the source's study without being in its Series; AddSeries replaces the
    // link when the copy is put into a study.
    copy->Parent = Parent;
    copy->Folder = Folder;
    copy->FileSetRoot = FileSetRoot;
    copy->FirstRecordIndex = FirstRecordIndex;
    copy->LocationStatus = LocationStatus;
    if (FBufferObject) copy->FBufferObject = FBufferObject->Clone();
    copy->FileInfos.reserve(FileInfos.size());
    for (const auto& record : FileInfos) copy->AddFileInfo(record->Clone());
    copy->OtherFiles = OtherFiles;
    return copy;
}

TeqSeriesContainerNode* TeqStudyContainerNode::AddSeries(std::unique_ptr<TeqSeriesContainerNode> series) {
    series->Parent = this;
    Series.push_back(std::move(series));
    return Series.back().get();
}

std::unique_ptr<TeqStudyContainerNode> TeqStudyContainerNode::Clone() const {
    auto copy = std::make_unique<TeqStudyContainerNode>();
    copy->CopyFieldsFrom(*this);
    copy->Parent = Parent;
    for (const auto& series : Series) copy->AddSeries(series->Clone());
    return copy;
}

TeqStudyContainerNode* TeqPatientContainerNode::AddStudy(std::unique_ptr<TeqStudyContainerNode> study) {
    study->Parent = this;
    Studies.push_back(std::move(study));
    return Studies.back().get();
}

std::unique_ptr<TeqPatientContainerNode> TeqPatientContainerNode::Clone() const {
    auto copy = std::make_unique<TeqPatientContainerNode>();
    copy->CopyFieldsFrom(*this);
    for (const auto& study : Studies) copy->AddStudy(study->Clone());
    return copy;
}

TeqPatientContainerNode* TeqPatientList::AddPatient(std::unique_ptr<TeqPatientContainerNode> patient) {
    Patients.push_back(std::move(patient));
    return Patients.back().get();
}

}  // namespace NUV_dicom
