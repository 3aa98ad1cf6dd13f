/*
 * Checks that access by index reaches the named members themselves, in an order of its own, and
 * that a clone keeps its values when its source is cleared.
 */
#include "catalogue/uEditContainer.h"

#include <gtest/gtest.h>

namespace {

using NUV_dicom::TeqEditContainer;

TEST(TeqEditContainer, FieldsByIndexSwapReferringPhysicianAndAccessionNumber) {
    TeqEditContainer edit;
    edit.PatientName = "Doe^John";
    edit.PatientID = "123";
    edit.PatientBirthDate = "19650312";
    edit.PatientSex = "M";
    edit.AccessionNumber = "ACC7";
    edit.ReferringPhysician = "Who^Doctor";
    edit.StudyDescription = "Chest";
    // Index 4 must give the referring physician and 5 the accession number. All seven values
    // differ, so two exchanged fields cannot go unnoticed.
    const char* const byIndex[] = {"Doe^John", "123", "19650312", "M", "Who^Doctor", "ACC7", "Chest"};
    ASSERT_EQ(edit.GetCountFields(), 7);
    for (int i = 0; i < 7; ++i) {
        ASSERT_NE(edit.GetField(i), nullptr) << i;
        EXPECT_EQ(*edit.GetField(i), byIndex[i]) << i;
    }
    EXPECT_EQ(edit.GetField(7), nullptr);
    EXPECT_EQ(edit.GetField(-1), nullptr);

    *edit.GetField(4) = "Other^Doctor";
    EXPECT_EQ(edit.ReferringPhysician, "Other^Doctor");
}

TEST(TeqEditContainer, CloneCopiesAndClearEmpties) {
    TeqEditContainer edit;
    // Each field gets its own letter, 'a' for index 0 up to 'g' for 6, so a clone that mixes up
    // fields fails below.
    for (int i = 0; i < edit.GetCountFields(); ++i) *edit.GetField(i) = std::string(1, static_cast<char>('a' + i));
    const auto copy = edit.Clone();
    edit.Clear();
    for (int i = 0; i < edit.GetCountFields(); ++i) {
        EXPECT_EQ(*copy->GetField(i), std::string(1, static_cast<char>('a' + i))) << i;
        EXPECT_EQ(*edit.GetField(i), "") << i;
    }
}

}  // namespace
