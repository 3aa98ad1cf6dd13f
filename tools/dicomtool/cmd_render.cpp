// dicomtool render FILE OUT [--frame N] [--wl CENTER,WIDTH] [--zoom Z]
//     [--rotate 0|90|180|270] [--flip h|v] [--size WxH]
// renders one frame of an image through the viewer's pixel buffer, view
// geometry and window into the screen buffer and writes what it holds, top
// row first: a PGM file for grey images, a PPM file (red, green, blue) for
// RGB and YBR_FULL ones. The canvas is the zoomed image unless --size
// gives one; the window is the file's first one, else the full stored range;
// turns are clockwise. The tool plays the show port and the load queue: its
// record comes from the data set and the frame bytes from the file's frames.
//
// dicomtool pixel FILE X Y prints the modality value at image point (X, Y)
// of the first frame, or "none".
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Command.h"
#include "catalogue/uDICOMFileInfo.h"
#include "dicom/factories/uFactoryHolders.h"
#include "dicom/factories/uFileObject.h"
#include "dicom/factories/uPixelDataElements.h"
#include "dicom/factories/uTransferSyntax.h"
#include "dicom/objects/uTags.h"
#include "platform/Text.h"
#include "viewer/pixels/uDicomProcessing.h"
#include "viewer/pixels/uMonochromBuffer.h"
#include "viewer/pixels/uMultiFrame.h"
#include "viewer/pixels/uScreenBuffer.h"
#include "viewer/pixels/uThreeChanelGroup.h"
#include "viewer/pixels/uWindowLevel.h"

namespace {

using namespace NUV_dicom;
using namespace viewer;

// Thrown by Image's constructor and by Show. runRender and runPixel catch it and turn the text
// into an error line and status 1.
struct Failure {
    std::string text;
};

// Gives nothing for an element that is missing or holds fewer than two bytes, so callers can tell
// an absent value from a stored 0 and choose their own default with value_or.
std::optional<uint16_t> UShortOf(const TurDDESet<iDDE>& set, TDicomTag tag) {
    const iDDE* element = set.Find(tag);
    if (element == nullptr || element->GetValueSize() < 2) return std::nullopt;
    uint16_t value = 0;
    element->GetUShortAt(value, 0);
    return value;
}

// The index-th number of a decimal-string element.
std::optional<double> NumberOf(const TurDDESet<iDDE>& set, TDicomTag tag, uint32_t index = 0) {
    // Nothing is returned for a missing element, an index past its last value, or a text that is
    // not wholly a finite number. With the value "40\-600", index 1 gives -600 and index 2 gives
    // nothing; "40x" is refused because strtod stops before the end.
    const iDDE* element = set.Find(tag);
    if (element == nullptr || element->GetValueSize() == 0 || index >= element->GetCount()) return std::nullopt;
    const std::string text = platform::trim(element->GetValueText(index));
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !std::isfinite(value)) return std::nullopt;
    return value;
}

// One image of the file: its record, its frames back to back, and the
// view objects of a show port.
class Image : public TyxPixelsBufferOwner {
public:
    // Loads the file, fills Record, lays the frames out in FBytes and wires up the view objects,
    // but renders nothing. Throws Failure for a file this tool cannot show.
    explicit Image(const std::string& fileName);

    TyxDicomProcessingBasis* GetDicomProcessing() override { return Geometry.get(); }
    TyxMultiFrame* GetMultiFrame() override { return Frames.get(); }
    TyxWindowLevel* GetWindowLevel() override { return &WindowLevel; }

    // Renders the visible rectangle of a canvas; the frame is read first.
    void Show(int32_t canvasWidth, int32_t canvasHeight);

    // The view objects below are given pointers to Record, to each other and to this object, so an
    // Image must stay where it was built. Members are destroyed in reverse order, so Buffer goes
    // before the screen, window, frames, geometry and record it was built with.
    TojDICOMFileInfoWithPixelRepresentation Record;
    std::unique_ptr<TyxDicomProcessingUsual> Geometry;
    std::unique_ptr<TyxMultiFrame> Frames;
    TyxWindowLevel WindowLevel;
    TyxScreenBuffer Screen;
    std::unique_ptr<TyxPixelsBuffer> Buffer;
    // True for the two three-sample kinds; runRender needs it to choose between a PGM and a PPM
    // file.
    bool Colour = false;

private:
    // The load queue: one request waits until Show hands its bytes over.
    void FOnRequestFrame(const std::string& path, int32_t offset, int32_t length, uint64_t ticket,
                         TeqSeriesContainerNode* series);

    std::vector<uint8_t> FBytes;  // the frames back to back
    struct Request {
        int32_t offset, length;
        uint64_t ticket;
    };
    // Holds one request at most: a newer one replaces it, and Show empties it when it takes the
    // request.
    std::optional<Request> FPending;
};

Image::Image(const std::string& fileName) {
    TurDicomFileObject file;
    if (const std::string error = file.Load(fileName); !error.empty()) throw Failure{error};
    const uint8_t syntax = file.GetTransferSyntax();
    const TurIOD& set = file.DataSet;
    const auto rows = UShortOf(set, tags::Rows), columns = UShortOf(set, tags::Columns);
    const auto bits = UShortOf(set, tags::BitsAllocated);
    // These three have no usable default. The zero test also keeps the frame size computed below
    // from being 0 because of an empty image.
    if (!rows || !columns || !bits || *rows == 0 || *columns == 0) throw Failure{"no rows, columns or bits allocated"};
    Record.FileName = fileName;
    Record.Rows = *rows;
    Record.Columns = *columns;
    Record.BytesPerSample = *bits / 8;
    // Missing values are derived from those already known: with 16 bits allocated and nothing else
    // given, 16 bits are stored and the high bit is 15; with 12 stored it is 11.
    Record.BitsStored = UShortOf(set, tags::BitsStored).value_or(*bits);
    Record.HighBit = UShortOf(set, tags::HighBit).value_or(uint16_t(Record.BitsStored - 1));
    Record.SamplesPerPixel = UShortOf(set, tags::SamplesPerPixel).value_or(1);
    Record.PlanarConfiguration = UShortOf(set, tags::PlanarConfiguration).value_or(0);
    Record.PixelRepresentation = UShortOf(set, tags::PixelRepresentation).value_or(0);
    const iDDE* photometric = set.Find(tags::PhotometricInterpretation);
    Record.Photometric =
        TeqDICOMFileInfo::PhotometricKind(photometric != nullptr ? platform::trim(photometric->GetText()) : "");
    Record.RescaleIntercept = float(NumberOf(set, tags::RescaleIntercept).value_or(0.0));
    Record.RescaleSlope = float(NumberOf(set, tags::RescaleSlope).value_or(1.0));
    for (uint32_t w = 0; w < uint32_t(TeqDICOMFileInfo::kMaxWindows); ++w) {
        const auto centre = NumberOf(set, tags::WindowCenter, w), width = NumberOf(set, tags::WindowWidth, w);
        // A window needs both its numbers, and the first incomplete pair ends the list, so
        // WindowCount always covers a run without gaps. Centres "40\-600" with the single width
        // "400" give one window.
        if (!centre || !width) break;
        Record.WindowCenters[w] = *centre;
        Record.WindowWidths[w] = *width;
        Record.WindowCount = int32_t(w + 1);
    }
    int32_t frameCount = 1;
    // A missing element means one frame, but a text that is no number becomes 0 and is refused
    // below, not quietly treated as a single frame.
    if (const iDDE* frames = set.Find(tags::NumberOfFrames)) frameCount = platform::parseInt32Or(platform::trim(frames->GetText()), 0);
    if (frameCount < 1) throw Failure{"the number of frames is not a positive integer"};
    // Any syntax other than these three counts as uncompressed and takes the first branch below,
    // where the length of the pixel data is checked.
    Record.Compression = syntax == TransferSyntax::Rle            ? kCompressionRLE
                         : syntax == TransferSyntax::JpegLossless ? kLosslessJPEG
                         : syntax == TransferSyntax::JpegBaseline ? kBaselineJPEG
                                                                  : kUncompressed;
    const bool grey = Record.Photometric == kMonochrome1 || Record.Photometric == kMonochrome2;
    Colour = Record.Photometric == kPhotometricRGB || Record.Photometric == kYBRFull;
    if (!grey && !Colour)
        throw Failure{"photometric interpretation \"" +
                      (photometric != nullptr ? platform::trim(photometric->GetText()) : std::string()) +
                      "\" is not rendered: the program shows such images black"};
    if (grey && (Record.SamplesPerPixel != 1 || (Record.BytesPerSample != 1 && Record.BytesPerSample != 2)))
        throw Failure{"only grey images of 8 or 16 bits allocated are rendered"};
    if (Colour && (Record.SamplesPerPixel != 3 || Record.BytesPerSample != 1))
        throw Failure{"only colour images of three 8-bit samples are rendered"};

    const iDDE* pixels = set.Find(tags::PixelData);
    if (pixels == nullptr) throw Failure{"no pixel data"};
    Record.FrameCount = frameCount;
    if (Record.Compression == kUncompressed) {
        // Widening each factor first keeps the product from overflowing 32 bits. A 16-bit grey
        // frame of 512 x 512 takes 512 * 512 * 1 * 2 = 524288 bytes.
        const uint64_t frameSize = uint64_t(Record.Rows) * uint64_t(Record.Columns) *
                                   uint64_t(Record.SamplesPerPixel) * uint64_t(Record.BytesPerSample);
        const uint8_t* bytes = pixels->GetBuffer();
        // Only data that is too short is refused. Bytes after the last frame, such as a padding
        // byte, are allowed and are not copied.
        if (bytes == nullptr || pixels->GetValueSize() < frameSize * uint64_t(frameCount))
            throw Failure{"the pixel data is shorter than its frames"};
        FBytes.assign(bytes, bytes + frameSize * uint64_t(frameCount));
        // The samples of a big-endian data set are swapped into little-endian words.
        if (syntax == TransferSyntax::ExplicitBigEndian && Record.BytesPerSample == 2)
            for (size_t i = 0; i + 1 < FBytes.size(); i += 2) std::swap(FBytes[i], FBytes[i + 1]);
        for (int32_t f = 0; f < frameCount; ++f) {
            // Frames lie end to end without gaps, so with 524288 bytes a frame, frame 2 starts at
            // 1048576. These places are offsets into FBytes, not into the file.
            Record.FrameOffsets.push_back(int32_t(uint64_t(f) * frameSize));
            Record.FrameLengths.push_back(int32_t(frameSize));
        }
    } else {
        const auto frames = GatherFrames(*pixels, frameCount, Record.Compression != kCompressionRLE);
        // The count must match exactly, because Record.FrameCount is already set and each frame
        // needs its own entry in the offset and length lists.
        if (!frames || frames->size() != size_t(frameCount))
            throw Failure{"the encapsulated pixel data does not hold " + std::to_string(frameCount) + " frames"};
        for (const auto& frame : *frames) {
            // An RLE frame's place leaves its 64-byte header out.
            const int32_t header = Record.Compression == kCompressionRLE ? 64 : 0;
            // The offset is taken before the frame is appended, so FBytes.size() is still the
            // frame's start. An RLE frame of 564 bytes added at 1000 gets offset 1064 and length
            // 500; its header stays in FBytes but outside the recorded place.
            Record.FrameOffsets.push_back(int32_t(FBytes.size()) + header);
            Record.FrameLengths.push_back(int32_t(frame.size()) - header);
            FBytes.insert(FBytes.end(), frame.begin(), frame.end());
        }
    }
    Geometry = std::make_unique<TyxDicomProcessingUsual>(Record.Columns, Record.Rows, false);
    Geometry->SetZoomMode(TyxDicomProcessingBasis::kZoomFixed);
    Frames = std::make_unique<TyxMultiFrame>(&Record);
    // Window and geometry refer to each other, so the geometry has to exist before Initialise, and
    // it learns of the window only afterwards.
    WindowLevel.Initialise(&Record, Geometry.get(), nullptr);
    Geometry->SetWindowLevel(&WindowLevel);
    // Other photometric kinds were refused above, so the last branch receives only the two
    // monochrome ones.
    if (Record.Photometric == kPhotometricRGB)
        Buffer = std::make_unique<TyxRGBBuffer>(&Record, this, &Screen, nullptr);
    else if (Record.Photometric == kYBRFull)
        Buffer = std::make_unique<TyxYBRFullBuffer>(&Record, this, &Screen, nullptr);
    else
        Buffer = std::make_unique<TyxMonochromBuffer>(&Record, this, &Screen, nullptr);
    Buffer->SetPixelRepresentation(Record.PixelRepresentation);
    // Must be bound before the first Show, since this callback is the only way FPending is ever
    // filled.
    Buffer->OnRequestFrame.Set<&Image::FOnRequestFrame>(this);
    Buffer->AllocateMainBuffer();
    if (Buffer->GetMainBuffer() == nullptr) throw Failure{"no memory for the frame"};
}

// Only notes the request; the bytes are handed over later by Show, once SetVisibleRect has
// returned. The path and the series are ignored because this object holds the frames of a single
// file.
void Image::FOnRequestFrame(const std::string&, int32_t offset, int32_t length, uint64_t ticket,
                            TeqSeriesContainerNode*) {
    FPending = Request{offset, length, ticket};
}

// Passes the visible rectangle to the buffer and, if the buffer wants a frame, plays the load
// queue: it takes the noted request, checks it and delivers the bytes under the same ticket. Zoom,
// turns, window and frame number must be set before the call.
void Image::Show(int32_t canvasWidth, int32_t canvasHeight) {
    const TRect rect = Geometry->ComputeVisibleRect(canvasWidth, canvasHeight);
    // A true result ends the work with nothing to deliver. Otherwise the buffer must have raised
    // its request during this call, as FPending is examined straight after it.
    if (Buffer->SetVisibleRect(rect.left, rect.top, rect.right, rect.bottom)) return;
    if (!FPending) throw Failure{"the frame was not asked for"};
    // The request is copied and cleared before delivery, so it cannot be served twice and one
    // raised during delivery is not wiped out.
    const Request request = *FPending;
    FPending.reset();
    // The signs are tested before the casts: an offset of -1 with a length of 1 would wrap round
    // to a sum of 0 and pass. Adding in 64 bits keeps two large positive values from overflowing.
    if (request.offset < 0 || request.length < 0 || uint64_t(request.offset) + uint64_t(request.length) > FBytes.size())
        throw Failure{"the frame lies outside the pixel data"};
    Buffer->DeliverFrame(request.ticket, FBytes.data() + request.offset, size_t(request.length));
    // A buffer that is still black after delivery is taken as a failed decode, so no black picture
    // is written as if it were the image.
    if (Buffer->IsBlack()) throw Failure{"the frame cannot be decoded"};
}

// "W,H"-like pairs: two numbers around a separator.
template <typename T>
bool ParsePair(const std::string& text, char separator, T& first, T& second) {
    // Splits at the first separator, and both halves must be numbers to their last character:
    // "40,400" gives 40 and 400, while "1,2,3" fails on its second half. The outputs are written
    // only on success, and an integer T drops the fraction.
    const size_t at = text.find(separator);
    if (at == std::string::npos) return false;
    char* end = nullptr;
    const std::string a = text.substr(0, at), b = text.substr(at + 1);
    const double x = std::strtod(a.c_str(), &end);
    // strtod also ends at the terminator for an empty text, so the separate test for emptiness is
    // what refuses ",400".
    if (a.empty() || *end != '\0') return false;
    const double y = std::strtod(b.c_str(), &end);
    if (b.empty() || *end != '\0' || !std::isfinite(x) || !std::isfinite(y)) return false;
    first = T(x);
    second = T(y);
    return true;
}

int Fail(const std::string& command, const std::string& message) {
    std::cerr << "dicomtool " << command << ": " << message << '\n';
    return 1;
}

int runRender(const dicomtool::Args& args) {
    // After FILE and OUT the arguments come in pairs, so an odd count means an option without its
    // value. This check is what lets the loop below read args[i + 1].
    if (args.size() < 2 || args.size() % 2 != 0) return dicomtool::usageError("render");
    try {
        // The file is loaded before the options are looked at, because --frame is checked against
        // its frame count. An unreadable file is therefore reported ahead of a bad option.
        Image image(args[0]);
        std::optional<std::pair<double, double>> window;
        // -1 marks a canvas that was not given; --size accepts only 1 to 16384 for either side, so
        // it can never set this value.
        int32_t canvasWidth = -1, canvasHeight = -1;
        int32_t frame = 0, rotate = 0;
        std::string flip;
        float zoom = 1.0f;
        // The loop only checks and stores the options. They are applied afterwards in a fixed
        // order, so their order on the command line does not matter, and a repeated option takes
        // its last value.
        for (size_t i = 2; i < args.size(); i += 2) {
            const std::string& option = args[i];
            const std::string& value = args[i + 1];
            if (option == "--frame") {
                const auto n = platform::parseInt32(value);
                if (!n || *n < 0 || *n >= image.Frames->GetFrameCount())
                    return Fail("render", "frame " + value + " is not one of the file's " +
                                              std::to_string(image.Frames->GetFrameCount()) + " frames");
                frame = *n;
            } else if (option == "--wl") {
                double centre = 0, width = 0;
                if (!ParsePair(value, ',', centre, width)) return Fail("render", "bad window " + value);
                window = std::make_pair(centre, width);
            } else if (option == "--zoom") {
                char* end = nullptr;
                zoom = std::strtof(value.c_str(), &end);
                // The range is written as a negated "inside" test so that "nan", which strtof
                // accepts, is refused too: comparisons with it are false.
                if (value.empty() || *end != '\0' || !(zoom >= 0.1f && zoom <= 10.0f))
                    return Fail("render", "zoom " + value + " is not between 0.1 and 10");
            } else if (option == "--rotate") {
                if (value != "0" && value != "90" && value != "180" && value != "270")
                    return Fail("render", "rotation " + value + " is not 0, 90, 180 or 270");
                // Only the four texts checked above get here, so stoi cannot throw.
                rotate = std::stoi(value);
            } else if (option == "--flip") {
                if (value != "h" && value != "v") return Fail("render", "flip " + value + " is not h or v");
                flip = value;
            } else if (option == "--size") {
                if (!ParsePair(value, 'x', canvasWidth, canvasHeight) || canvasWidth <= 0 || canvasHeight <= 0 ||
                    canvasWidth > 16384 || canvasHeight > 16384)
                    return Fail("render", "bad canvas size " + value);
            } else {
                return dicomtool::usageError("render");
            }
        }
        image.Frames->SetFrame(frame);
        // Without --wl the window set up from the record stays in force. Fractions are cut off
        // here: a centre of 40.7 becomes 40.
        if (window) {
            image.WindowLevel.SetCentre(int32_t(window->first));
            image.WindowLevel.SetWidth(int32_t(window->second));
        }
        image.Geometry->SetZoom(zoom);
        // The turn comes before the flip. At 90 or 270 degrees the other order would give a
        // different picture.
        if (rotate == 90) image.Geometry->RotateRight();
        if (rotate == 180) image.Geometry->Rotate180();
        if (rotate == 270) image.Geometry->RotateLeft();
        if (flip == "h") image.Geometry->FlipHorizontal();
        if (flip == "v") image.Geometry->FlipVertical();
        // Done after the turn, since a quarter turn swaps the oriented sides. Rounding up keeps a
        // partly covered last column or row: 512 pixels at zoom 0.3 are 153.6, so the canvas is
        // 154 wide.
        if (canvasWidth < 0) {
            canvasWidth = int32_t(std::ceil(double(image.Geometry->GetOrientedWidth()) * image.Geometry->GetZoom()));
            canvasHeight = int32_t(std::ceil(double(image.Geometry->GetOrientedHeight()) * image.Geometry->GetZoom()));
        }
        image.Show(canvasWidth, canvasHeight);
        const int32_t width = image.Screen.GetRenderedWidth(), height = image.Screen.GetRenderedHeight();
        const int32_t step = image.Screen.GetRenderedBytesPerPixel();
        // Screen rows run bottom-up, a colour pixel blue, green, red.
        const size_t channels = image.Colour && step == 3 ? 3 : 1;
        std::vector<uint8_t> picture(size_t(width) * size_t(height) * channels);
        const uint8_t* screen = image.Screen.GetBytes();
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                // Row 0 of the picture is read from the last screen row: with a height of 4, y = 0
                // reads row 3. Rows are addressed as width times step bytes, with no padding
                // between them.
                const uint8_t* pixel = screen + (size_t(height - 1 - y) * size_t(width) + size_t(x)) * size_t(step);
                uint8_t* to = picture.data() + (size_t(y) * size_t(width) + size_t(x)) * channels;
                // Reverses the channel order, so to[0] is pixel[2], the red byte. With one channel
                // this is a plain copy.
                for (size_t c = 0; c < channels; ++c) to[c] = pixel[channels - 1 - c];
            }
        // Binary mode matters, since text mode on Windows would expand bytes of value 10 in the
        // picture.
        std::ofstream out(args[1], std::ios::binary);
        out << (channels == 3 ? "P6\n" : "P5\n") << width << ' ' << height << "\n255\n";
        out.write(reinterpret_cast<const char*>(picture.data()), std::streamsize(picture.size()));
        // A failed open also ends here, because the writes to such a stream do nothing and leave
        // it in its failed state.
        if (!out) return Fail("render", "cannot write " + args[1]);
        return 0;
    } catch (const Failure& failure) {
        return Fail("render", failure.text);
    }
}

int runPixel(const dicomtool::Args& args) {
    if (args.size() != 3) return dicomtool::usageError("pixel");
    const auto x = platform::parseInt32(args[1]), y = platform::parseInt32(args[2]);
    if (!x || !y) return dicomtool::usageError("pixel");
    try {
        Image image(args[0]);
        // Show delivers the frame that GetPixelValue is asked about, so it must come first. No
        // frame is chosen, which leaves the first one, and the canvas has the image's own size.
        image.Show(image.Record.Columns, image.Record.Rows);
        // X and Y may be any 32-bit integers, negative ones included; a point for which the buffer
        // has no value prints "none" and still returns 0.
        const std::optional<int32_t> value = image.Buffer->GetPixelValue(*x, *y);
        std::cout << (value ? std::to_string(*value) : std::string("none")) << '\n';
        return 0;
    } catch (const Failure& failure) {
        return Fail("pixel", failure.text);
    }
}

const dicomtool::Command renderCommand{
    "render", "FILE OUT [--frame N] [--wl CENTER,WIDTH] [--zoom Z] [--rotate 0|90|180|270] [--flip h|v] [--size WxH]",
    runRender};
const dicomtool::Command pixelCommand{"pixel", "FILE X Y", runPixel};

}  // namespace
