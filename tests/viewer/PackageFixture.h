/*
 * Lets a package run without files, threads or windows. A Series builds the patient tree and its
 * records, and Load moves both into the package, after which the Series is spent. The package asks
 * FakeMaker for image objects, whose ports request frames when shown. FakeLoadQueue must be bound
 * with Listen before that; it then holds the requests until a test delivers them, or answers
 * within the request when Now is set. Records, ports and tables are passed around as plain
 * pointers, so their owners must live until the deliveries are done.
 */
#pragma once
// Image objects for package tests: fakes of the show port and the image
// object around the real view geometry, frame selection, window/level,
// lookup table and grey pixel buffer; a measurement list that records what
// it is told; a maker of such objects; a load queue that keeps the frame and
// lookup-table requests and delivers them when told; and series records.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/uPatientList.h"
#include "platform/Timer.h"
#include "viewer/packages/uAvailableDicomObject.h"
#include "viewer/packages/uDicomPackage.h"
#include "viewer/pixels/uDicomProcessing.h"
#include "viewer/pixels/uLUTProcessing.h"
#include "viewer/mpr/uMPRProcessing.h"
#include "viewer/pixels/uMonochromBuffer.h"
#include "viewer/pixels/uMultiFrame.h"
#include "viewer/pixels/uScreenBuffer.h"
#include "viewer/pixels/uWindowLevel.h"

namespace packagetest {

using namespace viewer;
using NUV_dicom::TeqPatientContainerNode;
using NUV_dicom::TeqSeriesContainer;
using NUV_dicom::TeqStudyContainerNode;

// Holds the values a package reads and writes, without geometry or drawing. Tests set Count and
// LinePixels directly to pretend that something was measured.
class FakeMeasurement : public TyxMeasurementBasis {
public:
    explicit FakeMeasurement(bool grey) : Grey(grey) {}

    int32_t GetCount() const override { return Count; }
    int32_t GetKind() const override { return Kind; }
    // Kinds 1 to 4 are kept and anything else falls back to 1, so both 0 and 5 become 1.
    void SetKind(int32_t kind) override { Kind = kind < 1 || kind > 4 ? 1 : kind; }
    void SetMonochrome(bool monochrome) override { Monochrome = monochrome; }
    bool IsMonochromeImage() const override { return Grey; }
    // Judged by the kind now selected, as single measurements are not kept: changing Kind also
    // changes this answer.
    bool IsCurrentLine() const override { return Count > 0 && Kind == 1; }
    std::string GetUnit() const override { return Unit; }
    float GetRowSpacing() const override { return RowSpacing; }
    float GetColumnSpacing() const override { return ColumnSpacing; }
    void SetSpacing(float rowSpacing, float columnSpacing, const std::string& unit) override {
        // A spacing of zero or less becomes 1 for its own axis only. The unit is taken over in
        // either case.
        RowSpacing = rowSpacing > 0 ? rowSpacing : 1.0f;
        ColumnSpacing = columnSpacing > 0 ? columnSpacing : 1.0f;
        Unit = unit;
    }
    // A current line of LinePixels pixels.
    void Calibrate(float length, const std::string& unit) override {
        // A length of 25 over the 50 pixels of the default line gives a spacing of 0.5. Without a
        // current line the divisor is -1, so a positive length turns negative and SetSpacing
        // resets both axes to 1, though the unit still changes.
        const float s = length / (IsCurrentLine() ? LinePixels : -1.0f);
        SetSpacing(s, s, unit);
    }
    void DeleteCurrent() override {
        if (Count > 0) --Count;
    }
    void ClearAll() override { Count = 0; }
    // Mouse calls are only written down and never change Count; a test that needs a measurement
    // has to set it.
    void MouseDown(int32_t x, int32_t y) override { Events.push_back("down " + std::to_string(x) + "," + std::to_string(y)); }
    void MouseMove(int32_t dx, int32_t dy) override {
        Events.push_back("move " + std::to_string(dx) + "," + std::to_string(dy));
    }
    void MouseUp() override { Events.push_back("up"); }

    bool Grey;
    int32_t Count = 0;
    int32_t Kind = 1;
    bool Monochrome = false;
    float RowSpacing = 1.0f, ColumnSpacing = 1.0f, LinePixels = 50.0f;
    std::string Unit = "pix";
    std::vector<std::string> Events;
};

// A show port of one grey or colour image; grey images get a window/level
// and a real grey pixel buffer, colour ones neither.
class FakePort : public TukShowPortBasis {
public:
    // Geometry copies the record's columns and rows here, so later changes to the record do not
    // reach it by themselves.
    FakePort(TeqDICOMFileInfo* record, TyxScreenBuffer* screen, const TyxLUTProcessing* table)
        : Geometry(record->Columns, record->Rows, false),
          Frames(record),
          Measurement(record->Photometric == kMonochrome1 || record->Photometric == kMonochrome2) {
        // Colour images stop here, with window/level and buffer left null. Callers of those two
        // getters have to expect that.
        if (!Measurement.Grey) return;
        WindowLevel = std::make_unique<TyxWindowLevel>();
        WindowLevel->Initialise(record, &Geometry, table);
        // The buffer is given this port, so it comes after the geometry, frames and window/level
        // that the port hands out.
        Buffer = std::make_unique<TyxMonochromBuffer>(record, this, screen, table);
        // The cast is unchecked: a grey record must really be of the derived type, although the
        // parameter is the base type.
        Buffer->SetPixelRepresentation(static_cast<TojDICOMFileInfoWithPixelRepresentation*>(record)->PixelRepresentation);
        FBindPixelsBuffer(Buffer.get());
    }

    TyxDicomProcessingBasis* GetDicomProcessing() override { return &Geometry; }
    TyxMultiFrame* GetMultiFrame() override { return &Frames; }
    TyxWindowLevel* GetWindowLevel() override { return WindowLevel.get(); }
    TyxMeasurementBasis* GetMeasurement() override { return &Measurement; }
    TyxPixelsBuffer* GetPixelsBuffer() override { return Buffer.get(); }
    void SetZoomMode(int32_t mode) override {
        ZoomMode = mode;
        Geometry.SetZoomMode(mode);
    }
    void Update() override { ++Updates; }

    // The repaint of a canvas of this size: the buffer asks for its frame
    // when it does not hold it.
    bool Show(int32_t width = 64, int32_t height = 64) {
        // A port without a buffer has nothing to request and answers false.
        if (Buffer == nullptr) return false;
        // Takes the same path as a repaint: the geometry turns the canvas size into the visible
        // part of the image, and the buffer's answer for that rectangle is passed on.
        const TRect rect = Geometry.ComputeVisibleRect(width, height);
        return Buffer->SetVisibleRect(rect.left, rect.top, rect.right, rect.bottom);
    }

    TyxDicomProcessingUsual Geometry;
    TyxMultiFrame Frames;
    FakeMeasurement Measurement;
    std::unique_ptr<TyxWindowLevel> WindowLevel;
    // Declared last of the parts it works with, so it is destroyed before the geometry, frames and
    // window/level.
    std::unique_ptr<TyxMonochromBuffer> Buffer;
    // -1 until a zoom mode has been set through the port.
    int32_t ZoomMode = -1;
    int32_t Updates = 0;
};

class FakeImage : public TyxAvailableDicomObjectBasis {
public:
    FakeImage(TojDICOMFileInfoWithPixelRepresentation* record, TyxScreenBuffer* screen) : Record(record) {
        const bool grey = record->Photometric == kMonochrome1 || record->Photometric == kMonochrome2;
        // A table needs a grey image and a nonzero entry count, so GetLUTProcessing can answer
        // null. The port below is built without a table in either case.
        if (grey && record->LutEntryCount != 0) Table = std::make_unique<TyxLUTProcessing>(record);
        Port = std::make_unique<FakePort>(record, screen, nullptr);
    }

    TukShowPortBasis* GetShowPort() override { return Port.get(); }
    TeqDICOMFileInfo* GetFileInfo() override { return Record; }
    TyxLUTProcessing* GetLUTProcessing() override { return Table.get(); }

    // The table's bytes are in its memory.
    void UpdateLUTProcessing() override {
        // Only marks the table as loaded. The entries must already be in its memory, which is why
        // DeliverTables writes them before calling this.
        if (Table != nullptr) Table->SetLoaded();
    }

    // Borrowed from the package's record list and must outlive the image.
    TojDICOMFileInfoWithPixelRepresentation* Record;
    std::unique_ptr<TyxLUTProcessing> Table;
    std::unique_ptr<FakePort> Port;
};

// An unchecked cast, valid for images from MakeUsual and MakeMPRContainer. A FakePlane is a
// different class and must not be passed here or to PortOf.
inline FakeImage* Fake(TyxAvailableDicomObjectBasis* image) { return static_cast<FakeImage*>(image); }
inline FakePort* PortOf(TyxAvailableDicomObjectBasis* image) { return Fake(image)->Port.get(); }

// A grey buffer whose display state a test sets.
class StatedBuffer : public TyxMonochromBuffer {
public:
    using TyxMonochromBuffer::TyxMonochromBuffer;
    // Writes the fields directly instead of going through SetVisibleRect, so a test can set any
    // zoom and rectangle without causing a frame request.
    void SetDisplayState(float zoom, const TRect& rect) {
        FZoom = zoom;
        FRect = rect;
    }
};

class FakePlanePort : public FakePort {
public:
    FakePlanePort(TeqDICOMFileInfo* record, TyxScreenBuffer* screen, const TyxLUTProcessing* table)
        : FakePort(record, screen, table) {
        // For a colour record the base made no buffer, so none is replaced and Stated stays null.
        if (Buffer == nullptr) return;
        auto stated = std::make_unique<StatedBuffer>(record, this, screen, table);
        // The plain pointer is taken before ownership moves to Buffer, and stays valid as long as
        // Buffer keeps this object.
        Stated = stated.get();
        Buffer = std::move(stated);
        // The assignment above destroyed the buffer that the base constructor had bound, so the
        // binding has to be renewed or it would point to freed memory.
        FBindPixelsBuffer(Buffer.get());
    }
    // Clearing WithBuffer makes the port look like one without a buffer, while the buffer itself
    // and Stated stay alive.
    TyxPixelsBuffer* GetPixelsBuffer() override { return WithBuffer ? Buffer.get() : nullptr; }
    StatedBuffer* Stated = nullptr;
    bool WithBuffer = true;
};

// A plane over the source slices with its own record (the first source's,
// one frame) and the real slicing of its kind.
class FakePlane : public TyxAvailableDicomObjectMPR {
public:
    // Shapes the record first and then builds the port and the slicing from it. The order matters,
    // because the port's geometry copies the size on construction.
    FakePlane(int32_t kind, TyxScreenBuffer* screen, const TyxImageList* sources) : Kind(kind) {
        std::vector<const TeqDICOMFileInfo*> images;
        for (const auto& source : *sources) images.push_back(source->GetFileInfo());
        // Copied, so the changes below do not touch the source's record. With no sources the
        // record keeps its default values.
        if (!images.empty()) Record = *static_cast<const TojDICOMFileInfoWithPixelRepresentation*>(images[0]);
        // The plane is computed from its sources, so the copied file name and the frame offsets
        // and lengths must not lead to the first slice's file.
        Record.FileName.clear();
        Record.FrameCount = 1;
        Record.FrameLengths.clear();
        Record.FrameOffsets.clear();
        // With 20 slices of 512 columns by 400 rows, the axial plane stays 512 x 400, the coronal
        // one becomes 512 x 20 and the sagittal one 400 x 20.
        if (kind != kAxial) Record.Rows = int32_t(images.size());
        if (kind == kSagittal) Record.Columns = images.empty() ? 0 : images[0]->Rows;
        Port = std::make_unique<FakePlanePort>(&Record, screen, nullptr);
        // Exactly one of the three kinds matches; any other kind leaves Slicing null. The slicing
        // gets a pointer to this plane's own record, not to a source's.
        if (kind == kAxial) Slicing = std::make_unique<TyxMPRProcessingTop>(images, &Record);
        if (kind == kCoronal) Slicing = std::make_unique<TyxMPRProcessingFront>(images, &Record);
        if (kind == kSagittal) Slicing = std::make_unique<TyxMPRProcessingSide>(images, &Record);
    }

    TukShowPortBasis* GetShowPort() override { return Port.get(); }
    TeqDICOMFileInfo* GetFileInfo() override { return &Record; }
    TyxMPRProcessing* GetMPRProcessing() override { return Slicing.get(); }
    void SetRowCount(int32_t rows) override {
        // Counted before the axial return, so a test also sees the calls that change nothing.
        ++RowCountCalls;
        if (Kind == kAxial) return;
        // Record and geometry each hold the height, so both must change together.
        Record.Rows = rows;
        Port->Geometry.SetSourceHeight(rows);
    }

    int32_t Kind;
    int32_t RowCountCalls = 0;
    // Declared above Port and Slicing, which were given its address, so it is destroyed after
    // them.
    TojDICOMFileInfoWithPixelRepresentation Record;
    std::unique_ptr<FakePlanePort> Port;
    std::unique_ptr<TyxMPRProcessing> Slicing;
};

class FakeMaker : public TyxAvailableDicomObjectMaker {
public:
    std::unique_ptr<TyxAvailableDicomObjectBasis> MakeUsual(TojDICOMFileInfoWithPixelRepresentation* record,
                                                            TyxScreenBuffer* screen) override {
        // Made counts usual images and containers together. Planes are not counted here; their
        // kinds are listed in Kinds in the order requested.
        ++Made;
        return std::make_unique<FakeImage>(record, screen);
    }
    std::unique_ptr<TyxAvailableDicomObjectBasis> MakeMPRContainer(TojDICOMFileInfoWithPixelRepresentation* record,
                                                                   TyxScreenBuffer* screen) override {
        ++Made;
        return std::make_unique<FakeImage>(record, screen);
    }
    std::unique_ptr<TyxAvailableDicomObjectMPR> MakeMPRPlane(int32_t kind, TyxScreenBuffer* screen,
                                                             const TyxImageList* sources) override {
        Kinds.push_back(kind);
        return std::make_unique<FakePlane>(kind, screen, sources);
    }
    std::vector<int32_t> Kinds;
    int32_t Made = 0;
};

// Keeps the requests of a package and hands bytes back when told.
class FakeLoadQueue {
public:
    // One waiting frame request. The ticket is handed back with the bytes so that the buffer can
    // match the delivery to its request; the port is borrowed and must still exist by then.
    struct Frame {
        std::string path;
        int32_t offset, length;
        TukShowPortBasis* port;
        uint64_t ticket;
    };
    struct Table {
        std::string path;
        int32_t offset, length;
        TyxAvailableDicomObjectBasis* image;
        // The table's own memory, which DeliverTables writes into directly, so the image has to
        // live until then.
        uint16_t* memory;
    };

    void Listen(TyxDicomPackageBasis& package) {
        package.OnLoadFilePart.Set<&FakeLoadQueue::FOnFrame>(this);
        package.OnLoadFilePartWithProgress.Set<&FakeLoadQueue::FOnTable>(this);
    }
    // Fills each waiting table with entries 0, 1, 2 ... and marks it loaded.
    void DeliverTables() {
        std::vector<Table> tables;
        // Emptying the member first means that a request made during delivery is kept for the next
        // call and does not disturb this loop.
        tables.swap(Tables);
        for (Table& t : tables) {
            // The length is in bytes and an entry takes two, so a length of 512 fills entries 0 to
            // 255.
            for (int32_t i = 0; i < t.length / 2; ++i) t.memory[i] = uint16_t(i);
            Fake(t.image)->UpdateLUTProcessing();
        }
    }
    // Every waiting frame gets a frame of `value` bytes; answers how many
    // deliveries the buffers took.
    int32_t DeliverFrames(uint8_t value = 7) {
        int32_t taken = 0;
        std::vector<Frame> frames;
        frames.swap(Frames);  // a delivery may ask for more
        for (const Frame& f : frames) {
            // The block has exactly the length requested, with the same value in every byte, so a
            // test can recognise the frame by any one of them.
            const std::vector<uint8_t> bytes(size_t(f.length), value);
            TyxPixelsBuffer* buffer = f.port->GetPixelsBuffer();
            // A port without a buffer, or a buffer that turns the ticket down, is left out of the
            // count. The request is gone either way, as the list was emptied above.
            if (buffer != nullptr && buffer->DeliverFrame(f.ticket, bytes.data(), bytes.size())) ++taken;
        }
        return taken;
    }

    std::vector<Frame> Frames;
    std::vector<Table> Tables;
    // Deliver within the request instead of keeping it.
    bool Now = false;
    // Sums the deliveries taken within requests, whose results have no caller to return to.
    int32_t TakenNow = 0;

private:
    void FOnFrame(const std::string& path, int32_t offset, int32_t length, TukShowPortBasis* port, uint64_t ticket,
                  TeqSeriesContainerNode*) {
        Frames.push_back({path, offset, length, port, ticket});
        // The request is stored first, because DeliverFrames works from the list. The value 3
        // differs from the default 7, so a test can tell an immediate frame from a later one.
        if (Now) TakenNow += DeliverFrames(3);
    }
    void FOnTable(const std::string& path, int32_t offset, int32_t length, TyxAvailableDicomObjectBasis* image,
                  uint16_t* memory, TeqSeriesContainerNode*) {
        Tables.push_back({path, offset, length, image, memory});
        // Fills the table before the request returns, so the package finds it loaded straight
        // away.
        if (Now) DeliverTables();
    }
};

// A patient with one study and one series of the modality; the records hang
// under the series (not owned by it: the package owns them).
struct Series {
    explicit Series(const std::string& modality, const std::string& folder = "/data/series/") {
        patient = std::make_unique<TeqPatientContainerNode>();
        TeqStudyContainerNode* study = patient->AddStudy(std::make_unique<TeqStudyContainerNode>());
        // The study owns the series and the patient owns the study. The plain pointer survives the
        // move in Load, because only the owning pointer to the patient moves, not the nodes.
        node = study->AddSeries(std::make_unique<TeqSeriesContainerNode>(0, 0));
        node->SetField(TeqSeries::Modality, modality);
        node->Folder = folder;
    }
    using TeqSeries = TeqSeriesContainer;

    // A grey record of columns x rows 16-bit samples with `frames` native frames.
    TojDICOMFileInfoWithPixelRepresentation& Add(int32_t frames = 1, int32_t columns = 8, int32_t rows = 8,
                                                  int32_t bytes = 2) {
        auto record = std::make_unique<TojDICOMFileInfoWithPixelRepresentation>();
        // Named after the number of records so far: IM0, IM1 and so on, which keeps the paths
        // apart within a series.
        record->FileName = "IM" + std::to_string(records.size());
        record->Columns = columns;
        record->Rows = rows;
        record->BytesPerSample = bytes;
        // All bits of a sample count as used: 16 for two bytes, 8 for one.
        record->BitsStored = bytes * 8;
        record->SamplesPerPixel = 1;
        record->Photometric = kMonochrome2;
        record->ModalityIndex = 3;
        record->PlanarConfiguration = 0;
        record->ImageType = "ORIGINAL\\PRIMARY\\AXIAL";
        record->FrameCount = frames;
        const int32_t size = columns * rows * bytes;
        for (int32_t f = 0; f < frames; ++f) {
            // Frames follow each other without gaps. With the default 8 x 8 x 2 = 128 bytes, three
            // frames start at 1000, 1128 and 1256, so a test can tell from a request's offset
            // which frame was wanted.
            record->FrameOffsets.push_back(1000 + f * size);
            record->FrameLengths.push_back(size);
        }
        // The link back to the series is set by hand, since adding a record to the list does not
        // attach it to the node.
        record->Owner = node;
        records.push_back(std::move(record));
        // The record is held by pointer, so this reference stays valid when further records are
        // added and the list grows.
        return *records.back();
    }

    std::unique_ptr<TeqPatientContainerNode> patient;
    TeqSeriesContainerNode* node;
    TyxRecordList records;
};

// Hands the series to the package.
inline void Load(TyxDicomPackageBasis& package, Series& series) {
    package.SetDicomFileInfoList(std::move(series.patient), std::move(series.records));
}

}  // namespace packagetest
