/*
 * Turns one image or one reconstructed plane into pixels on a viewing cell, and into a BMP or JPEG
 * file on request. A port joins three parts made in its constructor: geometry that yields the
 * visible rectangle, a pixel buffer that renders it, and, for grey images, a window/level object.
 * Redraw renders through the screen buffer, puts the result on the cell and then has the overlays
 * drawn over it; saving renders again and encodes the screen buffer's bytes. The overlay object
 * remembers which port each cell shows, so that a cell's overlay serves one port at a time.
 */
#include "viewer/slots/uShowPort.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/AtomicFile.h"
#include "viewer/packages/ZoomState.h"
#include "viewer/slots/uCanvasManager.h"
#include "viewer/pixels/uDisplayTools.h"
#include "viewer/pixels/uLUTProcessing.h"
#include "viewer/measurements/uLabelsOrientation.h"
#include "viewer/mpr/uMPRProcessing.h"
#include "viewer/pixels/uMonochromBuffer.h"
#include "viewer/mpr/uMonochromBufferMPR.h"
#include "viewer/measurements/uOverlayCanvas.h"
#include "viewer/pixels/uScreenBuffer.h"
#include "viewer/pixels/uThreeChanelGroup.h"

namespace viewer {

namespace {

// A null record counts as not grey, so callers can pass FRecord() unchecked.
bool IsGreyKind(const TeqDICOMFileInfo* record) {
    return record != nullptr && (record->Photometric == kMonochrome1 || record->Photometric == kMonochrome2);
}

// Narrower than IsGreyKind: the monochrome buffers are made only for 1 or 2 bytes per sample,
// while other grey depths get no buffer at all.
bool HasGreySamples(const TeqDICOMFileInfo* record) {
    return IsGreyKind(record) && (record->BytesPerSample == 1 || record->BytesPerSample == 2);
}

// Low byte first, as bitmap headers need on every platform: 0x0128 is stored as 28 01.
void Put16(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

void Put32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}

// The steps run in order and stop at the first failure, so commit is reached only after all bytes
// have been written.
bool WriteWhole(const std::string& fileName, const std::vector<uint8_t>& bytes) {
    platform::AtomicFile file(fileName);
    return file.create() && file.write(bytes.data(), bytes.size()) && file.commit();
}

// libjpeg's error exit: back to the encoder instead of ending the program.
struct JpegError {
    // Must stay the first member: libjpeg hands back only a pointer to the manager, and
    // OnJpegError casts that pointer to the whole JpegError.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, hence the jump to the setjmp in EncodeJpeg.
void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// Baseline JPEG of width x height pixels of the screen buffer (bottom row
// first; 3 bytes blue, green, red, or 1 grey byte), default quality.
std::vector<uint8_t> EncodeJpeg(const uint8_t* bits, int32_t width, int32_t height, int32_t bytesPerPixel) {
    jpeg_compress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnJpegError;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Both vectors are built before setjmp, so a jump back from libjpeg skips no destructor. Three
    // bytes per pixel also leave room enough for a grey row.
    std::vector<uint8_t> row(size_t(width) * 3);
    std::vector<uint8_t> result;
    // Reached a second time when libjpeg reports an error in any later call; the empty result
    // tells SaveToFile to write nothing.
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_compress(&info);
        std::free(out);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = bytesPerPixel == 3 ? 3 : 1;
    info.in_color_space = bytesPerPixel == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    const size_t stride = size_t(width) * size_t(bytesPerPixel);
    while (info.next_scanline < info.image_height) {
        // JPEG wants the top row first and the buffer holds the bottom row first, so rows are read
        // backwards: with height 512, scanline 0 comes from row 511 and scanline 511 from row 0.
        const uint8_t* source = bits + size_t(height - 1 - int32_t(info.next_scanline)) * stride;
        if (bytesPerPixel == 3) {
            for (int32_t x = 0; x < width; ++x) {
                // Blue and red change places, as JCS_RGB expects red first: stored 10, 20, 30
                // becomes 30, 20, 10.
                row[size_t(x) * 3] = source[size_t(x) * 3 + 2];
                row[size_t(x) * 3 + 1] = source[size_t(x) * 3 + 1];
                row[size_t(x) * 3 + 2] = source[size_t(x) * 3];
            }
        } else {
            std::memcpy(row.data(), source, stride);
        }
        JSAMPROW pointer = row.data();
        // Each call advances next_scanline by the row written, which is what ends the loop.
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    // out and size are final only after jpeg_finish_compress. The memory comes from libjpeg's
    // memory destination and belongs to the caller, so it is copied and then freed here.
    result.assign(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return result;
}

}  // namespace

// The program's overlays.

std::unique_ptr<TyxMeasurement> TukImageOverlays::MakeMeasurement(TeqDICOMFileInfo* record, TukShowPortBasis* port) {
    return std::make_unique<TyxMeasurement>(record, port);
}

std::unique_ptr<TukOKMERA> TukImageOverlays::MakeMarks(TeqDICOMFileInfo* record, TukShowPortBasis* port) {
    // An image without results gets no marks object; every user of GetMarks in this class
    // therefore tests for null.
    if (record == nullptr || record->OkmeraResults.empty()) return nullptr;
    return std::make_unique<TukOKMERA>(record, port, record->OkmeraResults);
}

// A null cell detaches both overlays, as does a cell that offers no overlay canvas.
void TukImageOverlays::FAttach(TukShowPortCommon* port, CanvasCell* canvas) {
    TyxOverlayCanvas* overlay = canvas != nullptr ? canvas->GetOverlayCanvas() : nullptr;
    if (TyxMeasurement* list = port->GetMeasurement()) list->SetCanvas(overlay);
    if (TukOKMERA* marks = port->GetMarks()) marks->SetCanvas(overlay);
}

void TukImageOverlays::SetCanvas(TukShowPortCommon* port, CanvasCell* canvas) {
    // A port is listed under one cell at most, so its entries for other cells go before the new
    // one is made. With a null cell, all its entries go.
    std::erase_if(FShown, [&](const auto& shown) { return shown.second == port && shown.first != canvas; });
    if (canvas != nullptr) {
        TukShowPortCommon*& shown = FShown[canvas];
        // The port that held this cell before loses the overlay canvas first, otherwise two
        // images' measurements would share it. If port A is on a cell and port B is set on it, A's
        // overlays are detached and the entry becomes B.
        if (shown != nullptr && shown != port) FAttach(shown, nullptr);
        shown = port;
    }
    FAttach(port, canvas);
}

void TukImageOverlays::DrawLabels(TukShowPortCommon* port) {
    CanvasCell* canvas = port->GetCanvasCell();
    if (canvas == nullptr || canvas->GetGlyphTarget() == nullptr) return;
    SharedLabelsOrientation()->Draw(port->GetAvailableObject() != nullptr ? port->GetAvailableObject()->GetFileInfo()
                                                                          : nullptr,
                                    canvas->GetGlyphTarget(), port->GetPixelsBuffer());
}

void TukImageOverlays::RedrawMeasurements(TukShowPortCommon* port) {
    if (TyxMeasurement* list = port->GetMeasurement()) list->Redraw();
}

void TukImageOverlays::RedrawMarks(TukShowPortCommon* port) {
    if (TukOKMERA* marks = port->GetMarks()) marks->Redraw();
}

// The entry must go with the port: SetCanvas would otherwise detach overlays through a pointer to
// a destroyed port.
void TukImageOverlays::PortDeleted(TukShowPortCommon* port) {
    std::erase_if(FShown, [&](const auto& shown) { return shown.second == port; });
    DeleteSharedLabelsOrientation();
}

TukImageOverlays* TukImageOverlays::Program() {
    // Built on first use and shared by all ports that are given no overlays of their own, so
    // FShown covers the cells of all of them.
    static TukImageOverlays overlays;
    return &overlays;
}

// The common port.

TukShowPortCommon::TukShowPortCommon(TyxAvailableDicomObjectBasis* object, TyxScreenBuffer* screen,
                                     TukPortOverlays* overlays)
    : FObject(object),
      FScreen(screen),
      FOverlays(overlays != nullptr ? overlays : TukImageOverlays::Program()),
      FMultiFrame(object != nullptr ? object->GetFileInfo() : nullptr) {
    // FRecord works here because the initialiser list has already set FObject. The measurement
    // receives a port still under construction, with no geometry or pixel buffer yet.
    FMeasurement = FOverlays->MakeMeasurement(FRecord(), this);
    TyxDisplayTools tools;
    tools.Initialization();
    FBitsPerPixel = tools.GetBitsPerPixel();
    FBytesPerPixel = tools.GetBytesPerPixel();
    FCreateBitmapInfo();
}

TukShowPortCommon::~TukShowPortCommon() { FOverlays->PortDeleted(this); }

TeqDICOMFileInfo* TukShowPortCommon::FRecord() const {
    return FObject != nullptr ? FObject->GetFileInfo() : nullptr;
}

bool TukShowPortCommon::FIsGrey() const { return IsGreyKind(FRecord()); }

// Fills the palette once with a grey ramp, so that an 8-bit pixel value is its own brightness:
// entry 128 is 128, 128, 128, 0. Later calls of FSetHeader leave the ramp untouched.
void TukShowPortCommon::FCreateBitmapInfo() {
    FBitmapInfo.fill(0);
    FSetHeader(0, 0, 0);
    for (int32_t i = 0; i < 256; ++i) {
        uint8_t* entry = FBitmapInfo.data() + kInfoHeaderSize + i * 4;
        entry[0] = entry[1] = entry[2] = uint8_t(i);
        entry[3] = 0;
    }
}

// Writes a Windows bitmap information header. The positive height declares the bottom row first,
// which is the screen buffer's order, and the 0 at offset 16 means uncompressed.
void TukShowPortCommon::FSetHeader(int32_t width, int32_t height, int32_t colorsUsed) {
    uint8_t* h = FBitmapInfo.data();
    Put32(h, kInfoHeaderSize);
    Put32(h + 4, uint32_t(width));
    Put32(h + 8, uint32_t(height));
    Put16(h + 12, 1);
    Put16(h + 14, uint16_t(FBitsPerPixel));
    Put32(h + 16, 0);
    // Widened before multiplying, so that the product cannot overflow 32-bit arithmetic: 512 x 512
    // at 3 bytes gives 786432.
    Put32(h + 20, uint32_t(int64_t(width) * height * FBytesPerPixel));
    Put32(h + 24, kPixelsPerMetre);
    Put32(h + 28, kPixelsPerMetre);
    Put32(h + 32, uint32_t(colorsUsed));
    Put32(h + 36, 0);
}

// Chooses the buffer by photometric kind. A null result is a normal outcome for unsupported
// images: the port then clears its cell, yields no pixel values and saves nothing.
std::unique_ptr<TyxPixelsBuffer> TukShowPortCommon::FMakePixelsBuffer() {
    const TeqDICOMFileInfo* record = FRecord();
    if (record == nullptr) return nullptr;
    if (HasGreySamples(record))
        return std::make_unique<TyxMonochromBuffer>(record, this, FScreen, FObject->GetLUTProcessing());
    if (record->Photometric == kPhotometricRGB) return std::make_unique<TyxRGBBuffer>(record, this, FScreen, nullptr);
    if (record->Photometric == kYBRFull) return std::make_unique<TyxYBRFullBuffer>(record, this, FScreen, nullptr);
    return nullptr;
}

void TukShowPortCommon::FCreatePixelsBuffer() {
    FPixels = FMakePixelsBuffer();
    if (FPixels == nullptr) return;
    // The representation may have been set while there was no buffer, so the remembered value is
    // handed to the new one.
    FPixels->SetPixelRepresentation(FPixelRepresentation);
    FBindPixelsBuffer(FPixels.get());
}

// Needs the geometry, so constructors set that first; without it the method returns quietly and
// the image has no window/level. Kinds from RGB upwards get none either.
void TukShowPortCommon::FCreateWindowLevel() {
    const TeqDICOMFileInfo* record = FRecord();
    if (record == nullptr || record->Photometric >= kPhotometricRGB || FGeometry == nullptr) return;
    FWindowLevel = std::make_unique<TyxWindowLevel>();
    FWindowLevel->Initialise(record, FGeometry.get(), nullptr);
    FGeometry->SetWindowLevel(FWindowLevel.get());
}

void TukShowPortCommon::SetZoomMode(int32_t mode) {
    FZoomMode = mode;
    if (FGeometry != nullptr) FGeometry->SetZoomMode(mode);
}

void TukShowPortCommon::SetPixelRepresentation(int32_t representation) {
    FPixelRepresentation = representation;
    if (FPixels != nullptr) FPixels->SetPixelRepresentation(representation);
}

// Colour images and a null table are ignored. The window/level is initialised with the table
// before the buffer takes it, because the buffer then reads its frame again.
void TukShowPortCommon::SetLUTProcessing(TyxLUTProcessing* table) {
    if (!FIsGrey() || table == nullptr) return;
    if (FWindowLevel != nullptr) FWindowLevel->Initialise(FRecord(), FGeometry.get(), table);
    // The buffer keeps its frame memory and reads the frame again.
    if (FPixels != nullptr) FPixels->SetLUTProcessing(table);
}

void TukShowPortCommon::SetCanvas(CanvasCell* canvas) {
    FCanvas = canvas;
    FOverlays->SetCanvas(this, canvas);
}

// Renders the part of the image that fits the cell's available area. False means nothing was
// drawn: no cell, no buffer, no geometry, or a buffer that could not render.
bool TukShowPortCommon::FRender(TyxRenderTarget* target) {
    if (FCanvas == nullptr || FPixels == nullptr || FGeometry == nullptr) return false;
    const TRect rect = FGeometry->ComputeVisibleRect(FCanvas->GetAvailableWidth(), FCanvas->GetAvailableHeight());
    if (FScreen != nullptr) FScreen->SetTarget(target);
    const bool rendered = FPixels->SetVisibleRect(rect.left, rect.top, rect.right, rect.bottom);
    // The target is cleared even after a failed render, so that a later render through the same
    // screen buffer does not write into this cell.
    if (FScreen != nullptr) FScreen->SetTarget(nullptr);
    return rendered;
}

// True only if the last render went straight into this cell at this very size; after a render
// elsewhere or a size change, the cell's image can't be relied on.
bool TukShowPortCommon::FRenderedOnCanvas(int32_t width, int32_t height) const {
    return FScreen != nullptr && FCanvas != nullptr && FScreen->GetRenderedTarget() == FCanvas &&
           FScreen->GetRenderedWidth() == width && FScreen->GetRenderedHeight() == height;
}

// Guards each read of the screen buffer's bytes. The product is taken in 64 bits: 50000 x 50000 x
// 3 is 7.5 billion and would wrap in 32. A buffer larger than needed is accepted.
bool TukShowPortCommon::FScreenHolds(int32_t width, int32_t height) const {
    if (FScreen == nullptr || FScreen->GetBytes() == nullptr || width <= 0 || height <= 0) return false;
    return uint64_t(width) * uint64_t(height) * uint64_t(FBytesPerPixel) <= FScreen->GetSize();
}

// Without a pixel buffer, Draw still runs to clear the cell. If the render fails, the method
// leaves before Draw. Measurements and marks come after Draw so that they lie over the new image.
void TukShowPortCommon::Redraw() {
    if (FCanvas == nullptr) return;
    if (FPixels == nullptr) {
        Draw();
        return;
    }
    // The render writes the canvas's image itself when the canvas offers it.
    if (!FRender(FCanvas)) return;
    Draw();
    FOverlays->RedrawMeasurements(this);
    if (FGeometry != nullptr && FGeometry->GetShowMarks()) FOverlays->RedrawMarks(this);
}

void TukShowPortCommon::Update() { Redraw(); }

void TukShowPortCommon::Draw() {
    if (FCanvas == nullptr) return;
    if (FPixels == nullptr) {
        FCanvas->Clear();
    } else {
        const int32_t width = FPixels->GetDisplayWidth();
        const int32_t height = FPixels->GetDisplayHeight();
        FSetHeader(width, height, 0);
        // The cell learns the size before any pixels reach it, since the rendered size may differ
        // from that of the last picture.
        FCanvas->SetImageWidth(width);
        FCanvas->SetImageHeight(height);
        // Three cases: the render is already in the cell's image, the screen buffer holds enough
        // bytes to copy, or neither, and then the cell is cleared.
        if (FRenderedOnCanvas(width, height)) {
            // The image holds the render already.
        } else if (FScreenHolds(width, height)) {
            FCanvas->DrawScreenBuffer(FScreen->GetBytes(), width, height, FBytesPerPixel);
        } else {
            FCanvas->Clear();
        }
    }
    // Labels go on before the repaint that shows them, and also on a cleared cell.
    FOverlays->DrawLabels(this);
    FCanvas->Repaint();
    FCanvas->ClearShapeBackgrounds();
    OnDrawn(this);
}

std::optional<int32_t> TukShowPortCommon::GetPixelValue(int32_t x, int32_t y) const {
    if (FPixels == nullptr) return std::nullopt;
    return FPixels->GetPixelValue(x, y);
}

// Builds file header, information header, palette and pixels in that order. The screen buffer
// already has a bitmap's row and colour order, so its bytes are copied as they are, unlike for
// JPEG.
std::vector<uint8_t> TukShowPortCommon::FBitmapBytes() {
    if (FPixels == nullptr) return {};
    const int32_t width = FPixels->GetDisplayWidth();
    const int32_t height = FPixels->GetDisplayHeight();
    if (!FScreenHolds(width, height)) return {};
    const size_t pixels = size_t(width) * size_t(height) * size_t(FBytesPerPixel);
    std::vector<uint8_t> bytes(size_t(kPixelOffset) + pixels);
    bytes[0] = 'B';
    bytes[1] = 'M';
    // The reserved bytes 6 to 9 are not written; the vector has zeroed them.
    Put32(bytes.data() + 2, uint32_t(pixels + kPixelOffset));
    Put32(bytes.data() + 10, kPixelOffset);
    // Declares 256 colours because the file carries the palette; for drawing, the same header says
    // 0.
    FSetHeader(width, height, 256);
    std::memcpy(bytes.data() + kFileHeaderSize, FBitmapInfo.data(), FBitmapInfo.size());
    std::memcpy(bytes.data() + kPixelOffset, FScreen->GetBytes(), pixels);
    return bytes;
}

std::vector<uint8_t> TukShowPortCommon::FJpegBytes() {
    if (FPixels == nullptr) return {};
    const int32_t width = FPixels->GetDisplayWidth();
    const int32_t height = FPixels->GetDisplayHeight();
    if (!FScreenHolds(width, height)) return {};
    return EncodeJpeg(FScreen->GetBytes(), width, height, FBytesPerPixel);
}

void TukShowPortCommon::SaveToFile(const std::string& fileName) {
    // The text from the last point decides the format, compared exactly: "a.b.jpg" gives ".jpg".
    // Any other ending, or none, writes nothing.
    const size_t point = fileName.rfind('.');
    const std::string extension = point == std::string::npos ? std::string() : fileName.substr(point);
    if (extension != ".bmp" && extension != ".jpg") return;
    // Renders anew, as the screen buffer may hold another picture by now. Draw is not called, so
    // labels, measurements and marks stay out of the file, and a port without a cell saves
    // nothing.
    if (!FRender()) return;
    const std::vector<uint8_t> bytes = extension == ".bmp" ? FBitmapBytes() : FJpegBytes();
    if (!bytes.empty()) WriteWhole(fileName, bytes);
}

// The kinds.

TukShowPortUsual::TukShowPortUsual(TyxAvailableDicomObjectBasis* object, TyxScreenBuffer* screen,
                                   TukPortOverlays* overlays)
    : TukShowPortUsual(object, screen, overlays, true) {}

TukShowPortUsual::TukShowPortUsual(TyxAvailableDicomObjectBasis* object, TyxScreenBuffer* screen,
                                   TukPortOverlays* overlays, bool marks)
    : TukShowPortCommon(object, screen, overlays) {
    const TeqDICOMFileInfo* record = FRecord();
    // The geometry comes before the window/level, which is tied to it. A missing record gives a 0
    // x 0 image, and ZoomState is read here once, at construction.
    FSetDicomProcessing(std::make_unique<TyxDicomProcessingUsual>(record != nullptr ? record->Columns : 0,
                                                                  record != nullptr ? record->Rows : 0,
                                                                  ZoomState == "MAX"));
    FCreatePixelsBuffer();
    FCreateWindowLevel();
    if (marks) FMarks = FOverlays->MakeMarks(FRecord(), this);
}

TukShowPortMPRContainer::TukShowPortMPRContainer(TyxAvailableDicomObjectBasis* object, TyxScreenBuffer* screen,
                                                 TukPortOverlays* overlays)
    : TukShowPortUsual(object, screen, overlays, false) {
    // These ports take frames in without drawing them on arrival, and they are built without
    // marks.
    if (FPixels != nullptr) FPixels->SetRenderOnDelivery(false);
}

// Replaces the common redraw: the frame is only prepared, and no cell is touched.
void TukShowPortMPRContainer::Update() {
    if (FPixels == nullptr) return;
    FPixels->PrepareFrame(true);
}

TukShowPortMPR::TukShowPortMPR(TyxAvailableDicomObjectBasis* plane, TyxScreenBuffer* screen,
                               const TyxImageList* sources, int32_t kind, TukPortOverlays* overlays)
    : TukShowPortCommon(plane, screen, overlays), FSources(sources), FKind(kind) {
    TeqDICOMFileInfo* record = FRecord();
    const int32_t columns = record != nullptr ? record->Columns : 0, rows = record != nullptr ? record->Rows : 0;
    FSetDicomProcessing(std::make_unique<TyxDicomProcessingMPR>(
        columns, rows, record != nullptr ? record->RowSpacing : 0.0f, record != nullptr ? record->ColumnSpacing : 0.0f,
        kind == TyxAvailableDicomObjectMPR::kAxial));
    FCreateWindowLevel();
    // Plain pointers into the source records, in list order; the plane object doesn't own them. A
    // null list gives an empty one.
    std::vector<const TeqDICOMFileInfo*> images;
    if (sources != nullptr)
        for (const auto& source : *sources) images.push_back(source->GetFileInfo());
    if (kind == TyxAvailableDicomObjectMPR::kCoronal)
        FPlane = std::make_unique<TyxMPRProcessingFront>(std::move(images), record);
    else if (kind == TyxAvailableDicomObjectMPR::kSagittal)
        FPlane = std::make_unique<TyxMPRProcessingSide>(std::move(images), record);
    else
        FPlane = std::make_unique<TyxMPRProcessingTop>(std::move(images), record);
    // Must follow the choice of plane: the buffer is given FPlane's pointer, which would still be
    // null earlier.
    FCreatePixelsBuffer();
}

// C++ destroys this class's members before those of the common port, so without this body FPlane
// would go while FPixels still refers to it.
TukShowPortMPR::~TukShowPortMPR() {
    // The buffer reads the plane's slicing: it goes first.
    FPixels.reset();
    FPlane.reset();
}

std::unique_ptr<TyxPixelsBuffer> TukShowPortMPR::FMakePixelsBuffer() {
    const TeqDICOMFileInfo* record = FRecord();
    if (record == nullptr || FSources == nullptr || FSources->empty() || !HasGreySamples(record)) return nullptr;
    // One unsuitable source is enough to refuse the buffer, since a plane is made of samples from
    // the whole list.
    for (const auto& source : *FSources)
        if (!HasGreySamples(source->GetFileInfo())) return nullptr;
    return std::make_unique<TyxMonochromBufferMPR>(record, this, FScreen, FSources, FPlane.get());
}

void TukShowPortMPR::SetCanvas(CanvasCell* canvas) {
    TukShowPortCommon::SetCanvas(canvas);
    // Only plane cells have a slice indicator; a null or ordinary cell ends here. The cell takes
    // the range and position from the plane, so a newly assigned cell shows this plane's current
    // slice.
    auto* cell = dynamic_cast<MPRPlaneCell*>(canvas);
    if (cell == nullptr || FPlane == nullptr) return;
    cell->SetIndicatorMax(FPlane->GetSliceCount());
    cell->SetIndicatorPosition(FPlane->GetCurrentSlice());
}

}  // namespace viewer
