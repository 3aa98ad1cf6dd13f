#pragma once
// The displayable objects: one image of a package joined with the show port
// that displays it and, for a grey image whose record names a lookup table,
// the table.
//
//   TyxAvailableDicomObjectUsual         one frame of an ordinary series
//   TyxAvailableDicomObjectMPRContainer  one source slice of an MPR package
//   TyxAvailableDicomObjectMPRTop/Front/Side
//                                        the axial, coronal and sagittal
//                                        planes over the source slices, each
//                                        with a record of its own
//
// TyxAvailableDicomObjectFactory makes them for the packages.
#include <cstdint>
#include <memory>

#include "viewer/packages/uAvailableDicomObject.h"
#include "viewer/pixels/uLUTProcessing.h"
#include "viewer/slots/uShowPort.h"

namespace viewer {

class TyxAvailableDicomObjectUsual : public TyxAvailableDicomObjectBasis {
public:
    // record: the package's (not owned). The port comes first, so its first
    // pixel buffer has no lookup table; the table is given to it when its
    // bytes have arrived (UpdateLUTProcessing).
    TyxAvailableDicomObjectUsual(TojDICOMFileInfoWithPixelRepresentation* record, TyxScreenBuffer* screen,
                                 TukPortOverlays* overlays = nullptr);
    ~TyxAvailableDicomObjectUsual() override;

    TukShowPortBasis* GetShowPort() override { return FPort.get(); }
    TeqDICOMFileInfo* GetFileInfo() override { return FRecord; }
    TyxLUTProcessing* GetLUTProcessing() override { return FTable.get(); }
    TukShowPortUsual* GetShowPortUsual() { return FPort.get(); }
    int32_t GetPixelRepresentation() const { return FPort->GetPixelRepresentation(); }

    // The table's bytes are in its memory: marked loaded and given to the
    // port. Nothing without a table.
    void UpdateLUTProcessing() override;

protected:
    TyxAvailableDicomObjectUsual(TojDICOMFileInfoWithPixelRepresentation* record, TyxScreenBuffer* screen,
                                 TukPortOverlays* overlays, bool container);
    // The port (a container's for a source slice), the pixel representation, the table.
    void FSetUp(TyxScreenBuffer* screen, TukPortOverlays* overlays, bool container);

    TojDICOMFileInfoWithPixelRepresentation* FRecord;
    std::unique_ptr<TyxLUTProcessing> FTable;
    std::unique_ptr<TukShowPortUsual> FPort;
};

class TyxAvailableDicomObjectMPRContainer : public TyxAvailableDicomObjectUsual {
public:
    TyxAvailableDicomObjectMPRContainer(TojDICOMFileInfoWithPixelRepresentation* record, TyxScreenBuffer* screen,
                                        TukPortOverlays* overlays = nullptr);
    TukShowPortMPRContainer* GetShowPortMPRContainer() { return static_cast<TukShowPortMPRContainer*>(FPort.get()); }
};

// The plane base: its record is a copy of the first source slice's with
// the plane's geometry.
class TyxAvailableDicomObjectMPRPlane : public TyxAvailableDicomObjectMPR {
public:
    ~TyxAvailableDicomObjectMPRPlane() override;

    TukShowPortBasis* GetShowPort() override { return FPort.get(); }
    TeqDICOMFileInfo* GetFileInfo() override { return FRecord.get(); }
    TyxMPRProcessing* GetMPRProcessing() override { return FPort != nullptr ? FPort->GetMPRProcessing() : nullptr; }
    TukShowPortMPR* GetShowPortMPR() { return FPort.get(); }
    int32_t GetPixelRepresentation() const { return FPort->GetPixelRepresentation(); }
    // Coronal and sagittal: the record's rows and the view's row count.
    void SetRowCount(int32_t rows) override;

    // The absolute spacing between slices of the first source record when
    // above 0, else the distance of the first two slice locations, else
    // (slices without locations) the distance of their image positions; 0
    // with fewer than two sources.
    static float FGetSliceSpacing(const TyxImageList* sources);

protected:
    TyxAvailableDicomObjectMPRPlane(TyxScreenBuffer* screen, const TyxImageList* sources, int32_t kind,
                                    TukPortOverlays* overlays);
    // The copy of the first source record with the plane's fields.
    void FCreateFileInfo();
    virtual void FillPlaneGeometry(const TeqDICOMFileInfo& source, TeqDICOMFileInfo& plane) = 0;
    // Record, port, pixel representation (every plane takes the record's),
    // slice 0; run by each kind's constructor.
    void FSetUp(TyxScreenBuffer* screen, TukPortOverlays* overlays);

    const TyxImageList* FSources;
    int32_t FKind;
    std::unique_ptr<TojDICOMFileInfoWithPixelRepresentation> FRecord;
    std::unique_ptr<TukShowPortMPR> FPort;
};

class TyxAvailableDicomObjectMPRTop : public TyxAvailableDicomObjectMPRPlane {
public:
    TyxAvailableDicomObjectMPRTop(TyxScreenBuffer* screen, const TyxImageList* sources,
                                  TukPortOverlays* overlays = nullptr);

protected:
    void FillPlaneGeometry(const TeqDICOMFileInfo& source, TeqDICOMFileInfo& plane) override;
};

class TyxAvailableDicomObjectMPRFront : public TyxAvailableDicomObjectMPRPlane {
public:
    TyxAvailableDicomObjectMPRFront(TyxScreenBuffer* screen, const TyxImageList* sources,
                                    TukPortOverlays* overlays = nullptr);

protected:
    void FillPlaneGeometry(const TeqDICOMFileInfo& source, TeqDICOMFileInfo& plane) override;
};

class TyxAvailableDicomObjectMPRSide : public TyxAvailableDicomObjectMPRPlane {
public:
    TyxAvailableDicomObjectMPRSide(TyxScreenBuffer* screen, const TyxImageList* sources,
                                   TukPortOverlays* overlays = nullptr);

protected:
    void FillPlaneGeometry(const TeqDICOMFileInfo& source, TeqDICOMFileInfo& plane) override;
};

// Makes the displayable objects of the packages, their ports drawing their
// overlays through one overlays object (the plain ones when null).
class TyxAvailableDicomObjectFactory : public TyxAvailableDicomObjectMaker {
public:
    explicit TyxAvailableDicomObjectFactory(TukPortOverlays* overlays = nullptr) : FOverlays(overlays) {}

    std::unique_ptr<TyxAvailableDicomObjectBasis> MakeUsual(TojDICOMFileInfoWithPixelRepresentation* record,
                                                            TyxScreenBuffer* screen) override;
    std::unique_ptr<TyxAvailableDicomObjectBasis> MakeMPRContainer(TojDICOMFileInfoWithPixelRepresentation* record,
                                                                   TyxScreenBuffer* screen) override;
    std::unique_ptr<TyxAvailableDicomObjectMPR> MakeMPRPlane(int32_t kind, TyxScreenBuffer* screen,
                                                             const TyxImageList* sources) override;

private:
    TukPortOverlays* FOverlays;
};

}  // namespace viewer
