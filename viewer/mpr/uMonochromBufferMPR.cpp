#include "viewer/mpr/uMonochromBufferMPR.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "viewer/pixels/uDicomProcessing.h"
#include "viewer/mpr/uMPRProcessing.h"
#include "viewer/pixels/uPixelWalk.h"
#include "viewer/pixels/uSaturate.h"
#include "viewer/pixels/uScreenBuffer.h"
#include "viewer/pixels/uWindowLevel.h"

namespace viewer {

namespace {

enum class SlabMode { Copy, UniformMax, FadedMax, UniformMean, FadedMean };

// The combination of a slab of `depth` slices; none for flags other than 0 and 1.
std::optional<SlabMode> ModeOf(const TojMPRSingleAlgorithmContainer* settings, int64_t depth) {
    if (settings == nullptr || depth <= 1) return SlabMode::Copy;
    if (settings->Uniform > 1 || settings->Average > 1) return std::nullopt;
    if (settings->Average != 0) return settings->Uniform != 0 ? SlabMode::UniformMean : SlabMode::FadedMean;
    return settings->Uniform != 0 ? SlabMode::UniformMax : SlabMode::FadedMax;
}

// The bytes the processor reads from memory at a time.
constexpr int64_t kLineBytes = 64;
// A copied sample counts as this many in the work that decides the threads
// of a fill: a copy of a plane of 256 x 256 samples and more is split.
constexpr int64_t kCopyWeight = 2;

// Slabs up to this many values are summed in 32 bits: 2 x 32768 x (n + 1) stays below 2^31.
constexpr int64_t kNarrowSlab = 65534;

// A source slice's frame memory as samples of T; null when it cannot be read.
template <typename T>
struct SourceSlice {
    const T* samples = nullptr;
    int64_t columns = 0;
    int64_t rows = 0;
};

template <typename T>
SourceSlice<T> SliceAt(const TyxImageList* sources, int64_t index) {
    if (sources == nullptr || index < 0 || index >= int64_t(sources->size())) return {};
    TyxAvailableDicomObjectBasis* object = (*sources)[size_t(index)].get();
    TukShowPortBasis* port = object != nullptr ? object->GetShowPort() : nullptr;
    const TyxPixelsBuffer* pixels = port != nullptr ? port->GetPixelsBuffer() : nullptr;
    if (pixels == nullptr || pixels->GetMainBuffer() == nullptr || pixels->GetBytesPerPixel() != int32_t(sizeof(T)))
        return {};
    return {reinterpret_cast<const T*>(pixels->GetMainBuffer()), std::max(0, pixels->GetColumns()),
            std::max(0, pixels->GetRows())};
}

// Per band of output rows: the accumulators.
template <typename T>
struct Scratch {
    std::vector<int32_t> narrow;
    std::vector<int64_t> wide;
    std::vector<T> zeros;
};

// Combines the n rows row(0) .. row(n - 1) of `width` samples into out.
template <typename A, typename T, typename RowOf>
void CombineWith(SlabMode mode, int64_t n, int64_t fadedMaxDivisor, int32_t width, RowOf& rowOf,
                 std::vector<A>& accumulator, T* out) {
    accumulator.resize(size_t(width));
    A* acc = accumulator.data();
    const T* first = rowOf(0);
    for (int32_t x = 0; x < width; ++x) acc[x] = A(first[x]);
    const A count = A(n);
    for (int64_t j = 1; j < n; ++j) {
        const T* row = rowOf(j);
        const A weight = A(n - j);
        switch (mode) {
            case SlabMode::Copy: break;
            case SlabMode::UniformMax:
                for (int32_t x = 0; x < width; ++x) acc[x] = std::max(acc[x], A(row[x]));
                break;
            case SlabMode::FadedMax: {
                const A divisor = A(fadedMaxDivisor);
                for (int32_t x = 0; x < width; ++x) acc[x] = std::max(acc[x], A(row[x]) * weight / divisor);
                break;
            }
            case SlabMode::UniformMean:
                for (int32_t x = 0; x < width; ++x) acc[x] += A(row[x]);
                break;
            case SlabMode::FadedMean:
                for (int32_t x = 0; x < width; ++x) acc[x] += A(row[x]) * weight / count;
                break;
        }
    }
    // Maxima and means of samples stay within the samples' range.
    if (mode == SlabMode::UniformMean)
        for (int32_t x = 0; x < width; ++x) out[x] = T(acc[x] / count);
    else if (mode == SlabMode::FadedMean)
        for (int32_t x = 0; x < width; ++x) out[x] = T(2 * acc[x] / (count + 1));
    else
        for (int32_t x = 0; x < width; ++x) out[x] = T(acc[x]);
}

template <typename T, typename RowOf>
void Combine(SlabMode mode, int64_t n, int64_t fadedMaxDivisor, int32_t width, RowOf&& rowOf, Scratch<T>& scratch,
             T* out) {
    if (n <= 0) {
        std::fill(out, out + width, T(0));
    } else if (n == 1 || mode == SlabMode::Copy) {
        const T* row = rowOf(0);
        std::copy(row, row + width, out);
    } else if (mode == SlabMode::UniformMax) {
        // The maximum of samples is a sample: no wider type needed.
        const T* first = rowOf(0);
        std::copy(first, first + width, out);
        for (int64_t j = 1; j < n; ++j) {
            const T* row = rowOf(j);
            for (int32_t x = 0; x < width; ++x) out[x] = std::max(out[x], row[x]);
        }
    } else if (n <= kNarrowSlab) {
        CombineWith<int32_t>(mode, n, fadedMaxDivisor, width, rowOf, scratch.narrow, out);
    } else {
        CombineWith<int64_t>(mode, n, fadedMaxDivisor, width, rowOf, scratch.wide, out);
    }
}

// The N samples v[0], v[-1] .. v[-(N - 1)] combined; value j of a faded slab
// weighs (N - j) / N.
template <typename A, typename T>
T CombineLeftwardWith(SlabMode mode, int64_t n, const T* v) {
    const A count = A(n);
    A acc = A(v[0]);
    switch (mode) {
        case SlabMode::Copy:
            break;
        case SlabMode::UniformMax:
            for (int64_t j = 1; j < n; ++j) acc = std::max(acc, A(v[-j]));
            break;
        case SlabMode::FadedMax:
            for (int64_t j = 1; j < n; ++j) acc = std::max(acc, A(v[-j]) * A(n - j) / count);
            break;
        case SlabMode::UniformMean:
            for (int64_t j = 1; j < n; ++j) acc += A(v[-j]);
            return T(acc / count);
        case SlabMode::FadedMean:
            for (int64_t j = 1; j < n; ++j) acc += A(v[-j]) * A(n - j) / count;
            return T(2 * acc / (count + 1));
    }
    return T(acc);
}

template <typename T>
T CombineLeftward(SlabMode mode, int64_t n, const T* v) {
    if (n <= 0) return T(0);
    if (n == 1) return v[0];
    // The uniform slabs do not depend on the order: their N samples are read
    // as one run from the leftmost, which the compiler turns into vector code.
    const T* run = v - (n - 1);
    if (mode == SlabMode::UniformMax) {
        T top = run[0];
        for (int64_t j = 1; j < n; ++j) top = std::max(top, run[j]);
        return top;
    }
    if (mode == SlabMode::UniformMean && n <= kNarrowSlab) {
        int32_t sum = 0;
        for (int64_t j = 0; j < n; ++j) sum += int32_t(run[j]);
        return T(sum / int32_t(n));
    }
    return n <= kNarrowSlab ? CombineLeftwardWith<int32_t>(mode, n, v) : CombineLeftwardWith<int64_t>(mode, n, v);
}

template <typename T>
void FillAs(const TyxImageList* sources, int32_t kind, SlabMode mode, int64_t depth, int64_t position,
            int64_t firstSource, int32_t width, int32_t height, T* out) {
    const int64_t count = sources != nullptr ? int64_t(sources->size()) : 0;
    if (kind == TyxAvailableDicomObjectMPR::kAxial) {
        const int64_t end = position < 0 ? position : std::min(position + depth, count);
        const int64_t n = std::max<int64_t>(0, end - position);
        std::vector<SourceSlice<T>> slices;
        for (int64_t j = 0; j < n; ++j) {
            SourceSlice<T> slice = SliceAt<T>(sources, position + j);
            slices.push_back(slice.columns >= width && slice.rows >= height ? slice : SourceSlice<T>{});
        }
        // Threads share the rows of a slab, and of a copy big enough to pay for them.
        const int64_t work = int64_t(width) * height * (n <= 1 ? kCopyWeight : n);
        // Where every slice is as wide as the plane, a run of rows is one
        // block of memory in each: the slab combines blocks of about 8192
        // samples, each slice read in long runs.
        bool sameWidth = true;
        for (const SourceSlice<T>& slice : slices) sameWidth = sameWidth && (!slice.samples || slice.columns == width);
        const int32_t block = sameWidth && width > 0 ? std::max(1, 8192 / width) : 1;
        bool missing = false;
        for (const SourceSlice<T>& slice : slices) missing = missing || slice.samples == nullptr;
        RunInBands(height, work, [&](int32_t from, int32_t to) {
            Scratch<T> scratch;
            if (missing) scratch.zeros.assign(size_t(width) * size_t(block), T(0));
            for (int32_t k = from; k < to; k += block) {
                const int32_t rows = std::min(block, to - k);
                auto rowOf = [&](int64_t j) {
                    const SourceSlice<T>& slice = slices[size_t(j)];
                    return slice.samples != nullptr ? slice.samples + k * slice.columns : scratch.zeros.data();
                };
                Combine(mode, n, n - 1, width * rows, rowOf, scratch, out + int64_t(k) * width);
            }
        });
        return;
    }
    // Coronal and sagittal: output row k from source slice firstSource + k,
    // looked up by the band that fills the row.
    auto sliceOf = [&](int32_t k) {
        SourceSlice<T> slice = SliceAt<T>(sources, firstSource + k);
        const bool coronal = kind == TyxAvailableDicomObjectMPR::kCoronal;
        const bool readable = coronal ? slice.columns >= width && position < slice.rows
                                      : slice.rows >= width && position < slice.columns;
        return readable && position >= 0 ? slice : SourceSlice<T>{};
    };
    // A sagittal sample is read from a memory line of its own, slab or not;
    // each row of a coronal copy comes from a slice of its own.
    const int64_t perSample = kind == TyxAvailableDicomObjectMPR::kSagittal
                                  ? std::max<int64_t>(kLineBytes / int64_t(sizeof(T)), std::min<int64_t>(depth, 1024))
                                  : mode == SlabMode::Copy ? 2 * kCopyWeight : std::min<int64_t>(depth, 1024);
    const int64_t work = int64_t(width) * height * perSample;
    RunInBands(height, work, [&](int32_t from, int32_t to) {
        Scratch<T> scratch;
        for (int32_t k = from; k < to; ++k) {
            const SourceSlice<T> slice = sliceOf(k);
            T* row = out + int64_t(k) * width;
            if (slice.samples == nullptr) {
                std::fill(row, row + width, T(0));
            } else if (kind == TyxAvailableDicomObjectMPR::kCoronal) {
                const int64_t n = std::min(position + depth, slice.rows) - position;
                auto rowOf = [&](int64_t j) { return slice.samples + (position + j) * slice.columns; };
                Combine(mode, n, n, width, rowOf, scratch, row);
            } else {
                // Column x of the output from the slice's row (rows - 1 - x),
                // its N samples read leftward from the position in place.
                const int64_t n = std::min(depth, position + 1);
                const T* last = slice.samples + (slice.rows - 1) * slice.columns + position;
                if (n == 1)
                    for (int32_t x = 0; x < width; ++x) row[x] = last[-int64_t(x) * slice.columns];
                else
                    for (int32_t x = 0; x < width; ++x)
                        row[x] = CombineLeftward(mode, n, last - int64_t(x) * slice.columns);
            }
        }
    });
}

}  // namespace

TyxFillMPRBuffer::TyxFillMPRBuffer(const TyxImageList* sources, int32_t kind) : FSources(sources), FKind(kind) {}

bool TyxFillMPRBuffer::Fill(TyxPixelsBuffer& buffer, int32_t position, int32_t firstSource) const {
    uint8_t* memory = buffer.GetMainBuffer();
    const int32_t bytes = buffer.GetBytesPerPixel();
    if (memory == nullptr || (bytes != 1 && bytes != 2)) return false;
    const int64_t depth = FSettings != nullptr ? std::max<int64_t>(1, FSettings->Depth) : 1;
    const std::optional<SlabMode> mode = ModeOf(FSettings, depth);
    if (!mode) return false;
    const int32_t width = std::max(0, buffer.GetColumns()), height = std::max(0, buffer.GetRows());
    if (bytes == 1)
        FillAs<uint8_t>(FSources, FKind, *mode, depth, position, firstSource, width, height, memory);
    else
        FillAs<int16_t>(FSources, FKind, *mode, depth, position, firstSource, width, height,
                        reinterpret_cast<int16_t*>(memory));
    return true;
}

TyxMonochromBufferMPR::TyxMonochromBufferMPR(const TeqDICOMFileInfo* record, TyxPixelsBufferOwner* owner,
                                             TyxScreenBuffer* screen, const TyxImageList* sources,
                                             TyxMPRProcessing* plane)
    : TyxMonochromBuffer(record, owner, screen, nullptr),
      FFill(sources, plane != nullptr ? plane->GetKind() : TyxAvailableDicomObjectMPR::kAxial),
      FPlane(plane) {
    if (plane != nullptr) FFill.SetAlgorithm(plane->GetAlgorithm());
}

float TyxMonochromBufferMPR::FAspectFactor() const {
    const TyxDicomProcessingBasis* geometry = FGeometry();
    return geometry != nullptr ? geometry->GetAspectFactor() : 1.0f;
}

int32_t TyxMonochromBufferMPR::GetDisplayHeight() const {
    const TyxDicomProcessingBasis* geometry = FGeometry();
    const float zoom = geometry != nullptr ? geometry->GetZoom() : 1.0f;
    return std::max(0, TruncInt(double(zoom) * FRect.Height() * FAspectFactor()));
}

bool TyxMonochromBufferMPR::RequestFrame() {
    // The plane's rows follow the slab: memory held for a shorter slab is not written.
    if (!HoldsFrameMemory() || FPlane == nullptr) return false;
    const TyxDicomProcessingBasis* geometry = FGeometry();
    const bool rebuild = FState == kNoFrame || geometry == nullptr || geometry->GetTurn90() != GetTurn90() ||
                         geometry->GetTurn270() != GetTurn270();
    TojMPRSingleAlgorithmContainer* settings = FFill.GetAlgorithm();
    const int32_t position = FPlane->GetCurrentSlice();
    if (!rebuild && position == FLastPosition && (settings == nullptr || settings->Changed == 0)) return false;
    if (settings != nullptr) settings->Changed = 0;
    FLastPosition = position;
    // A fill that leaves the memory as it was keeps its processed state: it
    // is not inverted or turned a second time.
    if (!FFill.Fill(*this, position, FPlane->GetFirstSourceIndex()) && FState != kNoFrame) return false;
    FState = kFrameArrived;
    FFlipRows = 1;
    FFlipColumns = 0;
    FTurn90 = FTurn270 = 0;
    FBlack = false;
    FZoom = 1.0f;
    return false;
}

bool TyxMonochromBufferMPR::Render() {
    TyxDicomProcessingBasis* geometry = FGeometry();
    TyxWindowLevel* windowLevel = FOwner != nullptr ? FOwner->GetWindowLevel() : nullptr;
    if (!HoldsFrameMemory() || FState == kNoFrame || geometry == nullptr || windowLevel == nullptr) return false;
    const float zoom = geometry->GetZoom(), aspect = FAspectFactor();
    if (!(std::isfinite(zoom) && zoom > 0.0f && std::isfinite(aspect) && aspect > 0.0f)) return false;
    const bool turned = GetTurn90() || GetTurn270();
    const float zoomX = turned ? zoom * aspect : zoom, zoomY = turned ? zoom : zoom * aspect;
    // Beyond these scales the walk's step tables would leave the integer range.
    if (!(zoomX >= kSmallestScale && zoomX <= kLargestScale && zoomY >= kSmallestScale && zoomY <= kLargestScale))
        return false;
    TRect rect;
    float ignoredZoom = zoom;
    int32_t width = 0, height = 0;
    FPrepareRender(rect, ignoredZoom, width, height);
    // Every zoom takes the walk; the rows (the columns while turned) carry the aspect factor.
    width = std::max(0, TruncInt(double(zoom) * rect.Width())) & ~3;
    height = std::max(0, TruncInt(double(zoom) * rect.Height() * aspect));
    TyxScreenRows out;
    if (!FBeginRows(width, height, FDisplayTools.GetBytesPerPixel(), out)) return false;
    const int32_t w = GetOrientedWidth(), h = GetOrientedHeight();
    if (FBlack) {
        out.FillBlack(width, height);
    } else {
        const TyxBilinearWalk walk(w, h, rect.left, int64_t(h) - rect.bottom, zoomX, zoomY, width, height);
        FDrawWalk(*windowLevel, walk, GetBytesPerPixel() == 2, out);
    }
    FScreen->SetRendered(width, height, out.bytesPerPixel);
    FWindowWidth = windowLevel->GetWidth();
    FWindowCentre = windowLevel->GetCentre();
    FZoom = zoom;
    return true;
}

}  // namespace viewer
