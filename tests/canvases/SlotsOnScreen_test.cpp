// A package shown in a slot, end to end on the offscreen screen: the display
// manager, Qt canvas managers in a stand-in canvas host, the real displayable
// objects and show ports, frames read from the file by a stand-in load
// queue; the canvas must hold what `dicomtool render` makes of the frame,
// with the orientation letters, measurements and lung CAD marks over it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "catalogue/uImageDicomFileInfo.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestSupport.h"
#include "tests/viewer/ToolFakes.h"
#include "canvases/TeqCanvasManagerBasis.h"
#include "viewer/packages/uAvailableDicomObjectUsual.h"
#include "viewer/packages/uDicomPackage.h"
#include "viewer/measurements/uLabelsOrientation.h"
#include "viewer/pixels/uMagnifier.h"
#include "viewer/packages/uMagnifierManager.h"
#include "viewer/packages/uMemoryManager.h"
#include "viewer/slots/uShowDicomPackageManager.h"

namespace {

namespace fs = std::filesystem;
using namespace tooltest;
using namespace testsupport;

// The canvas host: four ordinary and four MPR frames on one window.
class QtHost : public TurICanvas {
public:
    QtHost() {
        window.resize(1100, 900);
        for (int32_t slot = 1; slot <= 4; ++slot) {
            usual.push_back(std::make_unique<viewer::qt::TeqCanvasManagerUsual>(&window, 16, slot));
            mpr.push_back(std::make_unique<viewer::qt::TeqCanvasManagerMPR>(&window, slot));
            for (viewer::qt::TeqCanvasManagerProcess* frame :
                 {static_cast<viewer::qt::TeqCanvasManagerProcess*>(usual.back().get()),
                  static_cast<viewer::qt::TeqCanvasManagerProcess*>(mpr.back().get())}) {
                frame->SetLeft(((slot - 1) % 2) * 550);
                frame->SetTop(((slot - 1) / 2) * 450);
                frame->SetWidth(540);
                frame->SetHeight(440);
            }
            kinds[slot - 1] = 1;
        }
        window.show();
    }
    viewer::qt::TeqCanvasManagerProcess* Frame(int32_t slot) {
        return kinds[slot - 1] == 2 ? static_cast<viewer::qt::TeqCanvasManagerProcess*>(mpr[size_t(slot - 1)].get())
                                    : usual[size_t(slot - 1)].get();
    }
    viewer::SlotFrame* GetCanvasManager1() override { return Frame(1); }
    viewer::SlotFrame* GetCanvasManager2() override { return Frame(2); }
    viewer::SlotFrame* GetCanvasManager3() override { return Frame(3); }
    viewer::SlotFrame* GetCanvasManager4() override { return Frame(4); }
    void SetLocation(int32_t) override {}
    int32_t GetLocation() override { return 0; }
    void SetCanvasMask(const std::string&) override {}
    void SetUsualCanvas1() override { kinds[0] = 1; }
    void SetUsualCanvas2() override { kinds[1] = 1; }
    void SetUsualCanvas3() override { kinds[2] = 1; }
    void SetUsualCanvas4() override { kinds[3] = 1; }
    void SetMPRCanvas1() override { kinds[0] = 2; }
    void SetMPRCanvas2() override { kinds[1] = 2; }
    void SetMPRCanvas3() override { kinds[2] = 2; }
    void SetMPRCanvas4() override { kinds[3] = 2; }

    QWidget window;
    std::vector<std::unique_ptr<viewer::qt::TeqCanvasManagerUsual>> usual;
    std::vector<std::unique_ptr<viewer::qt::TeqCanvasManagerMPR>> mpr;
    int32_t kinds[4];
};

class QtUserInterface : public FakeUserInterface {
public:
    explicit QtUserInterface(Log* log) : FakeUserInterface(log) {}
    TurICanvas* GetCanvasManager() override { return &host; }
    QtHost host;
};

// Reads each requested frame from its file and hands it to the port.
class FileQueue {
public:
    void Listen(TyxDicomPackageBasis& package) { package.OnLoadFilePart.Set<&FileQueue::FOnFrame>(this); }
    void Deliver() {
        std::vector<Request> requests;
        requests.swap(FRequests);
        for (const Request& r : requests) {
            std::ifstream file(r.path, std::ios::binary);
            std::vector<uint8_t> bytes(size_t(r.length));
            file.seekg(r.offset);
            file.read(reinterpret_cast<char*>(bytes.data()), r.length);
            if (r.port->GetPixelsBuffer()->DeliverFrame(r.ticket, bytes.data(), bytes.size()))
                r.port->Update();
        }
    }

private:
    struct Request {
        std::string path;
        int32_t offset, length;
        TukShowPortBasis* port;
        uint64_t ticket;
    };
    void FOnFrame(const std::string& path, int32_t offset, int32_t length, TukShowPortBasis* port, uint64_t ticket,
                  TeqSeriesContainerNode*) {
        FRequests.push_back({path, offset, length, port, ticket});
    }
    std::vector<Request> FRequests;
};

// A PGM (P5) or PPM (P6) of 8-bit samples.
struct Netpbm {
    int32_t width = 0, height = 0, channels = 0;
    std::vector<uint8_t> bytes;
    explicit Netpbm(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::string magic;
        int maximum = 0;
        in >> magic >> width >> height >> maximum;
        in.get();
        channels = magic == "P6" ? 3 : 1;
        bytes.resize(size_t(width) * size_t(height) * size_t(channels));
        in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};

class SlotsOnScreen : public ToolTest {
protected:
    QtUserInterface interface{&log};
    TyxMainMemoryManager memory{[] { return TyxMemoryStatus{int64_t{512} << 20, int64_t{512} << 20}; }};
    TyxAvailableDicomObjectFactory factory;
    FileQueue queue;
    std::vector<std::unique_ptr<TyxDicomPackageBasis>> packages;
    std::unique_ptr<TeqShowDicomPackageManager> manager;
    // The magnifier view of the packages loaded from now on.
    TyxMagnifierView* magnifierView = nullptr;

    void SetUp() override {
        memory.Initialization(0);
        manager = std::make_unique<TeqShowDicomPackageManager>(
            TeqShowDicomPackageManager::Services{&interface, &memory, nullptr, nullptr, nullptr});
        manager->Initialization();
    }
    void TearDown() override {
        manager.reset();
        for (auto& package : packages) memory.RemoveDicomPackage(package.get());
    }
    // A package of one file of pydicom's samples (`images` times over).
    TyxDicomPackageUsual* Load(const std::string& name, int32_t pixelRepresentation,
                               const std::vector<NUV_dicom::TojOKMERAInfo>& results = {}, int32_t images = 1) {
        return LoadFrom(pydicomDataDir() / "test_files", name, pixelRepresentation, results, images);
    }
    // The same of a file in `folder`.
    TyxDicomPackageUsual* LoadFrom(const fs::path& folder, const std::string& name, int32_t pixelRepresentation,
                                   const std::vector<NUV_dicom::TojOKMERAInfo>& results = {}, int32_t images = 1) {
        packagetest::Series series("CT", folder.string() + "/");
        NUV_dicom::TurImageDicomFileInfo read(folder.string(), name);
        for (int32_t i = 0; i < images; ++i) {
            auto record = std::make_unique<TojDICOMFileInfoWithPixelRepresentation>(read);
            record->PixelRepresentation = pixelRepresentation;
            record->OkmeraResults = results;
            record->Owner = series.node;
            series.records.push_back(std::move(record));
        }
        auto package = std::make_unique<TyxDicomPackageUsual>(memory.GetScreenBuffer(), magnifierView, &factory);
        queue.Listen(*package);
        packagetest::Load(*package, series);
        packages.push_back(std::move(package));
        return static_cast<TyxDicomPackageUsual*>(packages.back().get());
    }
    // An MPR package of the series, prepared by the memory manager.
    TyxDicomPackageMPR* LoadMPR(packagetest::Series& series) {
        auto made = std::make_unique<TyxDicomPackageMPR>(memory.GetScreenBuffer(), nullptr, &factory);
        queue.Listen(*made);
        packagetest::Load(*made, series);
        packages.push_back(std::move(made));
        auto* package = static_cast<TyxDicomPackageMPR*>(packages.back().get());
        memory.PrepareDicomPackage(package);
        return package;
    }
    // Frames delivered and the clock run for 200 ms, in steps of 10 ms.
    void DeliverWhileTheClockRuns() {
        for (int i = 0; i < 20; ++i) {
            queue.Deliver();
            clock.Advance(10);
        }
    }
    void ShowAndDeliver(TyxDicomPackageBasis* package, int32_t slot) {
        manager->ShowDicomPackage(package, slot);
        clock.Advance(TyxShowDicomPackage::kShowInterval);
        queue.Deliver();
    }
};

TEST_F(SlotsOnScreen, TheCanvasHoldsTheRenderOfTheFramePlacedInTheMiddle) {
    NUV_REQUIRE_PYDICOM_FILES();
    NUV_REQUIRE_PYTHON_MODULES("numpy");
    TempDir dir;
    // YBR_FULL images of ramps and saturated colours, whose conversion
    // leaves 0..255 and is clamped, interleaved and planar.
    for (const char* kind : {"ybr", "ybr-planar"})
        ASSERT_EQ(run(shellQuote(python3()) + " " +
                      shellQuote((sourceDir() / "tests" / "tools" / "render_reference.py").string()) + " make " +
                      kind + " " + shellQuote((dir / (std::string(kind) + ".dcm")).string()))
                      .status,
                  0)
            << kind;
    const fs::path samples = pydicomDataDir() / "test_files";
    struct Case {
        fs::path folder;
        const char* file;
        int32_t representation;
        size_t letters;  // CT_small is axial, the colour images have no plane
        int32_t slot;
        const char* zoom;  // the zoomed renders take the bilinear walk
    };
    for (const Case& c :
         {Case{samples, "CT_small.dcm", 1, 4, 1, "1"}, Case{samples, "SC_rgb_rle.dcm", 0, 0, 2, "1"},
          Case{dir.path(), "ybr.dcm", 0, 0, 3, "1"}, Case{dir.path(), "ybr-planar.dcm", 0, 0, 4, "1.5"},
          Case{samples, "CT_small.dcm", 1, 4, 2, "2.5"}}) {
        SCOPED_TRACE(std::string(c.file) + " at zoom " + c.zoom);
        TyxDicomPackageUsual* package = LoadFrom(c.folder, c.file, c.representation);
        ShowAndDeliver(package, c.slot);
        if (std::string(c.zoom) != "1") interface.ImageProcessing.OnChangeZoom(std::stof(c.zoom));
        viewer::qt::TeqCanvasManagerProcess* frame = interface.host.Frame(c.slot);
        viewer::qt::TeqCanvasBasis* canvas = frame->GetProcessCanvas(0);
        const fs::path out = dir / (std::string(c.file) + "-" + c.zoom + ".pnm");
        const fs::path file = c.folder / c.file;
        ASSERT_EQ(run(shellQuote(dicomtool()) + " render " + shellQuote(file.string()) + " " + shellQuote(out.string()) +
                      " --zoom " + c.zoom)
                      .status,
                  0);
        const Netpbm reference(out);
        const QImage* image = canvas->GetBitmap();
        ASSERT_EQ(image->width(), reference.width);
        ASSERT_EQ(image->height(), reference.height);
        // The orientation letters stand over the render in their squares.
        const TeqDICOMFileInfo* record = package->GetImage(0)->GetFileInfo();
        const auto letters = TyxLabelsOrientation::Place(
            TyxLabelsOrientation::SidesFromDirections(record->RowCosines, record->ColumnCosines), reference.width,
            reference.height);
        EXPECT_EQ(letters.size(), c.letters);
        const auto inLetter = [&](int32_t x, int32_t y) {
            for (const auto& letter : letters)
                if (x >= letter.target.left && x < letter.target.right && y >= letter.target.top &&
                    y < letter.target.bottom)
                    return true;
            return false;
        };
        for (const auto& letter : letters) {
            int32_t white = 0;
            for (int32_t y = letter.target.top; y < letter.target.bottom; ++y)
                for (int32_t x = letter.target.left; x < letter.target.right; ++x)
                    white += image->pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
            EXPECT_GT(white, 10) << letter.glyph;
        }
        // Pixels unlike the reference, but for those under the letters when asked.
        const auto differences = [&](const QImage& shown, bool skipLetters) {
            int32_t count = 0;
            for (int32_t y = 0; y < reference.height; ++y)
                for (int32_t x = 0; x < reference.width; ++x) {
                    if (skipLetters && inLetter(x, y)) continue;
                    const QRgb pixel = shown.pixel(x, y);
                    const uint8_t* ref = &reference.bytes[(size_t(y) * size_t(reference.width) + size_t(x)) *
                                                          size_t(reference.channels)];
                    const int r = ref[0], g = ref[reference.channels == 3 ? 1 : 0],
                              b = ref[reference.channels == 3 ? 2 : 0];
                    if (qRed(pixel) != r || qGreen(pixel) != g || qBlue(pixel) != b) ++count;
                }
            return count;
        };
        EXPECT_EQ(differences(*image, true), 0);
        // The saved image is the render alone, without the letters.
        const fs::path saved = dir / (std::string(c.file) + "-" + c.zoom + ".bmp");
        interface.General.OnSaveToFile(saved.string());
        const QImage bitmap(QString::fromStdString(saved.string()));
        ASSERT_EQ(bitmap.size(), image->size());
        EXPECT_EQ(differences(bitmap, false), 0);
        const QRect placed = canvas->GetImage()->geometry();
        EXPECT_EQ(placed.left(), (canvas->GetWidth() - reference.width) / 2);
        EXPECT_EQ(placed.top(), 20 + (canvas->GetAvailableHeight() - reference.height) / 2 + 4);
        EXPECT_TRUE(frame->IsActive());
    }
    // A press in slot 1's canvas makes it the active slot again.
    QTest::mouseClick(interface.host.Frame(1)->GetProcessCanvas(0)->GetPanel(), Qt::LeftButton, {}, {5, 30});
    EXPECT_EQ(manager->GetActive(), manager->GetSlot(1));
    EXPECT_TRUE(interface.host.Frame(1)->IsActive());
    EXPECT_FALSE(interface.host.Frame(2)->IsActive());
}

TEST_F(SlotsOnScreen, TheWindowLevelDragChangesTheActiveSlotsWindow) {
    NUV_REQUIRE_PYDICOM_FILES();
    TyxDicomPackageUsual* package = Load("CT_small.dcm", 1);
    ShowAndDeliver(package, 1);
    viewer::qt::TeqCanvasManagerProcess* frame = interface.host.Frame(1);
    frame->SetToolMode(7);
    const int32_t before = package->GetWindowLevelManager()->GetWindow();
    QWidget* image = frame->GetProcessCanvas(0)->GetImage();
    QTest::mousePress(image, Qt::LeftButton, {}, {55, 60});
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 10), image->mapToGlobal(QPointF(5, 10)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(image, &move);
    QTest::mouseRelease(image, Qt::LeftButton, {}, {5, 10});
    EXPECT_LT(package->GetWindowLevelManager()->GetWindow(), before) << "an upward drag narrows the window";
    EXPECT_EQ(frame->GetProcessCanvas(0)->GetCursor(), 21);
}

// The floating magnifier view: where it was put.
struct PlacedView : TyxMagnifierView {
    void ShowOver(TyxMagnifierCanvas*) override {}
    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override {
        bounds = QRect(left, top, width, height);
    }
    void SetVisible(bool) override {}
    void Draw(const uint8_t*, int32_t, int32_t, int32_t) override {}
    QRect bounds;
};

// A slot smaller than the image: shrunk to fit, the image stands in the
// middle of the cell below the caption, and pointer positions are those on
// the image. The magnified region and the view are centred on the pointer,
// and the slot keeps its zoom.
TEST_F(SlotsOnScreen, TheMagnifierCentresOnThePointerAndLeavesTheZoomAlone) {
    NUV_REQUIRE_PYDICOM_FILES();
    PlacedView view;
    magnifierView = &view;
    TyxDicomPackageUsual* package = Load("CT_small.dcm", 1);
    viewer::qt::TeqCanvasManagerProcess* frame = interface.host.Frame(1);
    frame->SetWidth(120);
    frame->SetHeight(140);
    ShowAndDeliver(package, 1);
    viewer::qt::TeqCanvasBasis* canvas = frame->GetProcessCanvas(0);
    auto* port = static_cast<TukShowPortCommon*>(package->GetImage(0)->GetShowPort());
    const float zoom = port->GetDicomProcessing()->GetZoom();
    ASSERT_LT(zoom, 1.0f) << "the image is not shrunk";
    const TRect shown = port->GetPixelsBuffer()->GetVisibleRect();
    const QImage before = canvas->GetBitmap()->copy();

    frame->SetToolMode(2);
    QWidget* image = canvas->GetImage();
    const QPoint pointer(40, 30);
    QTest::mousePress(image, Qt::LeftButton, {}, pointer);
    TyxMagnifier* magnifier = package->GetMagnifierManager()->GetRenderer();
    EXPECT_EQ(port->GetDicomProcessing()->GetZoom(), zoom);
    EXPECT_NEAR(magnifier->GetX() + magnifier->GetSpanX() / 2.0, shown.left + pointer.x() / zoom, 1.0);
    EXPECT_NEAR(magnifier->GetY() + magnifier->GetSpanY() / 2.0, shown.top + pointer.y() / zoom, 1.0);
    const QPoint centre = image->mapTo(canvas->GetPanel()->parentWidget(), pointer);
    EXPECT_NEAR(view.bounds.center().x(), centre.x(), 1);
    EXPECT_NEAR(view.bounds.center().y(), centre.y(), 1);
    QTest::mouseRelease(image, Qt::LeftButton, {}, pointer);
    EXPECT_EQ(port->GetDicomProcessing()->GetZoom(), zoom);
    EXPECT_TRUE(*canvas->GetBitmap() == before);
}

// Pixels of the canvas image of one colour, inside a box and outside it.
struct ColourCount {
    int32_t inside = 0, outside = 0;
};
ColourCount CountColour(const QImage& image, QRgb colour, const QRect& box) {
    ColourCount count;
    for (int32_t y = 0; y < image.height(); ++y)
        for (int32_t x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour) ++(box.contains(x, y) ? count.inside : count.outside);
    return count;
}

TEST_F(SlotsOnScreen, LungCadMarksShowOnlyWhileSwitchedOn) {
    NUV_REQUIRE_PYDICOM_FILES();
    TyxDicomPackageUsual* package = Load("CT_small.dcm", 1, {{"CT_small.dcm", 100, 80, 10, "nodule"}});
    ShowAndDeliver(package, 1);
    const QImage* image = interface.host.Frame(1)->GetProcessCanvas(0)->GetBitmap();
    ASSERT_EQ(image->width(), 128) << "zoom 1: image pixels are canvas pixels";
    const QRgb green = qRgb(0, 255, 0);
    const QRect box(QPoint(90, 70), QPoint(110, 90));
    EXPECT_EQ(CountColour(*image, green, box).inside, 0) << "off until switched on";
    interface.ImageProcessing.OnOkmera(true);
    const ColourCount on = CountColour(*image, green, box);
    EXPECT_GT(on.inside, 40);
    EXPECT_EQ(on.outside, 0);
    EXPECT_NE(image->pixel(100, 80), green) << "a ring: the finding itself stays visible";
    interface.ImageProcessing.OnOkmera(false);
    const ColourCount off = CountColour(*image, green, box);
    EXPECT_EQ(off.inside + off.outside, 0);
}

// A line measurement drawn with the mouse on a canvas in line mode.
void DrawLine(viewer::qt::TeqCanvasBasis* canvas) {
    QWidget* image = canvas->GetImage();
    QTest::mousePress(image, Qt::LeftButton, {}, {20, 30});
    for (const QPoint at : {QPoint(30, 36), QPoint(45, 45), QPoint(60, 54)}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), image->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(image, &move);
    }
    QTest::mouseRelease(image, Qt::LeftButton, {}, {60, 54});
}

TEST_F(SlotsOnScreen, ALineDrawnWithTheMouseShowsOnTheCanvasUntilDeleted) {
    NUV_REQUIRE_PYDICOM_FILES();
    TyxDicomPackageUsual* package = Load("CT_small.dcm", 1);
    ShowAndDeliver(package, 1);
    viewer::qt::TeqCanvasManagerProcess* frame = interface.host.Frame(1);
    frame->SetToolMode(3);
    viewer::qt::TeqCanvasBasis* canvas = frame->GetProcessCanvas(0);
    const QImage before = canvas->GetBitmap()->copy();
    DrawLine(canvas);
    auto* port = static_cast<TukShowPortCommon*>(package->GetImage(0)->GetShowPort());
    ASSERT_EQ(port->GetMeasurement()->GetCount(), 1);
    const QImage& drawn = *canvas->GetBitmap();
    EXPECT_GT(CountColour(drawn, qRgb(255, 45, 45), drawn.rect()).inside, 30) << "the line";
    int32_t labelWhite = 0;
    for (int32_t y = 0; y < drawn.height(); ++y)
        for (int32_t x = 0; x < drawn.width(); ++x)
            labelWhite += drawn.pixel(x, y) == qRgb(255, 255, 255) && before.pixel(x, y) != drawn.pixel(x, y);
    EXPECT_GT(labelWhite, 30) << "the label's white box";
    interface.Measurement.OnDelete();
    EXPECT_EQ(port->GetMeasurement()->GetCount(), 0);
    EXPECT_TRUE(*canvas->GetBitmap() == before) << "deleting gives the canvas back byte for byte";
}

TEST_F(SlotsOnScreen, MeasurementsOfAnImageSteppedAwayFromNeverPaintOverTheNextOne) {
    NUV_REQUIRE_PYDICOM_FILES();
    TyxDicomPackageUsual* package = Load("CT_small.dcm", 1, {}, 2);
    ShowAndDeliver(package, 1);
    viewer::qt::TeqCanvasManagerProcess* frame = interface.host.Frame(1);
    frame->SetToolMode(3);
    viewer::qt::TeqCanvasBasis* canvas = frame->GetProcessCanvas(0);
    DrawLine(canvas);
    interface.Navigator.OnStep(1);
    queue.Deliver();
    ASSERT_EQ(package->GetNavigator()->GetFirstVisible(), 1);
    const QImage shown = canvas->GetBitmap()->copy();
    EXPECT_EQ(CountColour(shown, qRgb(255, 45, 45), shown.rect()).inside, 0);
    // Every image's list draws itself again in black and white.
    interface.Measurement.OnChangeMonochrome(true);
    EXPECT_TRUE(*canvas->GetBitmap() == shown) << "the first image's line stays off the second image";
    interface.Navigator.OnStep(-1);
    queue.Deliver();
    // Both images are the same file: only the line tells them apart.
    EXPECT_FALSE(*canvas->GetBitmap() == shown) << "back on its own image the line is drawn again";
    EXPECT_EQ(CountColour(*canvas->GetBitmap(), qRgb(255, 45, 45), canvas->GetBitmap()->rect()).inside, 0)
        << "in black and white";
}

}  // namespace

namespace {

// An axial series on disk: `count` slices of 128 x 96 16-bit samples, 2.5 mm
// apart, every sample of slice i equal to 100 * i; a window from 0 to the
// last slice's value.
packagetest::Series WriteSlices(const fs::path& folder, int32_t count) {
    constexpr int32_t kColumns = 128, kRows = 96;
    packagetest::Series series("CT", folder.string() + "/");
    for (int32_t i = 0; i < count; ++i) {
        TojDICOMFileInfoWithPixelRepresentation& record = series.Add(1, kColumns, kRows, 2);
        record.ImagePosition = {0.0f, 0.0f, float(i) * 2.5f};
        record.RowCosines = {1.0f, 0.0f, 0.0f};
        record.ColumnCosines = {0.0f, 1.0f, 0.0f};
        record.RowSpacing = record.ColumnSpacing = 1.0f;
        record.SliceLocation = float(i) * 2.5f;
        record.WindowCount = 1;
        record.WindowCenters[0] = 50.0 * (count - 1);
        record.WindowWidths[0] = 100.0 * (count - 1);
        std::string bytes(size_t(record.FrameOffsets[0]), '\0');
        for (int32_t s = 0; s < kColumns * kRows; ++s) bytes += {char((100 * i) & 0xFF), char((100 * i) >> 8)};
        std::ofstream(folder / record.FileName, std::ios::binary) << bytes;
    }
    return series;
}

// The commonest grey of each row of the canvas's image (the orientation
// letters and the red reference lines aside); none for a row all red.
std::vector<int> RowGreys(viewer::qt::TeqCanvasBasis* canvas) {
    const QImage* image = canvas->GetBitmap();
    std::vector<int> greys;
    for (int y = 0; y < image->height(); ++y) {
        std::map<int, int> counts;
        for (int x = 0; x < image->width(); ++x) {
            const QRgb pixel = image->pixel(x, y);
            if (qRed(pixel) == qGreen(pixel) && qRed(pixel) == qBlue(pixel)) ++counts[qRed(pixel)];
        }
        if (counts.empty()) continue;
        greys.push_back(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                            return a.second < b.second;
                        })->first);
    }
    return greys;
}

}  // namespace

// An MPR package of a real series in an MPR frame: the axial cell shows one
// slice (one grey), the coronal and sagittal cells rows that go from black
// to white as the slices do, crossed by the red reference lines.
TEST_F(SlotsOnScreen, AnMPRPackageShowsItsThreePlanesMadeFromTheSlices) {
    TempDir dir;
    packagetest::Series series = WriteSlices(dir.path(), 24);
    TyxDicomPackageMPR* package = LoadMPR(series);
    manager->ShowDicomPackage(package, 2);
    DeliverWhileTheClockRuns();
    ASSERT_EQ(interface.host.kinds[1], 2) << "no MPR frame in slot 2";
    viewer::qt::TeqCanvasManagerMPR* frame = interface.host.mpr[1].get();
    const int32_t slab = package->GetMPRManager()->GetSlabLength();
    ASSERT_EQ(slab, 24);
    std::map<std::string, std::vector<int>> planes;
    for (int32_t cell = 0; cell < 3; ++cell) {
        viewer::qt::TeqCanvasBasis* canvas = frame->GetProcessCanvas(cell);
        ASSERT_GT(canvas->GetBitmap()->width(), 0) << "cell " << cell << " drew nothing";
        planes[canvas->GetCaption()] = RowGreys(canvas);
        const QImage* image = canvas->GetBitmap();
        int32_t red = 0;
        for (int y = 0; y < image->height(); ++y)
            for (int x = 0; x < image->width(); ++x) red += image->pixel(x, y) == qRgb(255, 0, 0);
        if (cell > 0) {
            EXPECT_GT(red, 0) << "no reference lines in cell " << cell;
        }
    }
    ASSERT_EQ(planes.size(), 3u);
    for (const auto& [caption, greys] : planes) {
        SCOPED_TRACE(caption);
        ASSERT_FALSE(greys.empty());
        const auto [lowest, highest] = std::minmax_element(greys.begin(), greys.end());
        if (caption == "Axial") {
            EXPECT_EQ(*lowest, *highest) << "the axial plane is one slice";
        } else {
            EXPECT_EQ(*lowest, 0) << "slice 0 lies at the window's bottom";
            EXPECT_EQ(*highest, 255) << "the last slice lies at its top";
            EXPECT_TRUE(std::is_sorted(greys.begin(), greys.end()) || std::is_sorted(greys.rbegin(), greys.rend()))
                << "the rows do not follow the slices";
            EXPECT_GE(std::set<int>(greys.begin(), greys.end()).size(), 24u);
        }
    }
    EXPECT_TRUE(planes.contains("Coronal") && planes.contains("Sagital"));
}

// A slab scrolled in an MPR slot made active by a click, and in the same
// slot while another is active: the planes are made again from the slices
// of the new slab once they are in memory, as on the slot's first show.
TEST_F(SlotsOnScreen, ThePlanesFollowTheSlabAfterTheSlotWasActivatedByAClick) {
    NUV_REQUIRE_PYDICOM_FILES();
    TempDir dir;
    packagetest::Series series = WriteSlices(dir.path(), 24);
    TyxDicomPackageMPR* package = LoadMPR(series);
    package->GetMPRManager()->SetSlabLength(8);
    manager->ShowDicomPackage(package, 2);
    DeliverWhileTheClockRuns();
    ShowAndDeliver(Load("CT_small.dcm", 1), 1);
    DeliverWhileTheClockRuns();
    manager->FOnActivateSlot(2);
    DeliverWhileTheClockRuns();
    ASSERT_EQ(manager->GetActive(), manager->GetSlot(2));
    viewer::qt::TeqCanvasManagerMPR* frame = interface.host.mpr[1].get();
    viewer::qt::TeqCanvasBasis* axial = frame->GetProcessCanvas(0);
    ASSERT_EQ(axial->GetCaption(), "Axial");
    const std::vector<int> before = RowGreys(axial);
    ASSERT_FALSE(before.empty());

    frame->OnScrollEnd(16);
    DeliverWhileTheClockRuns();
    ASSERT_EQ(package->GetMPRManager()->GetSlabStart(), 16);
    const std::vector<int> after = RowGreys(axial);
    ASSERT_FALSE(after.empty());
    EXPECT_GT(after.front(), before.front()) << "the axial plane still shows a slice of the old slab";

    // Scrolled while the other slot is the active one: the slab's slices are
    // brought into memory for this package, and the planes follow again.
    manager->FOnActivateSlot(1);
    DeliverWhileTheClockRuns();
    frame->OnScrollEnd(8);
    DeliverWhileTheClockRuns();
    ASSERT_EQ(package->GetMPRManager()->GetSlabStart(), 8);
    const std::vector<int> between = RowGreys(axial);
    ASSERT_FALSE(between.empty());
    EXPECT_LT(between.front(), after.front()) << "the axial plane does not show the slab scrolled to";
    EXPECT_GT(between.front(), before.front());
}

// An MPR package shown while the budget was shared out (its slab short),
// then given the whole budget: the slab grows, and the planes, as tall as
// the slab, get memory of their new size before they are drawn again
// (AddressSanitizer watches); the manager counts what they took.
TEST_F(SlotsOnScreen, PlanesGetMemoryForALongerSlab) {
    NUV_REQUIRE_PYDICOM_FILES();
    constexpr int64_t kSlice = 128 * 96 * 2;
    memory.SetBudgetCap(16 * kSlice + 25024);
    memory.Initialization(0);
    TyxDicomPackageUsual* linked = Load("CT_small.dcm", 1);
    memory.SetSlavePackages(linked, nullptr, nullptr);
    TempDir dir;
    packagetest::Series series = WriteSlices(dir.path(), 24);
    TyxDicomPackageMPR* package = LoadMPR(series);
    manager->ShowDicomPackage(package, 2);
    DeliverWhileTheClockRuns();
    const int32_t shortSlab = package->GetMPRManager()->GetSlabLength();
    const auto held = [&] {
        int64_t bytes = 0;
        for (const TyxImageList* list : {&package->GetSourceList(), &package->GetPlaneList()})
            for (const auto& image : *list)
                bytes += int64_t(image->GetShowPort()->GetPixelsBuffer()->GetHeldMemorySize());
        return bytes;
    };
    ASSERT_EQ(memory.GetAvailable(), memory.GetBudget() - held());

    memory.SetSlavePackages(nullptr, nullptr, nullptr);
    memory.PrepareDicomPackage(package);
    ASSERT_GT(package->GetMPRManager()->GetSlabLength(), shortSlab);
    for (const auto& plane : package->GetPlaneList())
        EXPECT_TRUE(plane->GetShowPort()->GetPixelsBuffer()->HoldsFrameMemory()) << plane->GetFileInfo()->Rows;
    EXPECT_EQ(memory.GetAvailable(), memory.GetBudget() - held());
    manager->GetSlot(2)->Repaint();
    DeliverWhileTheClockRuns();
    viewer::qt::TeqCanvasBasis* coronal = interface.host.mpr[1]->GetProcessCanvas(2);
    EXPECT_GT(RowGreys(coronal).size(), size_t(0));
}

// Slots of 2560 x 1440 and 3840 x 2160 at zooms from 0.1 to 10: the image is
// drawn within its cell every time, and nothing is written past the screen
// buffer (AddressSanitizer watches).
TEST_F(SlotsOnScreen, LargeSlotsDrawEveryZoomWithinTheirCell) {
    NUV_REQUIRE_PYDICOM_FILES();
    TyxDicomPackageUsual* package = Load("CT_small.dcm", 1);
    viewer::qt::TeqCanvasManagerProcess* frame = interface.host.Frame(1);
    struct Size {
        int32_t width, height;
    };
    bool shown = false;
    for (const Size& size : {Size{2560, 1440}, Size{3840, 2160}}) {
        frame->SetWidth(size.width);
        frame->SetHeight(size.height);
        if (!shown) ShowAndDeliver(package, 1);
        shown = true;
        viewer::qt::TeqCanvasBasis* canvas = frame->GetProcessCanvas(0);
        for (float zoom : {0.1f, 0.5f, 1.0f, 2.5f, 7.0f, 10.0f}) {
            SCOPED_TRACE(std::to_string(size.width) + " at zoom " + std::to_string(zoom));
            interface.ImageProcessing.OnChangeZoom(zoom);
            const QImage* image = canvas->GetBitmap();
            const int32_t side = std::min<int32_t>(int32_t(128 * zoom), canvas->GetWidth());
            EXPECT_NEAR(image->width(), side, 1);
            EXPECT_LE(image->width(), canvas->GetWidth());
            EXPECT_LE(image->height(), canvas->GetAvailableHeight());
            EXPECT_GT(canvas->GetWidth(), size.width / 2);
            const QRgb middle = image->pixel(image->width() / 2, image->height() / 2);
            EXPECT_NE(middle, qRgb(0, 0, 0)) << "no image in the middle";
        }
    }
}
