#pragma once
// A small DICOM file set written by pydicom in its own layout
// (PT000000/ST000000/SE000000/IM000000, ...) with its DICOMDIR: two
// patients, three studies, four series of 4 x 4 16-bit images, for the tests
// that read file sets through the sources.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestSupport.h"

namespace filesettest {

// Patient "P1" DOE^JOHN: a CT series of 3 images (study of 02/01/2024) and
// two MR series of 2 and 1 images (one study of 05/05/2023); patient "P2"
// ROE^JANE: a CT series of 2 images (10/03/2024).
inline const char* const kWriteFileSet = R"PY(
import sys
import numpy as np
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.fileset import FileSet
from pydicom.uid import ExplicitVRLittleEndian

folder = sys.argv[1]
study_date = sys.argv[2] if len(sys.argv) > 2 else ""
# (patient id, name, study uid, study date, series uid, modality, images)
series = [
    ("P1", "DOE^JOHN", "1.2.826.0.1.3680043.9.1.1", "20240102", "1.2.826.0.1.3680043.9.1.1.1", "CT", 3),
    ("P1", "DOE^JOHN", "1.2.826.0.1.3680043.9.1.2", "20230505", "1.2.826.0.1.3680043.9.1.2.1", "MR", 2),
    ("P1", "DOE^JOHN", "1.2.826.0.1.3680043.9.1.2", "20230505", "1.2.826.0.1.3680043.9.1.2.2", "MR", 1),
    ("P2", "ROE^JANE", "1.2.826.0.1.3680043.9.2.1", "20240310", "1.2.826.0.1.3680043.9.2.1.1", "CT", 2),
]
fs = FileSet()
for n, (pid, name, study, date, uid, modality, count) in enumerate(series):
    for i in range(1, count + 1):
        meta = FileMetaDataset()
        meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
        meta.MediaStorageSOPInstanceUID = uid + "." + str(i)
        meta.TransferSyntaxUID = ExplicitVRLittleEndian
        ds = Dataset()
        ds.file_meta = meta
        ds.is_little_endian, ds.is_implicit_VR = True, False
        ds.SOPClassUID, ds.SOPInstanceUID = meta.MediaStorageSOPClassUID, meta.MediaStorageSOPInstanceUID
        ds.PatientName, ds.PatientID, ds.PatientBirthDate, ds.PatientSex = name, pid, "19600102", "O"
        ds.StudyInstanceUID, ds.StudyDate, ds.StudyTime, ds.StudyID = study, study_date or date, "101500", "S" + pid
        ds.AccessionNumber, ds.ReferringPhysicianName, ds.StudyDescription = "A" + pid, "", "Study"
        ds.SeriesInstanceUID, ds.Modality, ds.SeriesNumber = uid, modality, n + 1
        ds.InstanceNumber = i
        ds.Rows = ds.Columns = 4
        ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "MONOCHROME2"
        ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 0
        ds.PixelData = (np.arange(16, dtype=np.uint16) * (n + i)).tobytes()
        fs.add(ds)
fs.write(folder)
)PY";

// Writes the set into `folder` (made when missing); a `studyDate`
// ("yyyymmdd") replaces every study's date. Needs pydicom and numpy.
inline void WriteFileSet(const std::string& folder, const std::string& studyDate = "") {
    testsupport::TempDir scripts;
    testsupport::writeText(scripts / "write.py", kWriteFileSet);
    const auto made = testsupport::run(testsupport::shellQuote(testsupport::python3()) + " " +
                                       testsupport::shellQuote((scripts / "write.py").string()) + " " +
                                       testsupport::shellQuote(folder) + " " +
                                       testsupport::shellQuote(studyDate) + " 2>&1");
    ASSERT_EQ(made.status, 0) << made.output;
}

}  // namespace filesettest
