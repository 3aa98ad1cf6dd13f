#pragma once
// What the packages, their tool states and the memory manager reach of one
// image: the displayable object (one frame of one file, or one MPR plane),
// its show port, and the show port's measurement list. The classes that put
// them on screen implement these operations; the engine sees nothing else
// of them, and tests stand fakes in their place around real geometry,
// window/level, frame selection and pixel buffers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/EventClosure.h"
#include "viewer/pixels/uPixelsBuffer.h"
#include "viewer/packages/uRecordNames.h"

namespace viewer {

class TyxLUTProcessing;
class TyxMagnifierCanvas;
class TyxMPRProcessing;
class TyxScreenBuffer;
class CanvasCell;

// The measurements of one image.
class TyxMeasurementBasis {
public:
    virtual ~TyxMeasurementBasis() = default;

    virtual int32_t GetCount() const = 0;
    // Kind of the next measurement: 1 line, 2 angle, 3 pixel value, 4 ellipse.
    virtual int32_t GetKind() const = 0;
    virtual void SetKind(int32_t kind) = 0;
    virtual void SetMonochrome(bool monochrome) = 0;
    // The image is grey: a pixel-value measurement can be made.
    virtual bool IsMonochromeImage() const = 0;
    // The current measurement is a line: it can calibrate.
    virtual bool IsCurrentLine() const = 0;
    virtual std::string GetUnit() const = 0;
    virtual float GetRowSpacing() const = 0;
    virtual float GetColumnSpacing() const = 0;
    virtual void SetSpacing(float rowSpacing, float columnSpacing, const std::string& unit) = 0;
    // Spacings from the current line and its true length.
    virtual void Calibrate(float length, const std::string& unit) = 0;
    virtual void DeleteCurrent() = 0;
    virtual void ClearAll() = 0;
    // Display coordinates; a move passes the movement since the last event.
    virtual void MouseDown(int32_t x, int32_t y) = 0;
    virtual void MouseMove(int32_t dx, int32_t dy) = 0;
    virtual void MouseUp() = 0;
};

// The display side of one image. Its pixel buffer asks for frame bytes
// through OnLoadFrame; the bytes go back to the buffer's DeliverFrame with
// the ticket of the request.
class TukShowPortBasis : public TyxPixelsBufferOwner {
public:
    virtual TyxMeasurementBasis* GetMeasurement() = 0;
    // Null for an image that has no pixel buffer.
    virtual TyxPixelsBuffer* GetPixelsBuffer() = 0;
    // Stored in the port and set as the view geometry's zoom mode.
    virtual void SetZoomMode(int32_t mode) = 0;
    // The canvas that shows the port's image; null while it has none.
    virtual TyxMagnifierCanvas* GetCanvas() { return nullptr; }
    // Shows the port's image in this canvas cell from now on.
    virtual void SetCanvas(CanvasCell*) {}
    // Draws the port's image into its canvas at once.
    virtual void Redraw() {}
    // Saves the port's screen image to the file.
    virtual void SaveToFile(const std::string&) {}
    // The pixel buffer was handed its frame (or told that none came): the
    // port takes the new frame into use.
    virtual void Update() {}

    // The frame memory of the pixel buffer: its size, allocation and release
    // (sizes in bytes, 0 without a pixel buffer).
    uint64_t GetPixelsMemorySize();
    uint64_t AllocatePixels();
    uint64_t FreePixels();

    // (path, offset, length, port, ticket, series node): a frame is to be read.
    platform::EventClosure<const std::string&, int32_t, int32_t, TukShowPortBasis*, uint64_t, TeqSeriesContainerNode*>
        OnLoadFrame;
    // Fired at the end of every drawing of the port's image into its canvas.
    platform::EventClosure<TukShowPortBasis*> OnDrawn;

protected:
    // Binds a new pixel buffer's frame request to OnLoadFrame.
    void FBindPixelsBuffer(TyxPixelsBuffer* buffer);

private:
    void FOnPixelsBufferLoad(const std::string& path, int32_t offset, int32_t length, uint64_t ticket,
                             TeqSeriesContainerNode* series);
};

// One displayable image of a package.
class TyxAvailableDicomObjectBasis {
public:
    virtual ~TyxAvailableDicomObjectBasis() = default;

    virtual TukShowPortBasis* GetShowPort() = 0;
    virtual TeqDICOMFileInfo* GetFileInfo() = 0;
    // The modality lookup table of a grey image whose record names one.
    virtual TyxLUTProcessing* GetLUTProcessing() { return nullptr; }

    // True when the image has no lookup table or its table has arrived.
    bool IsLUTLoaded();
    // With a lookup table: fires OnLoadLUT with the series folder followed by
    // the file name, the table's offset and byte count, this object, the
    // table memory and the series node. Without one, nothing.
    void RequestLUT();
    // The table's bytes are in its memory (or will not come): with a table,
    // it is marked loaded; a kind with a show port also rebuilds its pixel
    // buffer with it. Without a table, nothing.
    virtual void UpdateLUTProcessing();

    platform::EventClosure<const std::string&, int32_t, int32_t, TyxAvailableDicomObjectBasis*, uint16_t*,
                           TeqSeriesContainerNode*>
        OnLoadLUT;
};

// The objects of a package's lists; each list owns its objects.
using TyxImageList = std::vector<std::unique_ptr<TyxAvailableDicomObjectBasis>>;

// One plane of an MPR package: axial, coronal or sagittal.
class TyxAvailableDicomObjectMPR : public TyxAvailableDicomObjectBasis {
public:
    enum : int32_t { kAxial = 0, kCoronal = 1, kSagittal = 2 };

    // Coronal and sagittal planes take the row count as their image height
    // (record rows and the view geometry's source height); the axial plane
    // ignores it.
    virtual void SetRowCount(int32_t rows) = 0;
    // The plane's slices and slab settings.
    virtual TyxMPRProcessing* GetMPRProcessing() = 0;
};

// Makes the image objects of the packages.
class TyxAvailableDicomObjectMaker {
public:
    virtual ~TyxAvailableDicomObjectMaker() = default;
    // An image of an ordinary package over the record (not owned).
    virtual std::unique_ptr<TyxAvailableDicomObjectBasis> MakeUsual(TojDICOMFileInfoWithPixelRepresentation* record,
                                                                    TyxScreenBuffer* screen) = 0;
    // A source slice of an MPR package over the record (not owned).
    virtual std::unique_ptr<TyxAvailableDicomObjectBasis> MakeMPRContainer(
        TojDICOMFileInfoWithPixelRepresentation* record, TyxScreenBuffer* screen) = 0;
    // A plane of kind kAxial, kCoronal or kSagittal over the source slices.
    virtual std::unique_ptr<TyxAvailableDicomObjectMPR> MakeMPRPlane(int32_t kind, TyxScreenBuffer* screen,
                                                                     const TyxImageList* sources) = 0;
};

}  // namespace viewer
