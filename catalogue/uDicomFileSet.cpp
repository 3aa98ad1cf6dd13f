/*
 * Builds a DICOM file set from a folder, or opens an existing DICOMDIR, and serves its patient,
 * study, series and image tree as container lists, a DICOMDIR or a StatInfo.dat. OpenDicomDir or
 * CreateFromFolder has to succeed at least in part first: they set FDicomDir, FFolderPath and
 * FInitialized, which the saving and listing methods test before they touch the tree. StatInfo.dat
 * and the lists walk that tree in the same order, so an image's place among the records equals the
 * running index handed out while a list is filled. Files refused during a build are logged and
 * moved to a folder under FErrorRoot, when one is given.
 */
#include "catalogue/uDicomFileSet.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "catalogue/uDICOMFileWriteRead.h"
#include "catalogue/uFileManager.h"
#include "catalogue/uImageDicomFileInfo.h"
#include "dicom/factories/uFileObject.h"
#include "platform/AtomicFile.h"
#include "platform/DateTime.h"
#include "platform/RootedName.h"
#include "platform/Text.h"

namespace NUV_dicom {

namespace {

constexpr const char* kNotInitialized = "Dicom Directory Object isn't initialized.";
constexpr const char* kErrorLog = "DicomkDirErrors.log";
constexpr const char* kStatInfo = "StatInfo.dat";
constexpr const char* kStatInfoError = "Error of saving StatInfo.dat.";

// The files of a set itself, which a build refuses but never moves away.
bool IsFileOfTheSet(const std::string& fileName) {
    // Letter case is ignored, so "dicomdir" or "STATINFO.DAT" is also kept in place when the build
    // refuses it.
    for (const char* own : {"DICOMDIR", kStatInfo, "Okmera.dat"})
        if (platform::sameTextIgnoringCase(fileName, own)) return true;
    return false;
}

// The folder part of a file name, up to and including its last '/'.
std::string FolderPartOf(const std::string& name) {
    // "disc/DICOMDIR" gives "disc/", while a bare "DICOMDIR" gives an empty text, which stands for
    // the current folder. Callers can therefore put a file name straight after the result.
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// Whether a name fits a per-image record's file name whole; a name cut to
// the field would name another file.
bool FitsARecord(const std::string& name) { return name.size() < TeqDICOMFileInfo::kFileNameSize; }

// The components of a record's Referenced File ID (trimmed); false when the
// ID is refused as a name under the file set.
bool FileIDComponents(const TurDirectoryRecord& record, std::vector<std::string>& components) {
    // splitUnderRoot answers with the reason for a refusal, so an empty answer means the ID was
    // accepted and the components can be used.
    return platform::splitUnderRoot(platform::trim(record.GetReferencedFileID()), components).empty();
}

// Calls f for each record of the fourteen instance-level lists but IMAGE,
// list by list in member order, then for the series' PRIVATE records.
template <class F>
void ForEachOtherRecord(TurSeriesIE& series, F&& f) {
    // The flag lives outside the callback because the lists differ in type and are told apart by
    // position alone. FImage has to stay the first list that ForEachList visits, or images would
    // be counted and named as other files.
    bool images = true;
    series.ForEachList([&](auto& list) {
        if (images) {  // the first list is FImage
            images = false;
            return;
        }
        for (auto* record : list) f(*record);
    });
}

// A filter that is not set is compared as an empty text. What counts as a match is decided by the
// == of TeqStringFieldString, with the record's value on the left and the filter's on the right.
bool Matches(const std::string& value, const TeqFiltersContainer& filters, TeqFiltersContainer::Field field) {
    const std::string* text = filters.GetField(field);
    return TeqStringFieldString(value) == TeqStringFieldString(text != nullptr ? *text : std::string());
}

std::string FilterText(const TeqFiltersContainer& filters, TeqFiltersContainer::Field field) {
    const std::string* text = filters.GetField(field);
    return text != nullptr ? *text : std::string();
}

// A kind that satisfies neither this test nor WithNames still gets series nodes with their counts,
// folder and first record index, but without entries for single files.
bool WithRecords(uint8_t kind) { return kind == kListFileInfos || kind == kListFileInfosAndOtherFiles; }
bool WithNames(uint8_t kind) { return kind == kListOtherFiles || kind == kListFileInfosAndOtherFiles; }

// Adds a series' Modality to a study's list unless the list holds it
// already as a piece of text ("MR" is not added to "SMR" either).
void AddModality(TeqStudyContainerNode& study, const std::string& modality) {
    // Series of CT, MR and again CT give "CT,MR": the third finds "CT" in the list and changes
    // nothing.
    std::string list = study.GetField(TeqStudyContainer::Modalities);
    if (!modality.empty() && list.find(modality) != std::string::npos) return;
    if (!list.empty()) list += ',';
    study.SetField(TeqStudyContainer::Modalities, list + modality);
}

std::unique_ptr<TeqPatientContainerNode> MakePatient(const TurPatientIE& record) {
    auto node = std::make_unique<TeqPatientContainerNode>();
    node->SetField(TeqPatientContainer::PatientID, record.GetPatientID());
    node->SetField(TeqPatientContainer::PatientName, record.GetPatientName());
    node->SetField(TeqPatientContainer::BirthDate, record.GetBirthDate());
    node->SetField(TeqPatientContainer::Sex, record.GetSex());
    node->SetField(TeqPatientContainer::CharacterSet, record.GetSpecificCharacterSet());
    return node;
}

std::unique_ptr<TeqStudyContainerNode> MakeStudy(const TurStudyIE& record, TeqPatientContainerNode* patient) {
    auto node = std::make_unique<TeqStudyContainerNode>();
    node->SetField(TeqStudyContainer::StudyID, record.GetStudyID());
    node->SetField(TeqStudyContainer::StudyInstanceUID, record.GetStudyInstanceUID());
    node->SetField(TeqStudyContainer::StudyDate, record.GetStudyDate());
    node->SetField(TeqStudyContainer::StudyTime, record.GetStudyTime());
    node->SetField(TeqStudyContainer::StudyDescription, record.GetStudyDescription());
    node->SetField(TeqStudyContainer::AccessionNumber, record.GetAccessionNumber());
    node->SetField(TeqStudyContainer::ReferringPhysician, record.GetReferringPhysicianName());
    node->SetField(TeqStudyContainer::CharacterSet, record.GetSpecificCharacterSet());
    // A plain back pointer that owns nothing. The patient node has to stay at its address, which
    // holds even when its unique_ptr is moved into a list later.
    node->Parent = patient;
    return node;
}

}  // namespace

// The folder components that every sound Referenced File ID of a series
// shares, and the folder they make below the file set's folder.
struct TurDicomFileSet::TSeriesFiles {
    std::vector<std::string> shared;
    std::string folder;  // empty for a series without files

    // The name of a record's file relative to the folder; empty for a
    // refused ID.
    std::string NameOf(const TurDirectoryRecord& record) const {
        std::vector<std::string> components;
        if (!FileIDComponents(record, components)) return std::string();
        std::string name;
        // The shared components are skipped by count, not compared again, so they must be a prefix
        // of the record's own. With "DICOM", "S1" shared, DICOM\S1\IM1 gives "IM1" and
        // DICOM\S1\A\IM2 gives "A/IM2".
        for (size_t i = shared.size(); i < components.size(); ++i) name += (name.empty() ? "" : "/") + components[i];
        return name;
    }
};

// A root that is empty after trimming turns off both the error log and the moving of refused
// files, since FErrorFolder then returns no folder.
TurDicomFileSet::TurDicomFileSet(const std::string& errorRoot) : FErrorRoot(platform::trim(errorRoot)) {}

TurDicomFileSet::~TurDicomFileSet() = default;

bool TurDicomFileSet::OpenDicomDir(const std::string& name) {
    TurDicomFileObject file;
    // When the load fails, the earlier tree and folder path stay in memory, but FInitialized is
    // cleared, so the lists and saves refuse to use them.
    FErrorText = file.Load(name);
    if (!FErrorText.empty()) {
        FInitialized = false;
        return false;
    }
    // The old tree is released before the new one is built, so the two are never held at once.
    FDicomDir.reset();
    FDicomDir = std::make_unique<TurDicomDirObject>(file, FProgress);
    FInitialized = FDicomDir->FIsDicomDir;
    if (!FInitialized) {
        FDicomDir.reset();
        FFolderPath.clear();
        FErrorText = "The file \"" + name + "\" isn't Dicom Directory File.";
        return false;
    }
    FFolderPath = FolderPartOf(name);
    return true;
}

bool TurDicomFileSet::CreateFromFolder(const std::string& folder) {
    // FFolder is kept without a closing slash and FFolderPath with one: " /data/set/ " becomes
    // "/data/set" and "/data/set/". The root "/" is the same in both, and an empty name means the
    // current folder.
    FFolder = platform::trim(folder);
    if (FFolder.size() > 1 && FFolder.back() == '/') FFolder.pop_back();
    if (FFolder.empty()) FFolder = ".";
    FFolderPath = FFolder == "/" ? FFolder : FFolder + "/";
    std::vector<std::string> names;
    TukFileManager().GetFileList(names, FFolder);
    return FBuild(names);
}

bool TurDicomFileSet::FBuild(const std::vector<std::string>& names) {
    FDicomDir = std::make_unique<TurDicomDirObject>();
    FInitialized = false;
    FRefusals.clear();
    // The reference points into the tree created just above, so it has to be taken after FDicomDir
    // is replaced and is valid for this build alone.
    std::vector<std::string>& notes = FDicomDir->FGeneralDirectoryInfo->FNotes;
    bool result = true;
    size_t added = 0;
    size_t notesLogged = 0;
    std::string errorFolder;
    bool errorFolderTried = false;
    // The error folder is made at the first message, so a build with nothing to report leaves no
    // empty folder behind. It is tried once per build; the result tells whether the folder exists,
    // not whether the line reached the log.
    const auto log = [&](const std::string& message) {
        if (!errorFolderTried) {
            errorFolder = FErrorFolder();
            errorFolderTried = true;
        }
        if (!errorFolder.empty()) FLogError(message, errorFolder + kErrorLog);
        return !errorFolder.empty();
    };
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string error = FDicomDir->AddFile(FFolder, names[i]);
        if (!error.empty()) {
            // FErrorText ends up with the last refusal, while FRefusals keeps them all in file
            // order.
            FErrorText = error;
            FRefusals.push_back(error);
            result = false;
            // A refused file is moved only when there is an error folder to take it; otherwise it
            // stays where it is.
            if (log(error)) FMoveAside(names[i], errorFolder);
        } else {
            // One accepted file is enough to make the set usable. A build can thus return false
            // because of some refusals and still be listed and saved.
            FInitialized = true;
            FFileAdded(names.size(), ++added);
        }
        // AddFile adds notes about files left out as duplicates of a SOP instance. They are logged
        // but are not errors: the result stays true and the file is not moved. The counter carries
        // on between files, so each note is logged once.
        for (; notesLogged < notes.size(); ++notesLogged) log(notes[notesLogged]);
        FProgress(static_cast<uint32_t>(i + 1), static_cast<uint32_t>(names.size()));
    }
    return result;
}

std::string TurDicomFileSet::FErrorFolder() const {
    if (FErrorRoot.empty()) return std::string();
    std::error_code error;
    // The folder's absolute path is rebuilt under the error root: root "/err" and folder
    // "/data/set1" give "/err/data/set1/". Normalizing first removes "." and ".." steps, and
    // relative_path drops the leading slash, since joining an absolute path would discard the
    // error root.
    const std::filesystem::path folder = std::filesystem::absolute(FFolder, error).lexically_normal();
    if (error) return std::string();
    std::string path = (std::filesystem::path(FErrorRoot) / folder.relative_path()).string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    path = FForceFolder(path);
    return path.empty() ? path : path + "/";
}

void TurDicomFileSet::FMoveAside(const std::string& name, const std::string& errorFolder) const {
    // Folders inside the set are not rebuilt: "A/IM1" and "B/IM1" both aim at "IM1", and the
    // second becomes "IM1.1" through the suffix loop below.
    const std::string fileName = std::filesystem::path(name).filename().string();
    if (IsFileOfTheSet(fileName)) return;
    // A free name, so that a move never replaces a file set aside before.
    std::string target = errorFolder + fileName;
    std::error_code error;
    // symlink_status looks at the link itself, so a name held by a link whose target is gone also
    // counts as taken.
    for (int suffix = 1; std::filesystem::exists(std::filesystem::symlink_status(target, error)); ++suffix)
        target = errorFolder + fileName + "." + std::to_string(suffix);
    TukFileManager().MoveFile(FFolderPath + name, target);
}

void TurDicomFileSet::FLogError(const std::string& message, const std::string& logName) {
    const std::string line =
        platform::formatDateTime("dd/mm/yyyy hh:nn:ss.zzz", platform::now()) + " Error : " + message + "\r\n";
    // The log is opened and closed for each message, and O_APPEND puts the line at the end
    // whatever was written in between. If it cannot be opened the message is dropped, and the
    // build goes on.
    const int fd = ::open(logName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t written = ::write(fd, line.data() + done, line.size() - done);
        // A write may take part of the line or be interrupted by a signal; the loop continues from
        // the bytes already written. Any other failure, or a write of nothing, ends the attempt.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        done += static_cast<size_t>(written);
    }
    ::close(fd);
}

std::string TurDicomFileSet::FForceFolder(const std::string& path) {
    if (path.empty()) return path;
    // A failure comes back as an empty text, which FErrorFolder passes on to mean that there is no
    // error folder.
    return TukFileManager().ForceFileFolder(path + "/") ? path : std::string();
}

bool TurDicomFileSet::SaveDicomDir() {
    // The name is always DICOMDIR in the set's folder, even when the tree was opened from a file
    // of another name.
    const std::string name = FFolderPath + "DICOMDIR";
    FErrorText = FInitialized && FDicomDir ? FDicomDir->Save(name) : "The structure 'Dicom File Set' is not initialized.";
    // Progress is reported as complete on failure too, so a caller's display does not hang.
    FProgress(1, 1);
    return FErrorText.empty();
}

bool TurDicomFileSet::SaveStatInfo() {
    if (!FInitialized || !FDicomDir) {
        FErrorText = "The structure \"Dicom File Set\" is not initialized.";
        return false;
    }
    FErrorText.clear();
    platform::AtomicFile file(FFolderPath + kStatInfo);
    bool written = file.create();
    uint32_t total = 0;
    // Counted ahead only to give the progress calls their total.
    for (const TurPatientIE* patient : *FDicomDir->FPatients) total += static_cast<uint32_t>(patient->GetImageCount());
    uint32_t done = 0;
    std::vector<uint8_t> bytes;
    for (TurPatientIE* patient : *FDicomDir->FPatients)
        for (TurStudyIE* study : patient->FStudy)
            for (TurSeriesIE* series : study->FSeries)
                for (const TurImageIE* image : series->FImage) {
                    // An image that cannot be described still gets a placeholder record, so the
                    // images after it keep their places. The error text makes the method return
                    // false, yet the file is committed.
                    if (!FMakeStatRecord(*image, bytes)) FErrorText = kStatInfoError;
                    // After one failed write nothing more is written, because a gap would shift
                    // later records; the loop still runs on to report progress.
                    written = written && file.write(bytes.data(), bytes.size());
                    FProgress(++done, total);
                }
    if (!written || !file.commit()) {
        file.discard();
        FErrorText = kStatInfoError;
    }
    return FErrorText.empty();
}

// Fills bytes with the image's record or with a placeholder, and returns true only for the former.
// The caller writes the bytes in both cases.
bool TurDicomFileSet::FMakeStatRecord(const TurImageIE& image, std::vector<uint8_t>& bytes) const {
    const std::string id = platform::trim(image.GetReferencedFileID());
    // An ID longer than the record's field would be cut to the name of
    // another file: it gets no record, and its placeholder no name.
    const bool fits = FitsARecord(id);
    std::vector<std::string> components;
    if (fits && platform::splitUnderRoot(id, components).empty()) {
        // An empty folder path means the current folder, which has to be named "." to serve as a
        // root.
        const std::string root = FFolderPath.empty() ? "." : FFolderPath;
        const platform::RootedName file = platform::resolveUnderRoot(root, id);
        const TurImageDicomFileInfo info("", file.path.string());
        if (info.FValid) {
            TeqDICOMFileInfo record(info);
            // The header was read through the resolved disc path, but the record must hold the
            // Referenced File ID, which remains valid when the set is moved.
            record.FileName = id;
            bytes = TeqDICOMFileWriteRead::EncodeRecord(record);
            // EncodeRecord gives nothing when the frame arrays do not match the frame count. Such
            // an image falls through to the placeholder, as an unreadable one does.
            if (!bytes.empty()) return true;
        }
    }
    TeqDICOMFileInfo placeholder;
    placeholder.FileName = fits ? id : std::string();
    bytes = TeqDICOMFileWriteRead::EncodeRecord(placeholder);
    return false;
}

bool TurDicomFileSet::GetPatientList(TeqPatientList& list) {
    if (!FInitialized || !FDicomDir) {
        FErrorText = kNotInitialized;
        return false;
    }
    FFillPatientList(list);
    return true;
}

bool TurDicomFileSet::GetPatientListFiltered(TeqPatientList& list, const TeqFiltersContainer& filters) {
    if (!FInitialized || !FDicomDir) {
        FErrorText = kNotInitialized;
        return false;
    }
    FFillPatientListFiltered(list, filters);
    return true;
}

void TurDicomFileSet::FFillPatientList(TeqPatientList& list) {
    // The index runs on across all patients, studies and series. Two series of 5 and 3 images get
    // first record indexes 0 and 5, and the next series gets 8.
    uint32_t index = 0;
    for (TurPatientIE* patient : *FDicomDir->FPatients) {
        TeqPatientContainerNode* patientNode = list.AddPatient(MakePatient(*patient));
        for (TurStudyIE* study : patient->FStudy) {
            TeqStudyContainerNode* studyNode = patientNode->AddStudy(MakeStudy(*study, patientNode));
            for (TurSeriesIE* series : study->FSeries)
                studyNode->AddSeries(FMakeSeries(*series, *studyNode, list.Kind, index));
        }
    }
}

void TurDicomFileSet::FFillPatientListFiltered(TeqPatientList& list, const TeqFiltersContainer& filters) {
    using F = TeqFiltersContainer;
    const TeqDateFieldString from(FilterText(filters, F::DateFrom));
    const TeqDateFieldString to(FilterText(filters, F::DateTo));
    // Records left out still advance the index, so that the series listed
    // keep the first record indexes of the plain fill.
    uint32_t index = 0;
    for (TurPatientIE* patient : *FDicomDir->FPatients) {
        if (!Matches(patient->GetPatientID(), filters, F::PatientID) ||
            !Matches(patient->GetPatientName(), filters, F::PatientName) ||
            !Matches(patient->GetSex(), filters, F::PatientSex)) {
            // If a skipped patient has 10 images, the next patient's first series starts at 10, as
            // in the plain fill. This holds only while the image counts of patients, studies and
            // series agree with the FImage counts that FFillImages adds.
            index += static_cast<uint32_t>(patient->GetImageCount());
            continue;
        }
        auto patientNode = MakePatient(*patient);
        for (TurStudyIE* study : patient->FStudy) {
            const TeqDateFieldString date(study->GetStudyDate());
            if (!Matches(study->GetAccessionNumber(), filters, F::AccessionNumber) ||
                !Matches(study->GetReferringPhysicianName(), filters, F::ReferringPhysician) ||
                !Matches(study->GetStudyInstanceUID(), filters, F::StudyUID) ||
                !Matches(study->GetStudyDescription(), filters, F::StudyDescription) || !(date >= from) ||
                !(date <= to)) {
                index += static_cast<uint32_t>(study->GetImageCount());
                continue;
            }
            // Nodes are built detached here, unlike in the plain fill, so that a study or patient
            // left without a matching series can be dropped.
            auto studyNode = MakeStudy(*study, patientNode.get());
            for (TurSeriesIE* series : study->FSeries) {
                if (!Matches(series->GetModality(), filters, F::ModalityList) ||
                    !Matches(series->GetSeriesInstanceUID(), filters, F::SeriesUID)) {
                    index += static_cast<uint32_t>(FGetImageCount(*series));
                    continue;
                }
                // FMakeSeries also adds to the study's Modalities, so that field names the
                // modalities of the listed series, not of the whole study.
                studyNode->AddSeries(FMakeSeries(*series, *studyNode, list.Kind, index));
            }
            if (!studyNode->Series.empty()) patientNode->AddStudy(std::move(studyNode));
        }
        if (!patientNode->Studies.empty()) list.AddPatient(std::move(patientNode));
    }
}

std::unique_ptr<TeqSeriesContainerNode> TurDicomFileSet::FMakeSeries(TurSeriesIE& record,
                                                                     TeqStudyContainerNode& study, uint8_t kind,
                                                                     uint32_t& index) {
    // Both counts are set for any list kind, and they include files whose IDs are refused.
    auto node = std::make_unique<TeqSeriesContainerNode>(FGetImageCount(record), FGetOtherCount(record));
    node->SetField(TeqSeriesContainer::SeriesNumber, std::to_string(record.GetSeriesNumber()));
    node->SetField(TeqSeriesContainer::SeriesInstanceUID, record.GetSeriesInstanceUID());
    node->SetField(TeqSeriesContainer::SeriesDate, record.GetSeriesDate());
    node->SetField(TeqSeriesContainer::SeriesTime, record.GetSeriesTime());
    node->SetField(TeqSeriesContainer::Modality, record.GetModality());
    node->SetField(TeqSeriesContainer::SeriesDescription, record.GetSeriesDescription());
    node->SetField(TeqSeriesContainer::InstitutionName, record.GetInstitutionName());
    node->SetField(TeqSeriesContainer::CharacterSet, record.GetSpecificCharacterSet());
    AddModality(study, record.GetModality());

    // The deepest folder that holds every file: the components that all
    // sound IDs share in front of their file names.
    TSeriesFiles files;
    bool any = false;
    std::vector<std::string> components;
    const auto share = [&](const TurDirectoryRecord& file) {
        // A refused ID has no usable components and takes no part in the shared folder; its file
        // later gets an empty name.
        if (!FileIDComponents(file, components)) return;
        components.pop_back();  // the file's own name
        if (!any) {
            files.shared = components;
            any = true;
            return;
        }
        // The shared part can only shrink: "A", "B", "C" against "A", "B", "D" leaves "A", "B".
        // Passing both ends stops the comparison at the shorter list. When nothing is shared, the
        // series folder is the file set's own.
        const auto differ = std::mismatch(files.shared.begin(), files.shared.end(), components.begin(),
                                          components.end());
        files.shared.erase(differ.first, files.shared.end());
    };
    for (const TurImageIE* image : record.FImage) share(*image);
    ForEachOtherRecord(record, share);
    // Records with refused IDs count here, so a series that has nothing else still gets the file
    // set's folder.
    const bool hasFiles = record.FImage.GetCount() > 0 || FGetOtherCount(record) > 0;
    if (hasFiles) {
        files.folder = FFolderPath;
        if (!files.shared.empty()) {
            std::string shared;
            for (const std::string& part : files.shared) shared += (shared.empty() ? "" : "/") + part;
            // Found on the disc without regard to letter case (a disc mounted
            // with lower-case names), relative to the current folder when the
            // DICOMDIR was named without one.
            const std::string root = FFolderPath.empty() ? "." : FFolderPath;
            std::string found = platform::resolveUnderRoot(root, shared).path.string();
            // With the root ".", "DICOM/S1" may be found as "./DICOM/S1"; the added prefix is cut
            // so that the folder has the same form as the empty FFolderPath.
            if (FFolderPath.empty() && found.rfind("./", 0) == 0) found.erase(0, 2);
            files.folder = found + "/";
        }
    }
    node->Folder = files.folder;
    node->FileSetRoot = FFolderPath;

    // The shared components must be final before either fill, because NameOf cuts them off and the
    // names are relative to node->Folder.
    FFillImages(record, *node, files, WithRecords(kind), index);
    FFillOtherFiles(record, *node, files, WithNames(kind));
    node->Parent = &study;
    return node;
}

void TurDicomFileSet::FFillImages(TurSeriesIE& record, TeqSeriesContainerNode& node, const TSeriesFiles& files,
                                  bool withRecords, uint32_t& index) {
    if (withRecords) {
        node.FileInfos.reserve(record.FImage.GetCount());
        for (const TurImageIE* image : record.FImage) {
            auto info = std::make_unique<TeqDICOMFileInfo>();
            const std::string name = files.NameOf(*image);
            // A name that is refused or too long leaves an entry with an empty name instead of
            // none, so FileInfos[i] still belongs to image i and to record FirstRecordIndex + i.
            info->FileName = FitsARecord(name) ? name : std::string();
            node.FileInfos.push_back(std::move(info));
        }
    }
    // Set and advanced even when no records are wanted, so the indexes do not depend on the list
    // kind.
    node.FirstRecordIndex = index;
    index += record.FImage.GetCount();
}

void TurDicomFileSet::FFillOtherFiles(TurSeriesIE& record, TeqSeriesContainerNode& node, const TSeriesFiles& files,
                                      bool withNames) {
    if (!withNames) return;
    // Refused IDs add an empty name, which keeps the number of names equal to the count
    // FMakeSeries gave the node. Long names are kept whole, as they go into no fixed field.
    ForEachOtherRecord(record, [&](const TurDirectoryRecord& file) { node.OtherFiles.push_back(files.NameOf(file)); });
}

int32_t TurDicomFileSet::FGetImageCount(const TurSeriesIE& record) { return record.GetImageCount(); }

int32_t TurDicomFileSet::FGetOtherCount(TurSeriesIE& record) {
    int32_t count = 0;
    // Counting through the same walk that collects the names keeps the two in step, PRIVATE
    // records included.
    ForEachOtherRecord(record, [&](const TurDirectoryRecord&) { ++count; });
    return count;
}

}  // namespace NUV_dicom
