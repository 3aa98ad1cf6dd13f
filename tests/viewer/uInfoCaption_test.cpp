/*
 * Checks the caption lines made for one image record, character by character, blanks included. The
 * fixture hangs a series under a study under a patient and points the record's Owner at the
 * series, and from there the patient, study and series lines get their text. The image line needs
 * only the record. The last test covers the number format these lines share, under a locale with a
 * decimal comma where one is installed.
 */
#include "viewer/slots/uInfoCaption.h"

#include <gtest/gtest.h>

#include <clocale>

#include "catalogue/uPatientList.h"

using namespace viewer;
using NUV_dicom::TeqPatientContainer;
using NUV_dicom::TeqPatientContainerNode;
using NUV_dicom::TeqSeriesContainer;
using NUV_dicom::TeqStudyContainer;
using NUV_dicom::TeqStudyContainerNode;

namespace {

class Captions : public ::testing::Test {
protected:
    void SetUp() override {
        patient.SetField(TeqPatientContainer::PatientName, "DOE^JOHN");
        patient.SetField(TeqPatientContainer::BirthDate, "19600102");
        patient.SetField(TeqPatientContainer::PatientID, "P42");
        patient.SetField(TeqPatientContainer::Sex, "M");
        // The patient takes over the new study and hands back a plain pointer, through which the
        // fields are then set. The series is added to the study in the same way.
        study = patient.AddStudy(std::make_unique<TeqStudyContainerNode>());
        study->SetField(TeqStudyContainer::StudyDate, "20240305");
        study->SetField(TeqStudyContainer::AccessionNumber, "ACC1");
        study->SetField(TeqStudyContainer::StudyDescription, "HEAD");
        series = study->AddSeries(std::make_unique<NUV_dicom::TeqSeriesContainerNode>(0, 0));
        series->SetField(TeqSeriesContainer::SeriesNumber, "3");
        series->SetField(TeqSeriesContainer::SeriesTime, "101530");
        series->SetField(TeqSeriesContainer::SeriesDescription, "AXIAL 5mm");
        series->SetField(TeqSeriesContainer::InstitutionName, "CLINIC");
        record.Owner = series;
    }

    // Holds the whole tree, so study, series and record.Owner are valid only as long as this
    // member lives. Being declared first, it is destroyed last.
    TeqPatientContainerNode patient;
    TeqStudyContainerNode* study = nullptr;
    NUV_dicom::TeqSeriesContainerNode* series = nullptr;
    TeqDICOMFileInfo record;
    TukInfoCaption caption;
};

}  // namespace

TEST_F(Captions, LinesKeepTheirItemsAndTrailingBlanks) {
    record.SliceThickness = 5.0f;
    EXPECT_EQ(caption.GetPatientLine(record), "DOE^JOHN DoB 19600102 #: P42 M ");
    // The fixture fills in ACC1, CLINIC and HEAD, so their absence from the line shows that they
    // are left out and not merely empty.
    EXPECT_EQ(caption.GetStudyLine(record), "20240305 ") << "accession, institution and description are switched off";
    EXPECT_EQ(caption.GetSeriesLine(record), "Ser.#:3 SW 5.00 101530 AXIAL 5mm");
    record.SpacingBetweenSlices = -2.345f;
    record.ContrastAgent = "IODINE";
    // A thickness of 0 drops the SW item altogether instead of printing 0.00.
    record.SliceThickness = 0.0f;
    EXPECT_EQ(caption.GetSeriesLine(record), "Ser.#:3 SI -2.35 101530 WA IODINE AXIAL 5mm");
    // The calls above return their lines without storing them, so the caption's own text is still
    // empty.
    EXPECT_EQ(caption.GetText(), "");
}

TEST_F(Captions, ImageLine) {
    struct Case {
        const char* number;
        float location;
        const char* time;
        const char* line;
    };
    // A location of exactly 0 drops the SL item, while 0.004 keeps it and prints 0.00, so the test
    // for zero comes before rounding. An empty number or time leaves its surrounding blanks in
    // place, and the fraction of a second is cut off.
    const Case cases[] = {
        {"12", -42.5f, "101530.25", "# 12 SL -42.50 10:15:30"},
        {"12", 0.0f, "101530.25", "# 12 10:15:30"},
        {"7", 0.004f, "", "# 7 SL 0.00 "},
        {"", 1234.567f, "08:05:09", "#  SL 1234.57 08:05:09"},
    };
    // One record serves all cases, so each pass sets all three fields and nothing carries over
    // from the case before.
    for (const Case& c : cases) {
        record.InstanceNumber = c.number;
        record.SliceLocation = c.location;
        record.ImageTime = c.time;
        EXPECT_EQ(caption.GetImageLine(record), c.line);
    }
}

TEST_F(Captions, WithoutASeriesNodeOnlyTheImageLineIsMade) {
    record.Owner = nullptr;
    record.InstanceNumber = "1";
    EXPECT_EQ(caption.GetPatientLine(record), "");
    EXPECT_EQ(caption.GetStudyLine(record), "");
    EXPECT_EQ(caption.GetSeriesLine(record), "");
    EXPECT_EQ(caption.GetImageLine(record), "# 1 ");
}

TEST_F(Captions, NumbersUseAPointInAnyLocale) {
    // Copied into a string because a later setlocale call may overwrite the text the returned
    // pointer leads to.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    EXPECT_EQ(TukInfoCaption::FormatNumber(5.0f), "5.00");
    EXPECT_EQ(TukInfoCaption::FormatNumber(-0.001f), "0.00");
    EXPECT_EQ(TukInfoCaption::FormatNumber(0.125f), "0.13");
    EXPECT_EQ(TukInfoCaption::FormatNumber(std::numeric_limits<float>::infinity()), "0.00");
    // This value has 39 digits before the point, so the formatter needs room for them. Only the
    // start is compared: the nearest float lies just below 3.4e38 in size, hence 3399.
    EXPECT_EQ(TukInfoCaption::FormatNumber(-3.4e38f).substr(0, 5), "-3399");
    // The locale belongs to the whole process, so later tests would run with a decimal comma if it
    // stayed.
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!german) GTEST_LOG_(INFO) << "no German locale here: checked in the C locale only";
}
