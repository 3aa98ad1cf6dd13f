"""The synthetic CT series that the scripts of bench/ time the tools on:
COUNT files of SIZE x SIZE (default 512), 16 bits, explicit VR little endian,
one study and series, named IM000001, IM000002, ... (DICOM file names, which
dcmmkdir takes). Usage: make_ct_series.py FOLDER COUNT [SIZE]"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import numpy as np
from pydicom.dataset import Dataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian, generate_uid
from dicomframes import make_dataset

folder, count = sys.argv[1], int(sys.argv[2])
size = int(sys.argv[3]) if len(sys.argv) > 3 else 512
CT = "1.2.840.10008.5.1.4.1.1.2"
study, series, frame = generate_uid(), generate_uid(), generate_uid()
y, x = np.mgrid[0:size, 0:size]
rng = np.random.default_rng(1)
for i in range(count):
    ds = make_dataset(size, size, 1, 16, 12, 0, ExplicitVRLittleEndian, 1)
    ds.file_meta.MediaStorageSOPClassUID = ds.SOPClassUID = CT
    ds.SpecificCharacterSet = "ISO_IR 100"
    ds.ImageType = ["ORIGINAL", "PRIMARY", "AXIAL"]
    ds.StudyDate = ds.SeriesDate = ds.ContentDate = "20240611"
    ds.StudyTime = ds.SeriesTime = ds.ContentTime = "101500.000000"
    ds.AccessionNumber, ds.Modality, ds.Manufacturer = "A12345", "CT", "Bench"
    ds.InstitutionName, ds.ReferringPhysicianName = "General Hospital", "Doe^John"
    ds.StudyDescription, ds.SeriesDescription = "CT CHEST", "AXIAL 1.25"
    ds.PatientName, ds.PatientID, ds.PatientBirthDate, ds.PatientSex = "Bench^Patient", "P0001", "19600101", "O"
    ds.SliceThickness, ds.KVP = "1.25", "120"
    ds.ProcedureCodeSequence = Sequence([Dataset()])
    ds.ProcedureCodeSequence[0].CodeValue = "CT001"
    ds.ProcedureCodeSequence[0].CodingSchemeDesignator = "L"
    ds.ProcedureCodeSequence[0].CodeMeaning = "CT chest"
    ds.StudyInstanceUID, ds.SeriesInstanceUID, ds.FrameOfReferenceUID = study, series, frame
    ds.StudyID, ds.SeriesNumber, ds.InstanceNumber = "1", "2", str(i + 1)
    ds.ImagePositionPatient = ["-250", "-250", f"{-i * 1.25:.2f}"]
    ds.ImageOrientationPatient = ["1", "0", "0", "0", "1", "0"]
    ds.SliceLocation = f"{-i * 1.25:.2f}"
    ds.PixelSpacing = ["0.7", "0.7"]
    ds.WindowCenter, ds.WindowWidth = "40", "400"
    ds.RescaleIntercept, ds.RescaleSlope = "-1024", "1"
    image = ((x * 3 + y * 2 + i) % 4096).astype("<u2")
    image[::7, ::5] = rng.integers(0, 4096, size=image[::7, ::5].shape)
    ds.PixelData = image.tobytes()
    ds.save_as(f"{folder}/IM{i + 1:06d}", write_like_original=False)
