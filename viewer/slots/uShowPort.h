#pragma once
// The show ports: the display side of one image. A port owns the image's
// pixel buffer, view geometry, window/level, frame selection and measurement
// list, renders the image into the program's one screen buffer and copies it
// at once into its canvas cell, or saves it as a BMP or JPEG file. A port
// always renders right before it draws or saves: the screen buffer holds no
// image between two operations.
//
//   TukShowPortUsual          an ordinary 2-D image
//   TukShowPortMPRContainer   a source slice of an MPR package (never shown)
//   TukShowPortMPR            one MPR plane over the source slices
//
// What is drawn over the image (orientation labels, measurements, lung CAD
// marks) comes from TukPortOverlays; the program's are TukImageOverlays.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "viewer/packages/uAvailableDicomObject.h"
#include "viewer/slots/uCanvasManager.h"
#include "viewer/pixels/uDicomProcessing.h"
#include "viewer/measurements/uMeasurement.h"
#include "viewer/pixels/uMultiFrame.h"
#include "viewer/measurements/uOKMERA.h"
#include "viewer/pixels/uWindowLevel.h"

namespace viewer {

class CanvasCell;
class TyxLUTProcessing;
class TyxMPRProcessing;
class TyxScreenBuffer;
class TyxRenderTarget;

class TukShowPortCommon;

// What is drawn over the images of the ports: one object for every port of
// the program.
class TukPortOverlays {
public:
    virtual ~TukPortOverlays() = default;
    // The measurement list of a port's image.
    virtual std::unique_ptr<TyxMeasurement> MakeMeasurement(TeqDICOMFileInfo* record, TukShowPortBasis* port) = 0;
    // The lung CAD marks of a 2-D image; none when it has no results.
    virtual std::unique_ptr<TukOKMERA> MakeMarks(TeqDICOMFileInfo* record, TukShowPortBasis* port) = 0;
    // The port shows its image in this cell from now on (null: in none).
    virtual void SetCanvas(TukShowPortCommon* port, CanvasCell* canvas) = 0;
    // After the image was copied into its cell, before the repaint.
    virtual void DrawLabels(TukShowPortCommon* port) = 0;
    // After a draw: the port's measurements, and its lung CAD marks while
    // the view shows them.
    virtual void RedrawMeasurements(TukShowPortCommon* port) = 0;
    virtual void RedrawMarks(TukShowPortCommon* port) = 0;
    // A port goes: anything shared that it drew with is let go.
    virtual void PortDeleted(TukShowPortCommon* port) = 0;
};

// The program's overlays: the measurement list of each image, the lung CAD
// marks of the images that have results, and the orientation letters, all
// drawn on the cell's overlay canvas. One object serves every port.
class TukImageOverlays : public TukPortOverlays {
public:
    std::unique_ptr<TyxMeasurement> MakeMeasurement(TeqDICOMFileInfo* record, TukShowPortBasis* port) override;
    std::unique_ptr<TukOKMERA> MakeMarks(TeqDICOMFileInfo* record, TukShowPortBasis* port) override;
    void SetCanvas(TukShowPortCommon* port, CanvasCell* canvas) override;
    // The shared orientation letters (made again after a port deleted them).
    void DrawLabels(TukShowPortCommon* port) override;
    void RedrawMeasurements(TukShowPortCommon* port) override;
    void RedrawMarks(TukShowPortCommon* port) override;
    // Deletes the shared orientation letters.
    void PortDeleted(TukShowPortCommon* port) override;

    // The overlays of a port made without any.
    static TukImageOverlays* Program();

private:
    // A cell shows one image at a time: the measurements and marks of the
    // image that showed there before leave it, so that drawing them (a
    // monochrome switch, a calibration of every image) never paints them
    // over another image.
    static void FAttach(TukShowPortCommon* port, CanvasCell* canvas);
    std::map<CanvasCell*, TukShowPortCommon*> FShown;
};

// What every port has.
class TukShowPortCommon : public TukShowPortBasis {
public:
    // Bytes of the file header and the bitmap header with its grey palette.
    static constexpr int32_t kFileHeaderSize = 14;
    static constexpr int32_t kInfoHeaderSize = 40;
    static constexpr int32_t kBitmapInfoSize = kInfoHeaderSize + 256 * 4;
    static constexpr int32_t kPixelOffset = kFileHeaderSize + kBitmapInfoSize;  // 1078
    static constexpr int32_t kPixelsPerMetre = 29993;

    // object: the image this port shows (not owned); screen: the program's
    // render area; overlays: null for the program's.
    TukShowPortCommon(TyxAvailableDicomObjectBasis* object, TyxScreenBuffer* screen, TukPortOverlays* overlays);
    ~TukShowPortCommon() override;
    TukShowPortCommon(const TukShowPortCommon&) = delete;
    TukShowPortCommon& operator=(const TukShowPortCommon&) = delete;

    TyxDicomProcessingBasis* GetDicomProcessing() override { return FGeometry.get(); }
    TyxMultiFrame* GetMultiFrame() override { return &FMultiFrame; }
    TyxWindowLevel* GetWindowLevel() override { return FWindowLevel.get(); }
    TyxMeasurement* GetMeasurement() override { return FMeasurement.get(); }
    // The lung CAD marks; null unless the image has results.
    TukOKMERA* GetMarks() { return FMarks.get(); }
    TyxPixelsBuffer* GetPixelsBuffer() override { return FPixels.get(); }
    void SetZoomMode(int32_t mode) override;
    TyxMagnifierCanvas* GetCanvas() override { return FCanvas; }
    void SetCanvas(CanvasCell* canvas) override;
    // Renders the visible part for the cell and, when the screen buffer then
    // holds it, draws it with the measurements (and the marks when shown).
    void Redraw() override;
    // Renders for the cell and writes a ".bmp" or ".jpg" file; any other
    // extension (upper case included) writes nothing, and so does an image
    // that is not in memory. The file is replaced only when complete.
    void SaveToFile(const std::string& fileName) override;
    // A frame's bytes were handed to the pixel buffer: draws it.
    void Update() override;
    // Copies the last render into the cell: its size, the pixels, the
    // labels, the repaint; OnDrawn. An image without a pixel buffer shows black.
    void Draw();

    // The modality value at an image point; none without a pixel buffer.
    std::optional<int32_t> GetPixelValue(int32_t x, int32_t y) const;
    // Also the pixel buffer's.
    void SetPixelRepresentation(int32_t representation);
    int32_t GetPixelRepresentation() const { return FPixelRepresentation; }
    // The image's lookup table has arrived (grey images only): window/level
    // again from the record and the table; the pixel buffer reads the frame
    // again through it.
    void SetLUTProcessing(TyxLUTProcessing* table);

    TyxAvailableDicomObjectBasis* GetAvailableObject() { return FObject; }
    CanvasCell* GetCanvasCell() { return FCanvas; }
    int32_t GetZoomMode() const { return FZoomMode; }
    int32_t GetScreenBitsPerPixel() const { return FBitsPerPixel; }
    int32_t GetScreenBytesPerPixel() const { return FBytesPerPixel; }
    // The bitmap header of the last draw and its grey palette.
    const std::array<uint8_t, kBitmapInfoSize>& GetBitmapInfo() const { return FBitmapInfo; }

    // The file bytes of the last render, as they would be saved; empty when
    // the screen buffer does not hold it.
    std::vector<uint8_t> FBitmapBytes();
    std::vector<uint8_t> FJpegBytes();

protected:
    // The pixel buffer of the image by its photometric kind and sample
    // size; none for other kinds (palette, HSV, ARGB, CMYK, subsampled YBR)
    // or other sample sizes.
    virtual std::unique_ptr<TyxPixelsBuffer> FMakePixelsBuffer();
    // Makes the pixel buffer and binds its frame requests.
    void FCreatePixelsBuffer();
    // Grey images only: a window/level from the record, given to the view.
    void FCreateWindowLevel();
    void FSetDicomProcessing(std::unique_ptr<TyxDicomProcessingBasis> geometry) { FGeometry = std::move(geometry); }
    bool FIsGrey() const;
    // Renders the visible part for the cell; true when the screen buffer
    // (or the target, when it took the render) holds it.
    bool FRender(TyxRenderTarget* target = nullptr);
    TeqDICOMFileInfo* FRecord() const;

    TyxAvailableDicomObjectBasis* FObject;
    TyxScreenBuffer* FScreen;
    TukPortOverlays* FOverlays;
    std::unique_ptr<TyxDicomProcessingBasis> FGeometry;
    TyxMultiFrame FMultiFrame;
    std::unique_ptr<TyxWindowLevel> FWindowLevel;
    std::unique_ptr<TyxMeasurement> FMeasurement;
    std::unique_ptr<TukOKMERA> FMarks;
    CanvasCell* FCanvas = nullptr;
    int32_t FZoomMode = 1;
    int32_t FBitsPerPixel = 24;
    int32_t FBytesPerPixel = 3;
    std::unique_ptr<TyxPixelsBuffer> FPixels;
    int32_t FPixelRepresentation = 0;
    std::array<uint8_t, kBitmapInfoSize> FBitmapInfo{};

private:
    void FCreateBitmapInfo();
    void FSetHeader(int32_t width, int32_t height, int32_t colorsUsed);
    bool FScreenHolds(int32_t width, int32_t height) const;
    // The last render of width x height went into the canvas's own image.
    bool FRenderedOnCanvas(int32_t width, int32_t height) const;
};

class TukShowPortUsual : public TukShowPortCommon {
public:
    // The view fits the image both ways when the zoom state is "MAX".
    // The lung CAD marks come from the record's results.
    TukShowPortUsual(TyxAvailableDicomObjectBasis* object, TyxScreenBuffer* screen, TukPortOverlays* overlays);
    TyxDicomProcessingUsual* GetDicomProcessingUsual() { return static_cast<TyxDicomProcessingUsual*>(FGeometry.get()); }

protected:
    TukShowPortUsual(TyxAvailableDicomObjectBasis* object, TyxScreenBuffer* screen, TukPortOverlays* overlays,
                     bool marks);
};

class TukShowPortMPRContainer : public TukShowPortUsual {
public:
    // No lung CAD marks and no render when a frame arrives: a source slice is never drawn.
    TukShowPortMPRContainer(TyxAvailableDicomObjectBasis* object, TyxScreenBuffer* screen, TukPortOverlays* overlays);
    // Only the frame steps, the rows kept top-down as the planes read them.
    void Update() override;
};

class TukShowPortMPR : public TukShowPortCommon {
public:
    // kind: 0 axial, 1 coronal, 2 sagittal; sources: the package's source slices.
    TukShowPortMPR(TyxAvailableDicomObjectBasis* plane, TyxScreenBuffer* screen, const TyxImageList* sources,
                   int32_t kind, TukPortOverlays* overlays);
    ~TukShowPortMPR() override;

    // Also the cell's indicator: the slice count as maximum, the current slice.
    void SetCanvas(CanvasCell* canvas) override;

    TyxDicomProcessingMPR* GetDicomProcessingMPR() { return static_cast<TyxDicomProcessingMPR*>(FGeometry.get()); }
    TyxMPRProcessing* GetMPRProcessing() { return FPlane.get(); }
    int32_t GetPlaneKind() const { return FKind; }

protected:
    // The MPR buffer over the sources when they are grey with 1 or 2 bytes a sample.
    std::unique_ptr<TyxPixelsBuffer> FMakePixelsBuffer() override;

private:
    const TyxImageList* FSources;
    int32_t FKind;
    std::unique_ptr<TyxMPRProcessing> FPlane;
};

}  // namespace viewer
