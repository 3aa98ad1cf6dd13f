/*
 * Checks how moving through one of up to four slots carries the linked slots along. Each test
 * fills slots with packages of known slice spacing, links them, steps one of them through the
 * navigator interface and reads the resulting image indices. A follower moves by the mover's step
 * times the ratio of the two slice steps, and the results are held within each package. The last
 * test covers the conditions under which linking is offered at all.
 */
#include "viewer/slots/uLinkManager.h"

#include <gtest/gtest.h>

#include "tests/viewer/ToolFakes.h"
#include "viewer/packages/uDicomPackage.h"
#include "viewer/slots/uShowDicomPackage.h"

using namespace tooltest;
using packagetest::Series;

namespace {

// Four slots; slot i holds a package when Fill is called for it.
class Link : public ToolTest {
protected:
    // Owns the packages, while the slots hold plain pointers to them. As members are destroyed in
    // reverse order, the slots go before the packages.
    std::vector<std::unique_ptr<TyxDicomPackageBasis>> packages;
    std::vector<std::unique_ptr<TyxShowDicomPackage>> slots;
    TyxLinkManager link;

    void SetUp() override {
        // The slots are created with the numbers 1 to 4, but Slot, Fill and Current count from 0.
        for (int32_t i = 1; i <= 4; ++i) {
            slots.push_back(std::make_unique<TyxShowDicomPackage>(i));
            slots.back()->SetUserInterfaceManager(&ui);
            slots.back()->SetLinkManager(&link);
        }
    }
    // count images of the modality; spacing between slices, else slice locations i x location.
    void Fill(int32_t slot, int32_t count, float spacing, float location = 0.0f, const std::string& modality = "CT") {
        // With spacing 0 the step has to come from the locations: location -2 gives 0, -2, -4 and
        // so on. With both left at 0 the images have no usable step.
        Series series(modality);
        for (int32_t i = 0; i < count; ++i) {
            auto& record = series.Add();
            record.SpacingBetweenSlices = spacing;
            record.SliceLocation = float(i) * location;
        }
        auto package = std::make_unique<TyxDicomPackageUsual>(&screen, nullptr, &maker);
        packagetest::Load(*package, series);
        // The slot gets a plain pointer. Moving the unique_ptr into the list afterwards moves only
        // the ownership, so the pointer stays valid.
        slots[size_t(slot)]->SetDicomPackage(package.get());
        packages.push_back(std::move(package));
    }
    TyxShowDicomPackage* Slot(int32_t i) { return slots[size_t(i)].get(); }
    // Needs a filled slot, since it goes through the package without testing for null.
    int32_t Current(int32_t i) { return Slot(i)->GetDicomPackage()->GetNavigator()->GetCurrentIndex(); }
    // Hands over all four slots, empty ones included, which is what the test with empty slots
    // relies on.
    void LinkAll() {
        link.SetLinkedPackages(Slot(0), Slot(1), Slot(2), Slot(3));
        for (auto& slot : slots) slot->SetLinked(true);
    }
};

}  // namespace

TEST_F(Link, StepsScaleByTheRatioOfTheSliceSteps) {
    Fill(0, 50, 2.0f);
    Fill(1, 50, 4.0f);
    Fill(2, 50, 4.0f);
    Fill(3, 50, 2.0f);
    for (int32_t i = 0; i < 4; ++i) Slot(i)->GetDicomPackage()->GetNavigator()->GoToImage(10);
    LinkAll();
    Slot(0)->SetActive(true);
    // Slots 1 and 2 have twice the slice step, so 4 images in slot 0 become 4 x 2 / 4 = 2 there:
    // 10 goes to 12.
    ui.Navigator.OnStep(4);
    EXPECT_EQ(Current(0), 14);
    EXPECT_EQ(Current(1), 12);
    EXPECT_EQ(Current(2), 12);
    EXPECT_EQ(Current(3), 14);
    // Slot 0 goes from 14 to 49, which is 35 images. Half of that is 17.5 and the half image is
    // dropped, so slot 1 goes from 12 to 29 and not to its own last image.
    ui.Navigator.OnLast();
    EXPECT_EQ(Current(0), 49);
    EXPECT_EQ(Current(1), 29);
    EXPECT_EQ(Current(3), 49);
}

TEST_F(Link, AnEmptySlotMakesEveryStepOne) {
    Fill(0, 20, 2.0f);
    Fill(1, 20, 4.0f);
    LinkAll();
    EXPECT_EQ(link.GetEntry(2)->Step, 1.0f);
    EXPECT_EQ(link.GetEntry(2)->Index, -1);
    // The spacings 2 and 4 would give 3 images for slot 1, but the empty slots set the ratio to 1
    // and it moves by the full 6.
    Slot(0)->GetNavigatorInterface().FOnStep(6);
    EXPECT_EQ(Current(0), 6);
    EXPECT_EQ(Current(1), 6);
}

TEST_F(Link, SliceLocationsStandInForAMissingSpacing) {
    Fill(0, 20, 2.0f);
    Fill(1, 20, 0.0f, -2.0f);  // locations 0, -2, -4 ...: against the leader
    Fill(2, 20, 0.0f, 4.0f);
    Fill(3, 20, 2.0f);
    // Starting in the middle leaves room both ways, because slot 1 has to move backwards.
    for (int32_t i = 0; i < 4; ++i) Slot(i)->GetDicomPackage()->GetNavigator()->GoToImage(10);
    LinkAll();
    EXPECT_EQ(link.GetEntry(1)->Step, -2.0f);
    // The step of -2 against the leader's 2 turns 4 images into -4, so 10 becomes 6. For slot 2 it
    // is 4 x 2 / 4 = 2, so 10 becomes 12.
    Slot(0)->GetNavigatorInterface().FOnStep(4);
    EXPECT_EQ(Current(1), 6);
    EXPECT_EQ(Current(2), 12);
}

TEST_F(Link, ANextPageFromTheSecondSlotMovesByItsOwnPage) {
    Fill(0, 40, 1.0f);
    Fill(1, 40, 1.0f);
    Fill(2, 40, 1.0f);
    Fill(3, 40, 1.0f);
    // Two rows of three make a page of 6 images. The other slots move by these 6 too, whatever
    // their own matrix is.
    Slot(1)->GetDicomPackage()->GetNavigator()->SetMatrix(2, 3);
    LinkAll();
    Slot(1)->SetActive(true);
    ui.Navigator.OnNextPage();
    EXPECT_EQ(Current(1), 6);
    EXPECT_EQ(Current(0), 6);
    EXPECT_EQ(link.GetEntry(0)->ShowPackage, Slot(1)) << "the mover leads";
    ui.Navigator.OnPreviousPage();
    EXPECT_EQ(Current(0), 0);
    // Index 100 is cut to 39, the last of 40 images, before the distance is worked out, so the
    // followers move by 39.
    ui.Navigator.OnGoToImage(100);
    EXPECT_EQ(Current(1), 39);
    EXPECT_EQ(Current(3), 39) << "the leader's target is clamped first";
}

TEST_F(Link, ASingleImagePackageLinksWithoutReadingASecondImage) {
    Fill(0, 1, 0.0f);
    Fill(1, 5, 2.0f);
    LinkAll();
    // One image offers no second location to subtract, so the step falls back to 1. The step of 2
    // made below leaves this package at its only image.
    EXPECT_EQ(link.GetEntry(0)->Step, 1.0f);
    Slot(1)->GetNavigatorInterface().FOnStep(2);
    EXPECT_EQ(Current(0), 0);
}

TEST_F(Link, ASlotOutsideTheLinkMovesAlone) {
    Fill(0, 20, 1.0f);
    Fill(1, 20, 1.0f);
    Fill(2, 20, 1.0f);
    link.SetLinkedPackages(Slot(0), Slot(1), nullptr, nullptr);
    // Slot 2 was not handed to SetLinkedPackages, so the step applies to it alone and the two
    // linked slots stay at 0.
    link.Step(Slot(2), 3);
    EXPECT_EQ(Current(2), 3);
    EXPECT_EQ(Current(0), 0);
    EXPECT_EQ(Current(1), 0);
}

TEST_F(Link, CanLink) {
    struct Case {
        std::vector<std::string> modalities;  // one package per slot, "" empty
        int32_t images, allowed;
        bool can;
    };
    // The first case is the one that may link: two filled slots, CT and MR, with several images
    // each. The others are refused for a lone package, a US package, single images, and an allowed
    // value of 0.
    const Case cases[] = {
        {{"CT", "MR", "", ""}, 3, 1, true},
        {{"CT", "", "", ""}, 3, 1, false},
        {{"CT", "US", "", ""}, 3, 1, false},
        {{"CT", "CT", "", ""}, 1, 1, false},
        {{"CT", "CT", "CT", "CT"}, 3, 0, false},
    };
    for (const Case& c : cases) {
        packages.clear();
        slots.clear();
        // Called by hand to get four empty slots again. Without the clearing before it, new slots
        // would be appended behind the old ones and Slot would still return the old.
        SetUp();
        for (int32_t i = 0; i < 4; ++i)
            if (!c.modalities[size_t(i)].empty()) Fill(i, c.images, 1.0f, 0.0f, c.modalities[size_t(i)]);
        EXPECT_EQ(TyxLinkManager::CanLink(Slot(0), Slot(1), Slot(2), Slot(3), c.allowed), c.can)
            << c.modalities[1] << " " << c.images << " " << c.allowed;
    }
    packages.clear();
    slots.clear();
    SetUp();
    Fill(0, 3, 1.0f);
    auto mpr = std::make_unique<TyxDicomPackageMPR>(&screen, nullptr, &maker);
    Series series("CT");
    // Four CT images, so neither the modality nor the image count can be the reason for the
    // refusal.
    for (int32_t i = 0; i < 4; ++i) series.Add();
    packagetest::Load(*mpr, series);
    Slot(1)->SetDicomPackage(mpr.get());
    EXPECT_FALSE(TyxLinkManager::CanLink(Slot(0), Slot(1), nullptr, nullptr, 1)) << "an MPR package";
    // The MPR package is local and ends with this test, while the slot lives on in the fixture, so
    // the slot has to let go of it first.
    Slot(1)->SetDicomPackage(nullptr);
}
