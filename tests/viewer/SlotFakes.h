/*
 * Test doubles for the part of the viewer that deals with four slots at once. The host builds a
 * usual and an MPR canvas manager for every slot up front and only switches which one it hands
 * out, logging each switch. The user interface puts that host in place of the silent one it
 * inherits. Packages are built from generated records, loaded, and kept by their maker, so the raw
 * pointers it returns live as long as it does.
 */
#pragma once
// Slots for analyzer and display manager tests: four shown packages over
// the recording adapters, packages of a modality to put in them, and a
// canvas host that hands out four recording canvas managers.
#include <memory>
#include <string>
#include <vector>

#include "tests/viewer/ToolFakes.h"
#include "viewer/packages/uDicomPackage.h"
#include "viewer/slots/uShowDicomPackage.h"

namespace slottest {

using namespace tooltest;

class RecordingHost : public TurICanvas, public Recorder {
public:
    // All eight managers log under the same name "Canvas", so their entries alone do not tell
    // which slot was addressed.
    explicit RecordingHost(Log* log) : Recorder(log, "Host") {
        for (int32_t i = 0; i < 4; ++i) {
            Usual.push_back(std::make_unique<FakeCanvasManager>(log, SlotFrame::kUsual));
            MPR.push_back(std::make_unique<FakeCanvasManager>(log, SlotFrame::kMPR));
            Kind[i] = SlotFrame::kUsual;
        }
    }
    // Slots count from 1 and the arrays from 0: with Kind[1] set to kMPR, Manager(2) gives MPR[1].
    // The slot must be 1 to 4, as nothing checks it here.
    FakeCanvasManager* Manager(int32_t slot) {
        return Kind[slot - 1] == SlotFrame::kMPR ? MPR[size_t(slot - 1)].get()
                                                               : Usual[size_t(slot - 1)].get();
    }
    SlotFrame* GetCanvasManager1() override { return Manager(1); }
    SlotFrame* GetCanvasManager2() override { return Manager(2); }
    SlotFrame* GetCanvasManager3() override { return Manager(3); }
    SlotFrame* GetCanvasManager4() override { return Manager(4); }
    void SetLocation(int32_t v) override {
        Location = v;
        Push("SetLocation", v);
    }
    int32_t GetLocation() override { return Location; }
    void SetCanvasMask(const std::string& v) override { Push("SetCanvasMask", v); }
    void SetUsualCanvas1() override { FSet(1, SlotFrame::kUsual); }
    void SetUsualCanvas2() override { FSet(2, SlotFrame::kUsual); }
    void SetUsualCanvas3() override { FSet(3, SlotFrame::kUsual); }
    void SetUsualCanvas4() override { FSet(4, SlotFrame::kUsual); }
    void SetMPRCanvas1() override { FSet(1, SlotFrame::kMPR); }
    void SetMPRCanvas2() override { FSet(2, SlotFrame::kMPR); }
    void SetMPRCanvas3() override { FSet(3, SlotFrame::kMPR); }
    void SetMPRCanvas4() override { FSet(4, SlotFrame::kMPR); }

    std::vector<std::unique_ptr<FakeCanvasManager>> Usual, MPR;
    int32_t Kind[4];
    int32_t Location = 0;

private:
    // Switching keeps both managers alive, so earlier pointers stay valid. The entry is logged
    // even when the kind does not change; SetMPRCanvas3 logs "Host.SetMPRCanvas(3)".
    void FSet(int32_t slot, int32_t kind) {
        Kind[slot - 1] = kind;
        Push(kind == SlotFrame::kMPR ? "SetMPRCanvas" : "SetUsualCanvas", slot);
    }
};

class HostUserInterface : public FakeUserInterface {
public:
    explicit HostUserInterface(Log* log) : FakeUserInterface(log), Host(log) {}
    TurICanvas* GetCanvasManager() override { return &Host; }
    RecordingHost Host;
};

// Packages of `count` grey images of a modality ("CT" and "MR" are in the list).
class PackageMaker {
public:
    PackageMaker(TyxScreenBuffer* screen, TyxAvailableDicomObjectMaker* maker) : FScreen(screen), FMaker(maker) {}
    // Scouts follow the ordinary images and continue their numbering: count 3 and scouts 1 give
    // instance numbers "1" to "4" at locations 0 to 3, and only the fourth is typed as a
    // localizer.
    TyxDicomPackageUsual* Make(const std::string& modality = "CT", int32_t count = 3, int32_t scouts = 0) {
        packagetest::Series series(modality);
        for (int32_t i = 0; i < count + scouts; ++i) {
            auto& record = series.Add();
            record.InstanceNumber = std::to_string(i + 1);
            record.SliceLocation = float(i);
            if (i >= count) record.ImageType = "ORIGINAL\\PRIMARY\\LOCALIZER";
        }
        auto package = std::make_unique<TyxDicomPackageUsual>(FScreen, nullptr, FMaker);
        packagetest::Load(*package, series);
        Packages.push_back(std::move(package));
        return static_cast<TyxDicomPackageUsual*>(Packages.back().get());
    }
    // Owns each package on the heap, so pointers from Make survive growth of the vector.
    std::vector<std::unique_ptr<TyxDicomPackageBasis>> Packages;

private:
    TyxScreenBuffer* FScreen;
    TyxAvailableDicomObjectMaker* FMaker;
};

}  // namespace slottest
