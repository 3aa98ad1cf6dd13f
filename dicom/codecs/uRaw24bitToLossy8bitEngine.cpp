/*
 * Converts 8-bit frames to grey baseline JPEG and reads JPEG streams back through libjpeg.
 * Compress and EncodeFrame end in compressToOutput, which lets libjpeg grow its own buffer and
 * copies the result out only if it fits; the decoding methods end in decompressInto, which writes
 * interleaved rows straight into its target. Both cores hand libjpeg an ErrorTrap, so a fatal
 * error becomes a failed return value. The engine methods keep no state between calls, so what a
 * call needs comes in its arguments.
 */
#include "dicom/codecs/uRaw24bitToLossy8bitEngine.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "dicom/codecs/uRLEEngine.h"

namespace NUV_dicom {

namespace {

// libjpeg reports errors through a callback that must not return; it jumps
// back to the call that started the operation instead of ending the process.
// The functions that set the jump point hold no objects with destructors.
struct ErrorTrap {
    // Must stay the first member: libjpeg hands the callbacks a pointer to this struct, and they
    // cast it back to ErrorTrap, which works only while both share one address.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool truncated = false;
};

void onError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorTrap*>(cinfo->err)->jump, 1); }

// Replaces libjpeg's default handler, so warnings and traces are not printed. Negative levels are
// warnings and the rest are traces; a warning outside the three codes below leaves the image
// accepted.
void onMessage(j_common_ptr cinfo, int level) {
    // Warnings that mean the data ran out: libjpeg would fill the rest of the image with grey.
    const int code = cinfo->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC))
        reinterpret_cast<ErrorTrap*>(cinfo->err)->truncated = true;
}

void installTrap(ErrorTrap& trap) {
    jpeg_std_error(&trap.manager);
    trap.manager.error_exit = onError;
    trap.manager.emit_message = onMessage;
}

bool decompressInto(const uint8_t* stream, size_t size, int rows, int columns, int components, uint8_t* out,
                    TojJpegColour colour = TojJpegColour::Guess) {
    jpeg_decompress_struct cinfo;
    // Zeroed so that jpeg_destroy_decompress finds no memory manager to release if creation itself
    // fails.
    std::memset(&cinfo, 0, sizeof cinfo);
    ErrorTrap trap;
    installTrap(trap);
    cinfo.err = &trap.manager;
    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, stream, static_cast<unsigned long>(size));
    // The header must match the caller's size exactly, because out was sized from rows and
    // columns: a 1024-wide stream would run past rows meant for 512 pixels.
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || cinfo.image_width != JDIMENSION(columns) ||
        cinfo.image_height != JDIMENSION(rows)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // libjpeg guesses the colour space of a three-component stream from its
    // markers (YCbCr without JFIF or Adobe marker, unless the component ids
    // spell R, G, B); the caller may know better.
    if (cinfo.num_components == 3 && colour == TojJpegColour::RGB) cinfo.jpeg_color_space = JCS_RGB;
    // The override has to sit between reading the header, which sets libjpeg's guess, and
    // jpeg_start_decompress, which picks the colour conversion from it.
    if (cinfo.num_components == 3 && colour == TojJpegColour::YCbCr) cinfo.jpeg_color_space = JCS_YCbCr;
    cinfo.out_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    // The row address below is computed from columns and components, so libjpeg's real output
    // shape is compared with them before a row is written.
    if (cinfo.output_components != components || cinfo.output_width != JDIMENSION(columns) ||
        cinfo.output_height != JDIMENSION(rows)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out + size_t(cinfo.output_scanline) * size_t(columns) * size_t(components);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // A stream that ran out still decodes to the end with filler, so out may be fully written even
    // though the result is false.
    return !trap.truncated;
}

// The JPEG of a grey image in a buffer that libjpeg grows; freed by the caller.
struct CompressedImage {
    unsigned char* data = nullptr;
    unsigned long size = 0;
};

bool compressGrey(const uint8_t* grey, int rows, int columns, CompressedImage& image) {
    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    ErrorTrap trap;
    installTrap(trap);
    cinfo.err = &trap.manager;
    if (setjmp(trap.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // With a null pointer and size 0 libjpeg allocates the buffer itself with malloc, which is why
    // compressToOutput releases it with std::free.
    jpeg_mem_dest(&cinfo, &image.data, &image.size);
    cinfo.image_width = JDIMENSION(columns);
    cinfo.image_height = JDIMENSION(rows);
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    // The defaults depend on the input colour space set above and also install standard
    // quantisation tables, so the quality call must come after them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, TojRaw24bitToLossy8bitEngine::kQuality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(grey) + size_t(cinfo.next_scanline) * size_t(columns);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

int64_t compressToOutput(const uint8_t* grey, int rows, int columns, uint8_t* output, size_t outputSize) {
    CompressedImage image;
    const bool ok = compressGrey(grey, rows, columns, image);
    int64_t result = -1;
    if (ok && image.size <= outputSize) {
        std::memcpy(output, image.data, image.size);
        result = int64_t(image.size);
    }
    std::free(image.data);
    return result;
}

constexpr int kMaxDimension = JPEG_MAX_DIMENSION;

bool validEightBit(const TojFrameFormat& format) {
    return format.FrameBytes() != 0 && format.bitsAllocated == 8 && format.width <= kMaxDimension &&
           format.height <= kMaxDimension;
}

}  // namespace

uint64_t TojRaw24bitToLossy8bitEngine::EncodeCapacity(const TojFrameFormat& format) {
    if (!validEightBit(format)) return 0;
    // Coded grey blocks stay below two bytes a pixel of the padded image.
    const uint64_t w = (uint64_t(format.width) + 15) & ~uint64_t(15);
    // A 100 x 50 frame pads to 112 x 64, giving 112 x 64 x 2 + 2048 = 16384 bytes.
    const uint64_t h = (uint64_t(format.height) + 15) & ~uint64_t(15);
    return w * h * 2 + 2048;
}

int64_t TojRaw24bitToLossy8bitEngine::EncodeFrame(const TojFrameFormat& format, const uint8_t* input,
                                                  size_t inputSize, uint8_t* output, size_t outputSize) const {
    if (!validEightBit(format) || inputSize < format.FrameBytes()) return -1;
    if (format.samplesPerPixel == 1) return compressToOutput(input, format.height, format.width, output, outputSize);
    const size_t pixels = size_t(format.Pixels());
    std::vector<uint8_t> grey(pixels);
    if (format.planar) {
        // Planes follow one another: in a frame of 4 pixels, pixel 1 has its samples at 1, 5 and
        // 9, where the interleaved branch reads 3, 4 and 5.
        for (size_t i = 0; i < pixels; ++i) grey[i] = Grey(input[i], input[pixels + i], input[2 * pixels + i]);
    } else {
        for (size_t i = 0; i < pixels; ++i) grey[i] = Grey(input[3 * i], input[3 * i + 1], input[3 * i + 2]);
    }
    return compressToOutput(grey.data(), format.height, format.width, output, outputSize);
}

bool TojRaw24bitToLossy8bitEngine::DecodeFrame(const TojFrameFormat& format, const uint8_t* stream,
                                               size_t streamSize, uint8_t* output, size_t outputSize) const {
    if (!validEightBit(format) || outputSize < format.FrameBytes() || !stream) return false;
    if (format.samplesPerPixel == 1 || !format.planar)
        return decompressInto(stream, streamSize, format.height, format.width, format.samplesPerPixel, output);
    // libjpeg delivers interleaved rows, so planar output needs this intermediate frame; output is
    // written only after the whole stream has decoded.
    std::vector<uint8_t> rgb(size_t(format.FrameBytes()));
    if (!decompressInto(stream, streamSize, format.height, format.width, 3, rgb.data())) return false;
    TojRLEEngine::ToPlanar(rgb.data(), rgb.size(), output);
    return true;
}

int64_t TojRaw24bitToLossy8bitEngine::Compress(int32_t height, int32_t width, const uint8_t* rgb, uint8_t* output,
                                               size_t outputSize) const {
    const TojFrameFormat format = TojFrameFormat::RGB(width, height);
    // The input size is derived from the format, so rgb must really hold height x width x 3 bytes.
    return EncodeFrame(format, rgb, size_t(format.FrameBytes()), output, outputSize);
}

bool TojRaw24bitToLossy8bitEngine::DecompressRGB(int32_t rows, int32_t columns, const uint8_t* stream,
                                                 size_t streamSize, TojJpegColour colour, uint8_t* output,
                                                 size_t outputSize) const {
    const TojFrameFormat format = TojFrameFormat::RGB(columns, rows);
    if (!format.Valid() || outputSize < format.FrameBytes() || !stream || !output) return false;
    return decompressInto(stream, streamSize, rows, columns, 3, output, colour);
}

bool TojRaw24bitToLossy8bitEngine::Decompress(int32_t rows, int32_t columns, size_t streamSize,
                                              const uint8_t* stream, uint8_t* output, size_t outputSize) const {
    return DecodeFrame(TojFrameFormat::RGB(columns, rows), stream, streamSize, output, outputSize);
}

}  // namespace NUV_dicom
