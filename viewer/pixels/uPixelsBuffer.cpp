/*
 * Keeps one image frame in heap memory and takes it from request to screen-ready rows.
 * RequestFrame issues a ticket, DeliverFrame or TakeFrame stores the bytes that match it, and the
 * next render decodes, reverses and turns them once before applying flips. FState says how far the
 * frame has come, while the flip and turn flags record how the samples lie in memory now, not what
 * the view wants. Every step that moves samples must therefore update its flag, because later
 * renders, RequestFrame and FIndexOf compare against it or compute from it.
 */
#include "viewer/pixels/uPixelsBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "catalogue/uPatientList.h"
#include "dicom/codecs/uImageConverter.h"
#include "platform/MessageHook.h"
#include "viewer/pixels/uDicomProcessing.h"
#include "viewer/pixels/uMultiFrame.h"
#include "viewer/pixels/uSaturate.h"
#include "viewer/pixels/uScreenBuffer.h"

namespace viewer {

using NUV_dicom::TojFrameCodec;
using NUV_dicom::TojFrameFormat;

namespace {

// No frame of 65535 x 65535 samples of 4 bytes comes near this; a record
// that asks for more is refused before the allocator sees it.
constexpr uint64_t kLargestFrame = uint64_t{1} << 36;

// An RLE frame starts with its 64-byte header, which the record's frame
// offset and length leave out.
constexpr int32_t kRLEHeaderSize = 64;

// Swaps rows from both ends towards the middle: with height 5, rows 0 and 4, then 1 and 3, while
// row 2 stays. Height 0 or 1 does nothing.
template <typename T>
void ReverseRowsOf(T* samples, int64_t width, int64_t height) {
    for (int64_t r = 0, s = height - 1; r < s; ++r, --s)
        std::swap_ranges(samples + r * width, samples + (r + 1) * width, samples + s * width);
}

template <typename T>
void MirrorRowsOf(T* samples, int64_t width, int64_t height) {
    for (int64_t r = 0; r < height; ++r) std::reverse(samples + r * width, samples + (r + 1) * width);
}

// Old sample (row y, column x) of a width x height block goes to
// (W - 1 - x) x H + y turning right (clockwise on the bottom-up screen), and
// to x x H + (H - 1 - y) turning left.
template <typename T>
void TurnInto(const T* from, T* to, int64_t width, int64_t height, bool left) {
    // For width 3 and height 2, the sample at x = 2, y = 0 goes to index (3 - 1 - 2) x 2 + 0 = 0
    // turning right and to 2 x 2 + (2 - 1 - 0) = 5 turning left. The two blocks must not overlap.
    for (int64_t y = 0; y < height; ++y) {
        const T* row = from + y * width;
        if (left)
            for (int64_t x = 0; x < width; ++x) to[x * height + (height - 1 - y)] = row[x];
        else
            for (int64_t x = 0; x < width; ++x) to[(width - 1 - x) * height + y] = row[x];
    }
}

}  // namespace

// The local static is built once even when several threads make the first call together.
const NUV_dicom::TojImageConverter& SharedImageConverter() {
    static const NUV_dicom::TojImageConverter converter;
    return converter;
}

// Record, owner, screen and table are kept as plain pointers and not freed here, so they must
// outlive their use by the buffer. The frame memory is the one block the destructor frees itself.
TyxPixelsBuffer::TyxPixelsBuffer(const TeqDICOMFileInfo* record, TyxPixelsBufferOwner* owner,
                                 TyxScreenBuffer* screen, const TyxLUTProcessing* lookupTable)
    : FOwner(owner), FRecord(record), FScreen(screen), FLookupTable(lookupTable) {
    FDisplayTools.Initialization();
}

TyxPixelsBuffer::~TyxPixelsBuffer() { std::free(FMainBuffer); }

// A missing sample count is taken as 1, but a missing sample size gives 0 bytes. GetMemorySize is
// then 0 and AllocateMainBuffer allocates nothing.
int32_t TyxOneChanelGroup::GetBytesPerPixel() const {
    const int32_t samples = FRecord->SamplesPerPixel > 0 ? FRecord->SamplesPerPixel : 1;
    const int32_t bytes = FRecord->BytesPerSample > 0 ? FRecord->BytesPerSample : 0;
    return samples * bytes;
}

// One counter serves all buffers, so two buffers do not share a version number after their first
// change. 0 means that nothing has changed yet.
void TyxPixelsBuffer::FValuesChanged() {
    static uint64_t versions = 0;
    FValuesVersion = ++versions;
}

void TyxPixelsBuffer::FReport(const std::string& text) const { platform::ReportMessage(text); }

TyxDicomProcessingBasis* TyxPixelsBuffer::FGeometry() const {
    return FOwner != nullptr ? FOwner->GetDicomProcessing() : nullptr;
}

int32_t TyxPixelsBuffer::FCurrentFrame() const {
    const TyxMultiFrame* frames = FOwner != nullptr ? FOwner->GetMultiFrame() : nullptr;
    return frames != nullptr ? frames->GetFrame() : 0;
}

// The turn flags describe the memory as it is, so the result swaps as soon as FTurn sets its flag,
// not when the view geometry changes.
int32_t TyxPixelsBuffer::GetOrientedWidth() const {
    return std::max(0, FTurn90 || FTurn270 ? FRecord->Rows : FRecord->Columns);
}

int32_t TyxPixelsBuffer::GetOrientedHeight() const {
    return std::max(0, FTurn90 || FTurn270 ? FRecord->Columns : FRecord->Rows);
}

// Widened to 64 bits before multiplying, since 65535 x 65535 already overflows 32-bit int. A
// quarter turn leaves the product unchanged, so record columns and rows will do.
uint64_t TyxPixelsBuffer::GetMemorySize() const {
    return uint64_t(std::max(0, FRecord->Columns)) * uint64_t(std::max(0, FRecord->Rows)) *
           uint64_t(std::max(0, GetBytesPerPixel()));
}

int32_t TyxPixelsBuffer::GetDisplayWidth() const {
    const TyxDicomProcessingBasis* geometry = FGeometry();
    const float zoom = geometry != nullptr ? geometry->GetZoom() : 1.0f;
    // Zoom 1.5 on a visible width of 101 gives 151.5, truncated to 151, then 148 as a multiple of
    // 4. The rectangle is taken as stored, whereas FPrepareRender first cuts it to the frame.
    return std::max(0, TruncInt(double(zoom) * FRect.Width())) & ~3;
}

int32_t TyxPixelsBuffer::GetDisplayHeight() const {
    const TyxDicomProcessingBasis* geometry = FGeometry();
    const float zoom = geometry != nullptr ? geometry->GetZoom() : 1.0f;
    return std::max(0, TruncInt(double(zoom) * FRect.Height()));
}

uint64_t TyxPixelsBuffer::AllocateMainBuffer() {
    const uint64_t size = GetMemorySize();
    // Must come before the state is reset: a call that has nothing to allocate keeps the frame and
    // its pending ticket.
    if (HoldsFrameMemory()) return 0;
    FState = kNoFrame;
    FTicket = 0;
    FValuesChanged();
    if (size == 0) return 0;
    auto* memory = size <= kLargestFrame ? static_cast<uint8_t*>(std::calloc(size_t(size), 1)) : nullptr;
    if (memory == nullptr) {
        FReport("MainBuffer = NULL!");
        return 0;
    }
    // Read before FMainSize is overwritten. The old block is smaller or absent here, so the
    // difference cannot wrap: 1000 bytes held and 1500 needed returns 500.
    const uint64_t held = GetHeldMemorySize();
    std::free(FMainBuffer);
    FCompressed.clear();
    FMainBuffer = memory;
    FMainSize = size;
    return size - held;
}

uint64_t TyxPixelsBuffer::FreeMainBuffer() {
    // Cleared even when no memory is held, so that a late answer is dropped.
    FTicket = 0;
    if (FMainBuffer == nullptr) return 0;
    const uint64_t held = FMainSize;
    std::free(FMainBuffer);
    FMainBuffer = nullptr;
    FMainSize = 0;
    FState = kNoFrame;
    FValuesChanged();
    FCompressed.clear();
    FCompressed.shrink_to_fit();
    return held;
}

// An arrived but unprocessed frame needs no request, as its turn is still to be applied. A
// prepared one is compared with the view, and a missing geometry counts as a difference.
bool TyxPixelsBuffer::RequestFrame() {
    const TyxDicomProcessingBasis* geometry = FGeometry();
    bool needed = FState == kNoFrame;
    if (FState == kPrepared)
        needed = geometry == nullptr || geometry->GetTurn90() != GetTurn90() ||
                 geometry->GetTurn270() != GetTurn270() || FCurrentFrame() != FFrameHeld;
    if (!needed || !HoldsFrameMemory() || FOwner == nullptr) return false;
    const TyxMultiFrame* frames = FOwner->GetMultiFrame();
    if (frames == nullptr || frames->GetFrameCount() <= 0) return false;
    // A request for this very frame is under way.
    if (FTicket != 0 && FState == kNoFrame && FRequestedFrame == frames->GetFrame()) return true;
    int32_t offset = frames->GetFrameOffset();
    int32_t length = frames->GetFrameLength();
    // The header is put back for the decoder: offset 1000 and length 500 become 936 and 564.
    if (FRecord->Compression == kCompressionRLE) {
        offset -= kRLEHeaderSize;
        length += kRLEHeaderSize;
    }
    TeqSeriesContainerNode* series = FRecord->Owner;
    // Folder and file name are joined without a separator, so the folder has to bring its own.
    const std::string path = (series != nullptr ? series->Folder : std::string()) + FRecord->FileName;
    FState = kNoFrame;
    FValuesChanged();
    // Ticket and frame number are set before the event fires, so bytes delivered from inside the
    // handler are already recognised. FLastTicket is never reset, which keeps old tickets from
    // matching a newer request.
    FTicket = ++FLastTicket;
    FRequestedFrame = frames->GetFrame();
    OnRequestFrame(path, offset, length, FTicket, series);
    return true;
}

bool TyxPixelsBuffer::DeliverFrame(uint64_t ticket, const uint8_t* bytes, size_t size) {
    if (!FIsAwaited(ticket)) return false;
    const bool accepted = FStoreFrame(bytes, size);
    // Runs for a refused frame too, so that it is drawn black. The result reports whether the
    // bytes were accepted, not whether the render succeeded.
    if (FRenderOnDelivery) Render();
    return accepted;
}

bool TyxPixelsBuffer::TakeFrame(uint64_t ticket, const uint8_t* bytes, size_t size) {
    return FIsAwaited(ticket) && FStoreFrame(bytes, size);
}

bool TyxPixelsBuffer::FIsAwaited(uint64_t ticket) const {
    // 0 has to be excluded because FTicket is 0 when nothing is awaited. The frame number is
    // checked again since the selection may have moved on after the request.
    return ticket != 0 && ticket == FTicket && HoldsFrameMemory() && FRequestedFrame == FCurrentFrame();
}

bool TyxPixelsBuffer::FStoreFrame(const uint8_t* bytes, size_t size) {
    // A ticket is good for one delivery; the same bytes sent twice are dropped the second time.
    FTicket = 0;
    if (bytes == nullptr) size = 0;
    const uint64_t memory = GetMemorySize();
    bool accepted = true;
    FCompressed.clear();
    if (FRecord->Compression == kUncompressed) {
        // With 100 bytes of memory, 120 delivered bytes are cut to 100, and 60 are followed by 40
        // zeros. The zeros also wipe what the previous frame left there.
        const size_t copied = size_t(std::min<uint64_t>(size, memory));
        if (copied > 0) std::memcpy(FMainBuffer, bytes, copied);
        std::memset(FMainBuffer + copied, 0, size_t(memory - copied));
    } else if (uint64_t(size) > memory * kCompressedFactor + kCompressedSlack) {
        accepted = false;  // left without bytes: the decode fails and the frame shows black
    } else {
        // The limit for a 512 x 512 frame of 2-byte samples is 524288 x 4 + 65536 = 2162688 bytes.
        // Running out of memory below it counts as a refusal instead of throwing to the caller.
        try {
            FCompressed.assign(bytes, bytes + size);
        } catch (const std::bad_alloc&) {
            accepted = false;
        }
    }
    // Also done for a refused frame: state 1 leads the next render to the decode, which finds no
    // bytes and marks the frame black.
    FFreshFrame();
    return accepted;
}

void TyxPixelsBuffer::FrameLoaded() {
    FFreshFrame();
    if (FRenderOnDelivery) Render();
}

void TyxPixelsBuffer::FFreshFrame() {
    FState = kFrameArrived;
    FValuesChanged();
    FFlipColumns = 0;
    // Rows as read run top-down, which counts as flipped against the bottom-up layout. The first
    // FReverseRows brings the flag to 0.
    FFlipRows = 1;
    FTurn90 = FTurn270 = 0;
    FFrameHeld = FCurrentFrame();
    FZoom = 1.0f;
    FBlack = false;
}

void TyxPixelsBuffer::SetLUTProcessing(const TyxLUTProcessing* lookupTable) {
    FLookupTable = lookupTable;
    // Forgetting the frame makes the next RequestFrame fetch it again, because the conversion
    // works in place and the samples as read are gone. Clearing the ticket below drops an answer
    // still under way.
    if (FState != kNoFrame) FState = kNoFrame;
    FValuesChanged();
    FTicket = 0;
}

bool TyxPixelsBuffer::SetVisibleRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    FRect = TRect{left, top, right, bottom};
    // The rectangle is stored first, so the render that follows the delivery already uses it.
    if (RequestFrame()) return false;
    return Render();
}

std::optional<int32_t> TyxPixelsBuffer::GetPixelValue(int32_t, int32_t) const { return 1; }

void TyxPixelsBuffer::PrepareFrame(bool keepRowOrder) {
    if (FState != kFrameArrived || !HoldsFrameMemory()) return;
    // Unlike FProcessFrame, this passes false for keepSigned and applies no turn. With
    // keepRowOrder the row flag stays 1, so FIndexOf still finds the right sample.
    FBlack = !FConvertFrame(false);
    FCompressed.clear();
    if (!FBlack && !keepRowOrder) FReverseRows();
    FState = kPrepared;
    FValuesChanged();
}

bool TyxPixelsBuffer::FDecode(int32_t bytesPerSample, int32_t samplesPerPixel) {
    // Empty when the frame was refused, came without bytes or has been decoded already.
    if (FCompressed.empty()) return false;
    const int32_t columns = FRecord->Columns, rows = FRecord->Rows;
    const size_t size = size_t(GetMemorySize());
    const auto& converter = SharedImageConverter();
    switch (FRecord->Compression) {
        case kCompressionRLE: {
            const TojFrameFormat format{columns, rows, samplesPerPixel, bytesPerSample * 8, bytesPerSample * 8,
                                        samplesPerPixel > 1};
            return converter.DecodeFrame(TojFrameCodec::RLE, format, FCompressed.data(), FCompressed.size(),
                                         FMainBuffer, size);
        }
        case kLosslessJPEG:
            if (samplesPerPixel > 1)
                return converter.LossLessDecodeRGB(columns, rows, FCompressed.data(), FCompressed.size(), FMainBuffer,
                                                   size);
            return converter.LossLessDecode(columns, rows, int8_t(bytesPerSample * 8), FCompressed.data(),
                                            FCompressed.size(), FMainBuffer, size);
        case kBaselineJPEG: {
            const uint64_t pixels = uint64_t(columns) * uint64_t(rows);
            if (bytesPerSample == 1 && samplesPerPixel == 1)
                return FJpeg.Decode(FCompressed.data(), FCompressed.size(), columns, rows, FMainBuffer, size);
            if (bytesPerSample == 2 && samplesPerPixel == 1) {
                // Decoded into the upper half, then widened to words from the front.
                uint8_t* grey = FMainBuffer + pixels;
                if (!FJpeg.Decode(FCompressed.data(), FCompressed.size(), columns, rows, grey, size_t(pixels)))
                    return false;
                // Going forward is safe only because each grey byte is read before it is
                // overwritten. With 4 pixels the grey bytes lie at 4 to 7: i = 2 reads 6 and
                // writes 4 and 5, i = 3 reads 7 and writes 6 and 7.
                for (uint64_t i = 0; i < pixels; ++i) {
                    const uint8_t value = grey[i];
                    FMainBuffer[2 * i] = value;
                    FMainBuffer[2 * i + 1] = 0;
                }
                return true;
            }
            if (bytesPerSample == 1 && samplesPerPixel == 3) {
                // RGB means the components without transform, YBR_FULL YCbCr.
                const auto colour = FRecord->Photometric == kPhotometricRGB ? NUV_dicom::TojJpegColour::RGB
                                    : FRecord->Photometric == kYBRFull      ? NUV_dicom::TojJpegColour::YCbCr
                                                                            : NUV_dicom::TojJpegColour::Guess;
                return FJpeg.DecodeRGB(FCompressed.data(), FCompressed.size(), columns, rows, colour, FMainBuffer,
                                       size);
            }
            return false;
        }
        default: return false;
    }
}

void TyxPixelsBuffer::FProcessFrame() {
    FBlack = !FConvertFrame(true);
    FCompressed.clear();
    // Set for a failed decode as well, so a black frame is not decoded again on every repaint.
    FState = kPrepared;
    FValuesChanged();
    if (FBlack) return;
    // Has to precede the turns, since TurnInto's directions and FIndexOf both assume bottom-up
    // rows.
    FReverseRows();
    const TyxDicomProcessingBasis* geometry = FGeometry();
    if (geometry == nullptr) return;
    if (geometry->GetTurn270()) FTurn(false);
    if (geometry->GetTurn90()) FTurn(true);
}

void TyxPixelsBuffer::FApplyFlips() {
    const TyxDicomProcessingBasis* geometry = FGeometry();
    if (geometry == nullptr || FBlack) return;
    // Only an axis whose flag differs from the view is moved, so a repaint without a flip change
    // touches no samples.
    if (geometry->GetFlipRows() != GetFlipRows()) FReverseRows();
    if (geometry->GetFlipColumns() != GetFlipColumns()) FMirrorRows();
}

void TyxPixelsBuffer::FReverseRows() {
    const int64_t width = GetOrientedWidth(), height = GetOrientedHeight();
    switch (GetBytesPerPixel()) {
        case 1: ReverseRowsOf(FMainBuffer, width, height); break;
        case 2: ReverseRowsOf(reinterpret_cast<uint16_t*>(FMainBuffer), width, height); break;
        case 4: ReverseRowsOf(reinterpret_cast<uint32_t*>(FMainBuffer), width, height); break;
        // Whole rows are swapped, so other pixel sizes can be handled as bytes, for example 3 x
        // width bytes a row.
        default: ReverseRowsOf(FMainBuffer, width * GetBytesPerPixel(), height); break;
    }
    FFlipRows ^= 1;
    FState = kPrepared;
    FValuesChanged();
}

void TyxPixelsBuffer::FMirrorRows() {
    const int64_t width = GetOrientedWidth(), height = GetOrientedHeight();
    switch (GetBytesPerPixel()) {
        case 1: MirrorRowsOf(FMainBuffer, width, height); break;
        case 2: MirrorRowsOf(reinterpret_cast<uint16_t*>(FMainBuffer), width, height); break;
        case 4: MirrorRowsOf(reinterpret_cast<uint32_t*>(FMainBuffer), width, height); break;
        // Reversing single bytes would also reverse the samples inside a pixel, so other sizes are
        // left alone and the flag keeps its value.
        default: return;
    }
    FFlipColumns ^= 1;
    FState = kPrepared;
    FValuesChanged();
}

bool TyxPixelsBuffer::FTurn(bool left) {
    // The turned frame takes memory of the size held, which the memory
    // manager counts (more than the frame when an MPR plane's slab shrank).
    const uint64_t size = std::max(GetMemorySize(), FMainSize);
    auto* turned = static_cast<uint8_t*>(std::calloc(size_t(size), 1));
    if (turned == nullptr) {
        FReport(left ? "TyxPixelsBuffer::FRotateLeft()   Buffer = NULL!" : "TyxPixelsBuffer::FRotateRight()   Buffer = NULL!");
        return false;
    }
    // Taken before the turn flag is set, so these are the dimensions of the source block.
    const int64_t width = GetOrientedWidth(), height = GetOrientedHeight();
    switch (GetBytesPerPixel()) {
        case 1: TurnInto(FMainBuffer, turned, width, height, left); break;
        case 2:
            TurnInto(reinterpret_cast<const uint16_t*>(FMainBuffer), reinterpret_cast<uint16_t*>(turned), width, height,
                     left);
            break;
        case 4:
            TurnInto(reinterpret_cast<const uint32_t*>(FMainBuffer), reinterpret_cast<uint32_t*>(turned), width, height,
                     left);
            break;
        default: std::free(turned); return false;
    }
    // The old block goes only after the copy; a failed allocation or an unsupported pixel size
    // leaves memory and flags as they were.
    std::free(FMainBuffer);
    FMainBuffer = turned;
    FMainSize = size;
    (left ? FTurn90 : FTurn270) = 1;
    FState = kPrepared;
    FValuesChanged();
    return true;
}

int64_t TyxPixelsBuffer::FIndexOf(int32_t column, int32_t row) const {
    const int64_t columns = FRecord->Columns, rows = FRecord->Rows;
    if (column < 0 || row < 0 || column >= columns || row >= rows) return -1;
    // After the row reversal: memory column c, memory row R - 1 - r.
    int64_t x = column, y = rows - 1 - row;
    // Follows TurnInto. For 3 columns and 2 rows, point (2, 0) lies at x = 2, y = 1 after the
    // reversal; the right turn moves it to x = 1, y = 0, index 0 x 2 + 1 = 1.
    if (FTurn270) {
        const int64_t turnedX = y, turnedY = columns - 1 - column;
        x = turnedX;
        y = turnedY;
    } else if (FTurn90) {
        x = row;
        y = column;
    }
    const int64_t width = GetOrientedWidth(), height = GetOrientedHeight();
    // Flips come last because FApplyFlips works on the turned frame, along its oriented width and
    // height.
    if (FFlipRows) y = height - 1 - y;
    if (FFlipColumns) x = width - 1 - x;
    return y * width + x;
}

void TyxPixelsBuffer::FPrepareRender(TRect& rect, float& zoom, int32_t& width, int32_t& height) {
    if (FState == kFrameArrived) FProcessFrame();
    FApplyFlips();
    const TyxDicomProcessingBasis* geometry = FGeometry();
    zoom = geometry != nullptr ? geometry->GetZoom() : 1.0f;
    // Read after the frame steps, as a turn swaps width and height.
    const int32_t w = GetOrientedWidth(), h = GetOrientedHeight();
    rect.left = std::clamp(FRect.left, 0, w);
    // The cut left edge is the lower bound, so the width cannot be negative: 600 to 700 on a
    // 512-wide frame becomes 512 to 512, an empty rectangle.
    rect.right = std::clamp(FRect.right, rect.left, w);
    rect.top = std::clamp(FRect.top, 0, h);
    rect.bottom = std::clamp(FRect.bottom, rect.top, h);
    if (zoom == 1.0f) {
        width = rect.Width() & ~3;
        height = rect.Height();
    } else {
        width = std::max(0, TruncInt(double(zoom) * rect.Width())) & ~3;
        height = std::max(0, TruncInt(double(zoom) * rect.Height()));
    }
}

bool TyxPixelsBuffer::FBeginRender(TRect& rect, float& zoom, int32_t& width, int32_t& height, TyxScreenRows& rows) {
    FPrepareRender(rect, zoom, width, height);
    return FBeginRows(width, height, FDisplayTools.GetBytesPerPixel(), rows);
}

bool TyxPixelsBuffer::FBeginRows(int32_t width, int32_t height, int32_t bytesPerScreenPixel, TyxScreenRows& rows) {
    rows = FScreen != nullptr ? FScreen->BeginRender(width, height, bytesPerScreenPixel) : TyxScreenRows{};
    // A null bottom row is how a render that cannot be held shows itself; callers must not draw
    // after false.
    if (rows.bottom == nullptr) {
        FReport("The screen buffer cannot hold " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels");
        return false;
    }
    return true;
}

}  // namespace viewer
