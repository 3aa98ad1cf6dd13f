#pragma once
// The memory hooks of a package: how the memory manager sees a package
// without knowing its kind. Two lists of images, each with the index range
// that must stay decoded and the direction of the last move, and the
// number of images of the main list that fit into the budget.
//
// Ordinary package: the main list is its images, the range the navigator's
// page; the second list its scout images, the range the selected scout
// (-1 none), reserve 1. MPR package: the main list is its source slices,
// the range the slab; the second list its three planes, the range the
// navigator's page, reserve 3.
#include <cstdint>

#include "viewer/packages/uAvailableDicomObject.h"

namespace viewer {

class TyxDicomPackageUsual;
class TyxDicomPackageMPR;

class TukMemoryManagerInterface {
public:
    virtual ~TukMemoryManagerInterface() = default;

    virtual const TyxImageList& GetImages() = 0;
    // A negative index means no range.
    virtual int32_t GetFirstIndex() = 0;
    virtual int32_t GetLastIndex() = 0;
    virtual bool IsForward() = 0;
    // How many images of the main list fit into the budget (at least 1).
    virtual void SetCapacity(int32_t count) = 0;
    virtual const TyxImageList& GetExtraImages() = 0;
    virtual int32_t GetExtraFirstIndex() = 0;
    virtual int32_t GetExtraLastIndex() = 0;
    virtual bool IsExtraForward() = 0;
    // How many of the largest images of the second list the budget keeps room for.
    virtual int32_t GetExtraReserveCount() = 0;
};

class TukMemoryManagerInterfaceUsual : public TukMemoryManagerInterface {
public:
    explicit TukMemoryManagerInterfaceUsual(TyxDicomPackageUsual* package) : FPackage(package) {}

    const TyxImageList& GetImages() override;
    int32_t GetFirstIndex() override;
    int32_t GetLastIndex() override;
    bool IsForward() override;
    // The navigator's capacity, which caps its image matrix.
    void SetCapacity(int32_t count) override;
    const TyxImageList& GetExtraImages() override;
    int32_t GetExtraFirstIndex() override;
    int32_t GetExtraLastIndex() override;
    bool IsExtraForward() override { return true; }
    int32_t GetExtraReserveCount() override { return 1; }

private:
    TyxDicomPackageUsual* FPackage;
};

class TukMemoryManagerInterfaceMPR : public TukMemoryManagerInterface {
public:
    explicit TukMemoryManagerInterfaceMPR(TyxDicomPackageMPR* package) : FPackage(package) {}

    const TyxImageList& GetImages() override;
    int32_t GetFirstIndex() override;
    int32_t GetLastIndex() override;
    bool IsForward() override;
    // The navigator keeps 3, the count becomes the slab length.
    void SetCapacity(int32_t count) override;
    const TyxImageList& GetExtraImages() override;
    int32_t GetExtraFirstIndex() override;
    int32_t GetExtraLastIndex() override;
    bool IsExtraForward() override;
    int32_t GetExtraReserveCount() override { return 3; }

private:
    TyxDicomPackageMPR* FPackage;
};

}  // namespace viewer
