#include "dicom/codecs/uRLEEngine.h"

#include <cstring>
#include <vector>

#include "platform/LittleEndian.h"

namespace NUV_dicom {

namespace {

// Where byte plane k (most significant byte of sample 0 first) lies in the
// native frame: its first byte and the distance between two of its bytes.
struct PlaneLayout {
    uint64_t first;
    uint64_t stride;
};

PlaneLayout planeLayout(const TojFrameFormat& format, int plane) {
    const uint64_t bps = format.SampleBytes();
    const uint64_t sample = uint64_t(plane) / bps;
    const uint64_t byteInSample = bps - 1 - uint64_t(plane) % bps;  // little-endian words
    if (format.planar && format.samplesPerPixel > 1)
        return {sample * format.Pixels() * bps + byteInSample, bps};
    return {sample * bps + byteInSample, bps * uint64_t(format.samplesPerPixel)};
}

int segmentCount(const TojFrameFormat& format) {
    return format.samplesPerPixel * int(format.SampleBytes());
}

// Length of the replicate run that starts at i (at most 128), or 0 when a
// literal run should take the byte.
size_t repeatAt(const uint8_t* row, size_t n, size_t i) {
    size_t count = 1;
    while (count < 128 && i + count < n && row[i + count] == row[i]) ++count;
    if (count >= 3 || (count == 2 && i + 2 == n)) return count;
    return 0;
}

// PackBits writer for one row. A replicate run takes three or more equal
// bytes, or the two equal bytes that end a row; everything else goes into
// literal runs, so no row grows by more than one byte in 128 plus one.
class PackBitsWriter {
public:
    PackBitsWriter(uint8_t* out, uint8_t* end) : out_(out), end_(end) {}

    bool Row(const uint8_t* row, size_t n) {
        size_t i = 0;
        while (i < n) {
            const size_t repeat = repeatAt(row, n, i);
            if (repeat == 0) {
                size_t count = 1;
                while (count < 128 && i + count < n && repeatAt(row, n, i + count) == 0) ++count;
                if (size_t(end_ - out_) < count + 1) return false;
                *out_++ = uint8_t(count - 1);
                std::memcpy(out_, row + i, count);
                out_ += count;
                i += count;
            } else {
                if (end_ - out_ < 2) return false;
                *out_++ = uint8_t(257 - repeat);
                *out_++ = row[i];
                i += repeat;
            }
        }
        return true;
    }

    uint8_t* Position() const { return out_; }
    bool PadToEven(const uint8_t* segmentStart) {
        if ((out_ - segmentStart) % 2 == 0) return true;
        if (out_ == end_) return false;
        *out_++ = 0;
        return true;
    }

private:
    uint8_t* out_;
    uint8_t* end_;
};

// Decodes one PackBits segment into exactly n bytes. A run that reaches past
// the area is cut at its end; bytes after the full area (padding) are ignored.
// False when the segment ends before the area is full.
bool unpackSegment(const uint8_t* in, size_t inSize, uint8_t* out, size_t n) {
    size_t i = 0, o = 0;
    while (o < n) {
        if (i >= inSize) return false;
        const uint8_t h = in[i++];
        if (h < 128) {
            const size_t count = size_t(h) + 1;
            if (inSize - i < count) return false;
            const size_t take = count < n - o ? count : n - o;
            std::memcpy(out + o, in + i, take);
            i += count;
            o += take;
        } else if (h > 128) {
            if (i >= inSize) return false;
            const size_t count = 257 - size_t(h);
            const size_t take = count < n - o ? count : n - o;
            std::memset(out + o, in[i++], take);
            o += take;
        }
    }
    return true;
}

// Interleaves `planes` byte planes of n bytes each into out, plane k at byte
// position k of each group (used for little-endian words and colour pixels).
void interleavePlanes(const uint8_t* planes, size_t n, int count, uint8_t* out) {
    if (count == 2) {
        const uint8_t* a = planes;
        const uint8_t* b = planes + n;
        for (size_t i = 0; i < n; ++i) {
            out[2 * i] = a[i];
            out[2 * i + 1] = b[i];
        }
    } else if (count == 3) {
        TojRLEEngine::ToInterleaved(planes, n * 3, out);
    } else {
        for (size_t i = 0; i < n; ++i)
            for (int k = 0; k < count; ++k) out[i * count + k] = planes[k * n + i];
    }
}

}  // namespace

void TojRLEEngine::ClearHeader(uint8_t* output) { std::memset(output, 0, kHeaderSize); }

uint64_t TojRLEEngine::EncodeCapacity(const TojFrameFormat& format) {
    if (!format.Valid()) return 0;
    const uint64_t w = uint64_t(format.width);
    uint64_t segment = uint64_t(format.height) * (w + w / 128 + 1);
    segment += segment % 2;
    return kHeaderSize + uint64_t(segmentCount(format)) * segment;
}

int64_t TojRLEEngine::EncodeFrame(const TojFrameFormat& format, const uint8_t* input, size_t inputSize,
                                  uint8_t* output, size_t outputSize) const {
    const uint64_t frameBytes = format.FrameBytes();
    if (frameBytes == 0 || inputSize < frameBytes || outputSize < kHeaderSize) return -1;
    const int segments = segmentCount(format);
    ClearHeader(output);
    platform::StoreLittleEndian(output, uint32_t(segments));

    const size_t width = size_t(format.width);
    std::vector<uint8_t> row(width);
    PackBitsWriter writer(output + kHeaderSize, output + outputSize);
    for (int k = 0; k < segments; ++k) {
        uint8_t* segmentStart = writer.Position();
        const uint64_t offset = uint64_t(segmentStart - output);
        if (offset > UINT32_MAX) return -1;
        platform::StoreLittleEndian(output + 4 + 4 * k, uint32_t(offset));
        const PlaneLayout plane = planeLayout(format, k);
        for (int y = 0; y < format.height; ++y) {
            const uint8_t* src = input + plane.first + uint64_t(y) * width * plane.stride;
            for (size_t x = 0; x < width; ++x) row[x] = src[x * plane.stride];
            if (!writer.Row(row.data(), width)) return -1;
        }
        if (!writer.PadToEven(segmentStart)) return -1;
    }
    return int64_t(writer.Position() - output);
}

bool TojRLEEngine::DecodeFrame(const TojFrameFormat& format, const uint8_t* input, size_t inputSize,
                               uint8_t* output, size_t outputSize) const {
    const uint64_t frameBytes = format.FrameBytes();
    if (frameBytes == 0 || outputSize < frameBytes || inputSize < kHeaderSize) return false;
    const int expected = segmentCount(format);
    const uint32_t segments = platform::LoadLittleEndian<uint32_t>(input);
    const size_t planeBytes = size_t(format.Pixels());

    // Frames of earlier versions of this system hold a colour frame as one
    // segment running through the three planes.
    const bool wholeFrameSegment = segments == 1 && expected == 3 && format.bitsAllocated == 8;
    if (segments != uint32_t(expected) && !wholeFrameSegment) return false;

    size_t offsets[kMaxSegments + 1];  // the last one is the end of the input
    for (uint32_t k = 0; k < segments; ++k) {
        offsets[k] = platform::LoadLittleEndian<uint32_t>(input + 4 + 4 * k);
        if (offsets[k] < kHeaderSize || offsets[k] > inputSize) return false;
        if (k > 0 && offsets[k] < offsets[k - 1]) return false;
    }
    offsets[segments] = inputSize;

    const bool direct = format.bitsAllocated == 8 && (format.samplesPerPixel == 1 || format.planar);
    if (wholeFrameSegment) {
        const size_t n = planeBytes * 3;
        if (format.planar) return unpackSegment(input + offsets[0], inputSize - offsets[0], output, n);
        std::vector<uint8_t> planar(n);
        if (!unpackSegment(input + offsets[0], inputSize - offsets[0], planar.data(), n)) return false;
        ToInterleaved(planar.data(), n, output);
        return true;
    }
    if (direct) {
        // Planes follow each other in the output as in the stream.
        for (uint32_t k = 0; k < segments; ++k)
            if (!unpackSegment(input + offsets[k], offsets[k + 1] - offsets[k], output + k * planeBytes, planeBytes))
                return false;
        return true;
    }
    // Decode the planes side by side, then interleave them in one pass. The
    // stream holds the most significant byte first; output words are little endian.
    std::vector<uint8_t> planes(planeBytes * segments);
    const int bps = int(format.SampleBytes());
    for (uint32_t k = 0; k < segments; ++k) {
        const int sample = int(k) / bps;
        const int byteInSample = bps - 1 - int(k) % bps;
        uint8_t* plane = planes.data() + size_t(sample * bps + byteInSample) * planeBytes;
        if (!unpackSegment(input + offsets[k], offsets[k + 1] - offsets[k], plane, planeBytes)) return false;
    }
    if (format.planar) {
        // Planar colour of 16-bit samples: each plane is a run of words.
        for (int s = 0; s < format.samplesPerPixel; ++s)
            interleavePlanes(planes.data() + size_t(s * bps) * planeBytes, planeBytes, bps,
                             output + size_t(s * bps) * planeBytes);
        return true;
    }
    interleavePlanes(planes.data(), planeBytes, expected, output);
    return true;
}

void TojRLEEngine::ToPlanar(const uint8_t* interleaved, size_t byteCount, uint8_t* planar) {
    const size_t p = byteCount / 3;
    for (size_t i = 0; i < p; ++i) {
        planar[i] = interleaved[3 * i];
        planar[p + i] = interleaved[3 * i + 1];
        planar[2 * p + i] = interleaved[3 * i + 2];
    }
}

void TojRLEEngine::ToInterleaved(const uint8_t* planar, size_t byteCount, uint8_t* interleaved) {
    const size_t p = byteCount / 3;
    for (size_t i = 0; i < p; ++i) {
        interleaved[3 * i] = planar[i];
        interleaved[3 * i + 1] = planar[p + i];
        interleaved[3 * i + 2] = planar[2 * p + i];
    }
}

}  // namespace NUV_dicom
