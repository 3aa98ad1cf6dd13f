// dicomtool frames FILE OUTDIR: decodes every frame of a file and writes it
// to OUTDIR as frame0000.raw, frame0001.raw, ...: samples little endian at
// the width Bits Allocated gives, colour interleaved (R G B ...). Prints one
// line per frame: its file name, rows, columns, samples per pixel and bits
// allocated, tab-separated. Encapsulated data sets are first converted
// into explicit VR little endian, which decodes their frames.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Command.h"
#include "dicom/factories/uFactoryHolders.h"
#include "dicom/factories/uFileObject.h"
#include "dicom/factories/uTransferSyntax.h"
#include "platform/Text.h"

namespace {

using namespace NUV_dicom;

struct ImageLayout {
    uint32_t rows = 0, columns = 0, samples = 1, bitsAllocated = 0, planar = 0, frames = 1;
    uint64_t FrameSize() const { return uint64_t{rows} * columns * samples * (bitsAllocated / 8); }
};

std::optional<uint32_t> UShortOf(const TurDDESet<iDDE>& set, TDicomTag tag) {
    const iDDE* element = set.Find(tag);
    if (element == nullptr || element->GetValueSize() < 2) return std::nullopt;
    uint16_t value = 0;
    element->GetUShortAt(value, 0);
    return value;
}

// The layout of the pixel data, or an error text.
std::string ReadLayout(const TurDDESet<iDDE>& set, ImageLayout& layout) {
    const auto rows = UShortOf(set, tags::Rows), columns = UShortOf(set, tags::Columns);
    const auto bits = UShortOf(set, tags::BitsAllocated);
    if (!rows || !columns || !bits) return "no rows, columns or bits allocated";
    layout.rows = *rows;
    layout.columns = *columns;
    layout.bitsAllocated = *bits;
    layout.samples = UShortOf(set, tags::SamplesPerPixel).value_or(1);
    layout.planar = UShortOf(set, tags::PlanarConfiguration).value_or(0);
    if (const iDDE* frames = set.Find(tags::NumberOfFrames)) {
        const std::optional<int32_t> count = platform::parseInt32(platform::trim(frames->GetText()));
        if (!count || *count < 1) return "number of frames \"" + frames->GetText() + "\" is not a positive integer";
        layout.frames = static_cast<uint32_t>(*count);
    }
    if (layout.bitsAllocated == 0 || layout.bitsAllocated % 8 != 0)
        return "bits allocated " + std::to_string(layout.bitsAllocated) + " is not a whole number of bytes";
    return "";
}

// Planar colour (all R, all G, all B) made interleaved.
std::vector<uint8_t> Interleaved(const uint8_t* frame, const ImageLayout& layout) {
    const uint32_t width = layout.bitsAllocated / 8;
    const uint32_t pixels = layout.rows * layout.columns;
    std::vector<uint8_t> out(layout.FrameSize());
    for (uint32_t p = 0; p < pixels; ++p)
        for (uint32_t s = 0; s < layout.samples; ++s)
            for (uint32_t b = 0; b < width; ++b)
                out[(p * layout.samples + s) * width + b] = frame[(s * pixels + p) * width + b];
    return out;
}

int Fail(const std::string& message) {
    std::cerr << "dicomtool frames: " << message << '\n';
    return 1;
}

int runFrames(const dicomtool::Args& args) {
    if (args.size() != 2) return dicomtool::usageError("frames");
    TurDicomFileObject file;
    if (const std::string error = file.Load(args[0]); !error.empty()) return Fail(error);
    // Native data sets are read as they are (big-endian samples reversed
    // below); encapsulated ones are converted into explicit VR little
    // endian, which decodes their frames.
    TurDDESet<iDDE>* set = &file.DataSet;
    std::unique_ptr<TurIOD> converted;
    const uint8_t code = file.GetTransferSyntax();
    const bool bigEndian = code == TransferSyntax::ExplicitBigEndian;
    if (code >= TransferSyntax::JpegLossless) {
        const TurIODFactory target(TransferSyntax::ExplicitLittleEndian);
        converted.reset(target.GetFactory()->NewIOD());
        if (!target.GetFactory()->CopyIOD(converted.get(), &file.DataSet))
            return Fail("the data set cannot be converted into explicit VR little endian");
        set = converted.get();
    }
    ImageLayout layout;
    if (const std::string error = ReadLayout(*set, layout); !error.empty()) return Fail(error);
    const iDDE* pixels = set->Find(tags::PixelData);
    const uint8_t* bytes = pixels != nullptr ? pixels->GetBuffer() : nullptr;
    if (bytes == nullptr) return Fail("no native pixel data");
    const uint64_t frameSize = layout.FrameSize();
    if (frameSize == 0 || uint64_t{pixels->GetValueSize()} < frameSize * layout.frames)
        return Fail("the pixel data holds " + std::to_string(pixels->GetValueSize()) + " bytes, fewer than " +
                    std::to_string(layout.frames) + " frames of " + std::to_string(frameSize));
    const std::filesystem::path folder(args[1]);
    for (uint32_t f = 0; f < layout.frames; ++f) {
        const uint8_t* frame = bytes + f * frameSize;
        std::vector<uint8_t> out = layout.planar == 1 && layout.samples > 1
                                       ? Interleaved(frame, layout)
                                       : std::vector<uint8_t>(frame, frame + frameSize);
        // Samples of a big-endian data set are stored whole in that order,
        // whatever their width.
        if (bigEndian)
            for (size_t at = 0; at < out.size(); at += layout.bitsAllocated / 8)
                std::reverse(out.begin() + static_cast<std::ptrdiff_t>(at),
                             out.begin() + static_cast<std::ptrdiff_t>(at + layout.bitsAllocated / 8));
        char name[32];
        std::snprintf(name, sizeof name, "frame%04u.raw", f);
        std::ofstream stream(folder / name, std::ios::binary);
        stream.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
        if (!stream) return Fail("cannot write " + (folder / name).string());
        std::cout << name << '\t' << layout.rows << '\t' << layout.columns << '\t' << layout.samples << '\t'
                  << layout.bitsAllocated << '\n';
    }
    return 0;
}

const dicomtool::Command reg{"frames", "FILE OUTDIR", runFrames};

}  // namespace
