/*
 * Gives a test a database on disk and a catalogue it can swap. Constructing Database lays out
 * folders, settings and table, WriteSeries has a Python script put images in a folder, and a scope
 * object installs a catalogue through the static SetCurrent and puts the earlier one back when it
 * ends. HeaderCatalogue turns the files of a folder into patient, study and series nodes, while
 * Snapshot captures a tree for comparison. The catalogue and the current folder are shared by the
 * whole process, so scopes must end in the reverse order of their start.
 */
#pragma once
// A local database in a scratch folder for the maintenance tests: the
// settings file with every fixed folder inside it, an empty table, a series
// root and a request folder; series written by pydicom; and a catalogue that
// lists a folder by reading each file's header and writes stand-ins for its
// "DICOMDIR" and "StatInfo.dat", or the program's own.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/uDICOMFileInfo.h"
#include "dicom/factories/uFileObject.h"
#include "dicom/objects/uTags.h"
#include "platform/DateTime.h"
#include "localdb/uIniDataSet.h"
#include "localdb/uFileSetCatalogue.h"
#include "localdb/uLocalDBCatalogue.h"
#include "tests/support/TestSupport.h"

namespace localdbtest {

namespace fs = std::filesystem;
using namespace NUV_dicom;

// 17/12/2026 23:30:05 and `ms` milliseconds.
inline platform::DateTime At(int ms) {
    // The value counts days, so milliseconds are divided by the 86,400,000 in a day: At(500) adds
    // about 0.0000058. The divisor is a double because whole-number division would drop any part
    // of a day.
    return {platform::encodeDate(2026, 12, 17).value + platform::encodeTime(23, 30, 5, 0).value + ms / 86400000.0};
}

// Builds one patient, study and series chain for each distinct series UID, so two series of one
// patient are handed over as two patients.
class HeaderCatalogue : public sources::TojLocalDBCatalogue {
public:
    int calls = 0;
    std::string Catalogue(const std::string& folder, const std::string& errorFolder, bool write,
                          TeqPatientList& list) override {
        (void)errorFolder;
        ++calls;
        std::vector<std::string> files;
        for (auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file()) {  // a file or a link to one, named as it lies in the folder
                const std::string path = entry.path().string();
                // The folder must end in a slash: the search starts at its last character and
                // skips slashes, so "/a/b/" turns "/a/b/s/IMG1" into "s/IMG1". Without it the name
                // would begin with "b/".
                files.push_back(path.substr(path.find_first_not_of('/', folder.size() - 1)));
            }
        // Directory order is unspecified; sorting fixes which file comes first in its series. The
        // order is by bytes, so IMG10 precedes IMG2.
        std::sort(files.begin(), files.end());
        std::map<std::string, TeqSeriesContainerNode*> seriesByUid;
        for (const auto& name : files) {
            if (name == "DICOMDIR" || name == "StatInfo.dat") continue;
            TurDicomFileObject file;
            // An unreadable header drops the file from the list without an error, though it still
            // counts in files.size() below.
            if (!file.LoadHeader(folder + name).empty()) continue;
            auto text = [&](TDicomTag tag) {
                iDDE* e = file.DataSet.Find(tag);
                return e ? e->GetText() : std::string();
            };
            const std::string seriesUid = text(tags::SeriesInstanceUID);
            // A reference to the map's slot, null on first sight: the assignment to series below
            // fills the map, and the next file with this UID finds it. A plain pointer would start
            // a new series for each file.
            TeqSeriesContainerNode*& series = seriesByUid[seriesUid];
            if (!series) {
                auto patient = std::make_unique<TeqPatientContainerNode>();
                patient->SetField(TeqPatientContainer::PatientID, text(tags::PatientID));
                patient->SetField(TeqPatientContainer::PatientName, text(tags::PatientName));
                patient->SetField(TeqPatientContainer::BirthDate, text(tags::PatientBirthDate));
                patient->SetField(TeqPatientContainer::Sex, text(tags::PatientSex));
                auto study = std::make_unique<TeqStudyContainerNode>();
                study->SetField(TeqStudyContainer::StudyInstanceUID, text(tags::StudyInstanceUID));
                study->SetField(TeqStudyContainer::StudyDate, text(tags::StudyDate));
                study->SetField(TeqStudyContainer::StudyTime, text(tags::StudyTime));
                study->SetField(TeqStudyContainer::Modalities, text(tags::Modality));
                study->SetField(TeqStudyContainer::StudyDescription, text(tags::StudyDescription));
                study->SetField(TeqStudyContainer::AccessionNumber, text(tags::AccessionNumber));
                auto node = std::make_unique<TeqSeriesContainerNode>(0, 0);
                node->SetField(TeqSeriesContainer::SeriesInstanceUID, seriesUid);
                node->SetField(TeqSeriesContainer::SeriesNumber, text(tags::SeriesNumber));
                node->SetField(TeqSeriesContainer::Modality, text(tags::Modality));
                node->SetField(TeqSeriesContainer::SeriesDate, text(tags::SeriesDate));
                node->SetField(TeqSeriesContainer::SeriesTime, text(tags::SeriesTime));
                node->Folder = folder;
                // The nodes are joined from the inside out. Each move passes on ownership and
                // leaves the node where it is, so this raw pointer still serves later files.
                series = study->AddSeries(std::move(node));
                patient->AddStudy(std::move(study));
                list.AddPatient(std::move(patient));
            }
            auto record = std::make_unique<TeqDICOMFileInfo>();
            record->FileName = name;
            series->AddFileInfo(std::move(record));
        }
        if (write) {
            // Written after the listing, so the count leaves them out the first time only: two
            // images give "catalogue of 2", then "catalogue of 4" when the same folder is written
            // again.
            testsupport::writeText(fs::path(folder) / "DICOMDIR", "catalogue of " + std::to_string(files.size()));
            testsupport::writeText(fs::path(folder) / "StatInfo.dat", "records");
        }
        return "";
    }
};

// Installs a HeaderCatalogue for its lifetime.
struct CatalogueScope {
    // Must stay above previous: members are initialised in declaration order, and the constructor
    // passes this one to SetCurrent.
    std::shared_ptr<HeaderCatalogue> catalogue = std::make_shared<HeaderCatalogue>();
    std::shared_ptr<sources::TojLocalDBCatalogue> previous;
    CatalogueScope() : previous(sources::TojLocalDBCatalogue::SetCurrent(catalogue)) {}
    ~CatalogueScope() { sources::TojLocalDBCatalogue::SetCurrent(previous); }
};

// Installs the program's own catalogue, the file sets, for its lifetime.
struct FileSetCatalogueScope {
    std::shared_ptr<sources::TojLocalDBCatalogue> previous =
        sources::TojLocalDBCatalogue::SetCurrent(std::make_shared<sources::TojFileSetCatalogue>());
    ~FileSetCatalogueScope() { sources::TojLocalDBCatalogue::SetCurrent(previous); }
};

// The scratch database; the current folder is its root while it lives.
struct Database {
    // Declared first, so it exists before the paths built from it and is destroyed last, after the
    // current-folder scope.
    testsupport::TempDir dir;
    testsupport::CurrentDirScope here{dir.path()};
    std::string root = (dir / "series").string() + "/";
    std::string requests = (dir / "requests").string() + "/";
    std::string table = (dir / "LocalDB.ini").string();
    std::string logs = (dir / "logs").string();
    std::string errors = (dir / "errors").string() + "/";

    Database() {
        fs::create_directories(root);
        fs::create_directories(requests);
        fs::create_directories(logs);
        testsupport::writeText(dir / "VIVAVUvudur.ini",
                               "[LocalDB]\r\nLocalDBWorkLogFolder=" + logs + "\r\nErrorFilesFolder=" + errors +
                                   "\r\nLocalDBErrorFilesFolder=" + errors + "LocalDB/\r\nArchiveErrorsFolder=" +
                                   (dir / "archive").string() + "\r\nSeriesPath=" + root + "\r\n");
        sources::CreateLocalDBFile(table);
    }
    std::string Log() const {
        return fs::exists(logs + "/LocalDB.log") ? testsupport::readText(logs + "/LocalDB.log") : std::string();
    }
};

// Writes `count` images of one series into `folder` with pydicom, named
// prefix1, prefix2, ...; `seed` changes the pixel values.
inline void WriteSeries(const fs::path& folder, const std::string& patientId, const std::string& studyUid,
                        const std::string& seriesUid, int count, const std::string& prefix = "IMG", int seed = 0) {
    fs::create_directories(folder);
    // Image i holds 0 to 15 plus i * 100 plus the seed: image 2 with seed 5 runs from 205 to 220.
    // With seed 0 the values fit the 12 stored bits up to image 40 (4015 at most). Instance UIDs
    // depend on the series UID and i alone, so another seed gives the same instances with other
    // pixels.
    const std::string script = R"PY(
import sys
import numpy as np
from pydicom.dataset import Dataset, FileDataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid
folder, pid, study, series, count, prefix, seed = sys.argv[1:8]
for i in range(1, int(count) + 1):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.7'
    meta.MediaStorageSOPInstanceUID = series + '.' + str(i)
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = FileDataset(None, {}, file_meta=meta, preamble=b'\0' * 128)
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.PatientName = 'Doe^John'
    ds.PatientID = pid
    ds.PatientBirthDate = '19700102'
    ds.PatientSex = 'M'
    ds.StudyInstanceUID = study
    ds.StudyDate = '20240305'
    ds.StudyTime = '101112'
    ds.SeriesInstanceUID = series
    ds.SeriesNumber = 3
    ds.Modality = 'OT'
    ds.InstanceNumber = i
    ds.Rows = 4
    ds.Columns = 4
    ds.BitsAllocated = 16
    ds.BitsStored = 12
    ds.HighBit = 11
    ds.PixelRepresentation = 0
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = 'MONOCHROME2'
    ds.PixelData = (np.arange(16, dtype='<u2') + i * 100 + int(seed)).tobytes()
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.save_as(folder + '/' + prefix + str(i), write_like_original=False)
)PY";
    const std::string file = (folder.parent_path() / ("make_" + prefix + ".py")).string();
    testsupport::writeText(file, script);
    // The UIDs and the prefix go in unquoted, so they must hold no blanks or shell characters; the
    // patient ID may.
    const auto result = testsupport::run(
        testsupport::shellQuote(testsupport::python3()) + " " + testsupport::shellQuote(file) + " " +
        testsupport::shellQuote(folder.string()) + " " + testsupport::shellQuote(patientId) + " " + studyUid + " " + seriesUid + " " +
        std::to_string(count) + " " + prefix + " " + std::to_string(seed));
    // Removed before the status is looked at, so a failed run leaves no script behind.
    fs::remove(file);
    if (result.status != 0) throw std::runtime_error("pydicom could not write the series");
}

// Every regular file below `folder` with its bytes, by relative name.
inline std::map<std::string, std::vector<uint8_t>> Snapshot(const fs::path& folder) {
    std::map<std::string, std::vector<uint8_t>> files;
    // A missing folder and one with no files give the same empty map.
    if (!fs::exists(folder)) return files;
    for (auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = testsupport::readBytes(entry.path());
    return files;
}

}  // namespace localdbtest
