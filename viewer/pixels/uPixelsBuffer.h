#pragma once
// A pixel buffer holds one frame of one image and turns it into screen
// pixels. It asks its owner (the show port) for the frame's bytes through
// OnRequestFrame; the bytes come back through DeliverFrame with the ticket
// of that request, and the buffer then runs its display pipeline:
//
//   1. decode (RLE, lossless or baseline JPEG) into the frame memory;
//   2. modality lookup table, MONOCHROME1 inversion (grey), or conversion
//      to 4-byte pixels (colour);
//   3. one reversal of the row order: the screen buffer holds rows bottom-up;
//   4. a quarter turn when the view geometry asks for one;
//   5. the row and column flips of the view geometry;
//   6. the visible rectangle at the view's zoom through the window table into
//      the screen buffer, 3 equal bytes a pixel on a 24-bit screen, else 1.
//
// Steps 1 to 4 run once for each frame read; 5 and 6 on every repaint. A
// change of turn or of frame makes the buffer read the frame again; a change
// of flip, zoom, pan or window only repaints.
//
// Frame memory, once processed: H rows of W samples (W, H the oriented
// width and height), memory row m holding display row H - 1 - m.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "viewer/packages/uRecordNames.h"
#include "platform/EventClosure.h"
#include "viewer/pixels/TRect.h"
#include "viewer/pixels/uDisplayTools.h"
#include "viewer/pixels/uJEPGDecompression.h"

namespace NUV_dicom {
class TojImageConverter;
}

namespace viewer {
class TyxDicomProcessingBasis;
class TyxLUTProcessing;
class TyxMultiFrame;
class TyxScreenBuffer;
struct TyxScreenRows;
class TyxWindowLevel;

// The program's one image converter, made at first use and kept to the end.
const NUV_dicom::TojImageConverter& SharedImageConverter();

// What a pixel buffer reads of its owner: the image's view geometry, frame
// selection and window/level (null for colour images).
class TyxPixelsBufferOwner {
public:
    virtual ~TyxPixelsBufferOwner() = default;
    virtual TyxDicomProcessingBasis* GetDicomProcessing() = 0;
    virtual TyxMultiFrame* GetMultiFrame() = 0;
    virtual TyxWindowLevel* GetWindowLevel() = 0;
};

class TyxPixelsBuffer {
public:
    // States.
    enum : int32_t { kNoFrame = 0, kFrameArrived = 1, kPrepared = 2 };

    // Compressed frames are refused beyond this many times the frame memory
    // plus kCompressedSlack bytes.
    static constexpr uint64_t kCompressedFactor = 4;
    static constexpr uint64_t kCompressedSlack = 64 * 1024;

    TyxPixelsBuffer(const TeqDICOMFileInfo* record, TyxPixelsBufferOwner* owner, TyxScreenBuffer* screen,
                    const TyxLUTProcessing* lookupTable);
    virtual ~TyxPixelsBuffer();
    TyxPixelsBuffer(const TyxPixelsBuffer&) = delete;
    TyxPixelsBuffer& operator=(const TyxPixelsBuffer&) = delete;

    // Bytes of one pixel of the frame memory.
    virtual int32_t GetBytesPerPixel() const = 0;
    // trunc(zoom x visible height).
    virtual int32_t GetDisplayHeight() const;
    // Draws the visible rectangle into the screen buffer; runs the frame
    // steps first when a frame has arrived. True when the screen buffer then
    // holds the image.
    virtual bool Render() = 0;
    // Asks for the frame's bytes when the buffer is not current: fires
    // OnRequestFrame and returns true. False when no request was started.
    virtual bool RequestFrame();
    // The frame steps (decode, table, inversion, and without keepRowOrder the
    // row reversal) on a frame that has arrived, without rendering.
    virtual void PrepareFrame(bool keepRowOrder);
    // Stores the visible rectangle (in pixels of the oriented frame) and
    // renders it; false when the frame's bytes are still to come.
    virtual bool SetVisibleRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // The modality value at a frame point (column, row).
    virtual std::optional<int32_t> GetPixelValue(int32_t column, int32_t row) const;

    // Allocates the zero-filled frame memory and returns the bytes it takes:
    // 0 when memory of the frame's size is held already. Memory held for a
    // smaller frame (an MPR plane whose slab grew) is replaced, and only the
    // growth is returned. When the memory cannot be had the message
    // "MainBuffer = NULL!" goes out, the buffer keeps what it held and 0 is
    // returned. The state becomes 0 unless nothing was to be done.
    uint64_t AllocateMainBuffer();
    // Frees the frame memory, state 0; returns the bytes it held, 0 when there was none.
    uint64_t FreeMainBuffer();
    // The bytes of frame memory held (0 without it).
    uint64_t GetHeldMemorySize() const { return FMainBuffer != nullptr ? FMainSize : 0; }
    // Frame memory is held and large enough for the frame as it is now.
    bool HoldsFrameMemory() const { return FMainBuffer != nullptr && FMainSize >= GetMemorySize(); }
    // The bytes of the request with this ticket. Native bytes are copied up
    // to the frame memory's size (a short frame leaves zeros); compressed
    // bytes are kept for the decode. A stale ticket (the memory was freed or
    // allocated again, the frame changed, a newer request went out) is
    // dropped. Then the frame steps and the render run, unless the buffer
    // leaves them to its owner (SetRenderOnDelivery). False when dropped or
    // refused (a refused compressed frame shows black).
    bool DeliverFrame(uint64_t ticket, const uint8_t* bytes, size_t size);
    // DeliverFrame without the frame steps and the render: the bytes wait in
    // state 1 for the owner's next render or PrepareFrame (the load queue
    // hands a frame over so, and the show port's Update then renders it once).
    bool TakeFrame(uint64_t ticket, const uint8_t* bytes, size_t size);
    // Fresh frame bytes are in the frame memory: state 1, orientation as
    // read, then Render when the buffer renders on delivery.
    void FrameLoaded();
    // Whether a delivered frame is rendered at once (the default). The buffer
    // of an image that is never drawn itself (an MPR source slice) leaves the
    // frame to its owner's PrepareFrame.
    void SetRenderOnDelivery(bool render) { FRenderOnDelivery = render; }
    // The image's lookup table has arrived: kept, and the frame is read again
    // (the frame memory and the pixel representation stay).
    void SetLUTProcessing(const TyxLUTProcessing* lookupTable);

    void SetPixelRepresentation(int32_t representation) {
        FSigned = representation;
        FValuesChanged();
    }
    // Unique to the values GetPixelValue reads out now: it changes with the
    // frame memory, the frame, its state, the lookup table and the sign.
    uint64_t GetValuesVersion() const { return FValuesVersion; }
    int32_t GetPixelRepresentation() const { return FSigned; }
    int32_t GetState() const { return FState; }
    uint8_t* GetMainBuffer() { return FMainBuffer; }
    const uint8_t* GetMainBuffer() const { return FMainBuffer; }
    // Oriented width x oriented height x bytes per pixel.
    uint64_t GetMemorySize() const;
    int32_t GetColumns() const { return FRecord->Columns; }
    int32_t GetRows() const { return FRecord->Rows; }
    int32_t GetOrientedWidth() const;
    int32_t GetOrientedHeight() const;
    // trunc(zoom x visible width) rounded down to a multiple of 4.
    int32_t GetDisplayWidth() const;
    TRect GetVisibleRect() const { return FRect; }
    bool GetTurn90() const { return FTurn90 != 0; }
    bool GetTurn270() const { return FTurn270 != 0; }
    bool GetFlipRows() const { return FFlipRows != 0; }
    bool GetFlipColumns() const { return FFlipColumns != 0; }
    // The zoom of the last render.
    float GetZoom() const { return FZoom; }
    int32_t GetFrameHeld() const { return FFrameHeld; }
    // True while the frame could not be decoded: it shows black.
    bool IsBlack() const { return FBlack; }
    const TeqDICOMFileInfo* GetRecord() const { return FRecord; }
    TyxPixelsBufferOwner* GetOwner() const { return FOwner; }

    // (path, offset, length, ticket, series node): asks for the frame's bytes.
    platform::EventClosure<const std::string&, int32_t, int32_t, uint64_t, TeqSeriesContainerNode*> OnRequestFrame;

protected:
    // Decode and sample steps of a fresh frame (1 and 2 above), in the frame
    // memory; false when the frame cannot be decoded.
    virtual bool FConvertFrame(bool keepSigned) = 0;
    // Decodes the kept compressed bytes into the frame memory as samples of
    // bytesPerSample bytes and samplesPerPixel samples: colour RLE as three
    // planes, colour lossless and baseline JPEG as interleaved RGB.
    bool FDecode(int32_t bytesPerSample, int32_t samplesPerPixel);
    // Whether the bytes of this ticket are the ones awaited.
    bool FIsAwaited(uint64_t ticket) const;
    // The awaited bytes into the frame memory (compressed ones kept for the
    // decode), state 1; false when refused.
    bool FStoreFrame(const uint8_t* bytes, size_t size);
    // State 1 with the orientation as read.
    void FFreshFrame();
    // Steps 1 to 4, state 2.
    void FProcessFrame();
    // Step 5.
    void FApplyFlips();
    // What every render does first: the frame steps of a fresh frame, the
    // flips, then the visible rectangle cut to the frame, the view's zoom
    // and the display size.
    void FPrepareRender(TRect& rect, float& zoom, int32_t& width, int32_t& height);
    // FPrepareRender, then the rows of the screen buffer (or of its target)
    // for the display size; false when the screen buffer cannot hold the
    // render (message given).
    bool FBeginRender(TRect& rect, float& zoom, int32_t& width, int32_t& height, TyxScreenRows& rows);
    // The rows of a render of width x height pixels; false when the screen
    // buffer cannot hold it (message given).
    bool FBeginRows(int32_t width, int32_t height, int32_t bytesPerScreenPixel, TyxScreenRows& rows);
    // Replaces the frame memory by a block of the same size (rotation).
    bool FTurn(bool left);
    void FReverseRows();
    void FMirrorRows();
    // The frame memory index of a frame point under the buffer's orientation; -1 outside.
    int64_t FIndexOf(int32_t column, int32_t row) const;
    void FReport(const std::string& text) const;
    void FValuesChanged();
    TyxDicomProcessingBasis* FGeometry() const;
    int32_t FCurrentFrame() const;

    TRect FRect;
    TyxPixelsBufferOwner* FOwner;
    const TeqDICOMFileInfo* FRecord;
    uint8_t* FMainBuffer = nullptr;
    uint64_t FMainSize = 0;  // the bytes FMainBuffer holds
    TyxScreenBuffer* FScreen;
    const TyxLUTProcessing* FLookupTable;
    int32_t FFrameHeld = 0;
    uint8_t FTurn90 = 0;
    uint8_t FTurn270 = 0;
    uint8_t FFlipRows = 0;
    uint8_t FFlipColumns = 0;
    float FZoom = 1.0f;
    int32_t FState = kNoFrame;
    TyxDisplayTools FDisplayTools;
    TukJEPGDecompression FJpeg;
    int32_t FSigned = 0;
    uint64_t FValuesVersion = 0;

    std::vector<uint8_t> FCompressed;  // a compressed frame until it is decoded
    uint64_t FTicket = 0;              // the request whose bytes are awaited; 0 none
    uint64_t FLastTicket = 0;
    int32_t FRequestedFrame = 0;
    bool FBlack = false;
    bool FRenderOnDelivery = true;
};

// Pixel buffers of one sample a pixel.
class TyxOneChanelGroup : public TyxPixelsBuffer {
public:
    using TyxPixelsBuffer::TyxPixelsBuffer;
    // Samples per pixel x bytes per sample.
    int32_t GetBytesPerPixel() const override;
};

}  // namespace viewer
