// Screen depth, the grey palette and the keyboard language.
#include "widgets/TyxPaletteManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "tests/support/QtTestApplication.h"
#include "tests/support/TestSupport.h"
#include "viewer/pixels/uDisplayTools.h"

namespace {

using namespace widgets;

// Checks the grey colour table given to an image, the keyboard language derived from the installed
// layouts, and the pixel size derived from the screen depth. The first tests run inside the
// process, some with a layout list passed in as a function. The last ones start the probe program
// on a virtual screen of a chosen depth and compare the one line it prints, so that depth and
// layouts come from a real X server.
TEST(TyxPaletteManager, GivesTheGreyTableOnceAndLeavesAnEightBitImageAlone) {
    QImage image(16, 4, QImage::Format_RGB32);
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 4; ++y) image.setPixel(x, y, qRgb(x * 16, x * 16, x * 16));
    TyxPaletteManager palette;
    palette.SetGreyPalette(image);
    ASSERT_EQ(image.format(), QImage::Format_Indexed8);
    ASSERT_EQ(image.colorCount(), 256);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(image.color(i), qRgb(i, i, i)) << i;
    EXPECT_EQ(image.pixelIndex(5, 2), 80);

    // QImage copies share their pixels until one is written to, so equal addresses below prove
    // that the second call wrote nothing.
    const QImage once = image;
    palette.SetGreyPalette(image);
    EXPECT_EQ(image.constBits(), once.constBits());  // not even copied
    EXPECT_EQ(image, once);
}

TEST(TojLocalLanguageSettings, HebrewWhenTheHebrewLayoutIsInstalledAnywhereInTheList) {
    using Layouts = std::vector<std::string>;
    const struct {
        Layouts layouts;
        const char* language;
    } cases[] = {
        {{"us", "il"}, "HEBREW"},
        {{"il"}, "HEBREW"},
        {{"us"}, "ENGLISH"},
        {{"us", "ru", "ilx"}, "ENGLISH"},
        {{}, "ENGLISH"},
    };
    for (const auto& c : cases) {
        TojLocalLanguageSettings settings([&] { return c.layouts; });
        EXPECT_EQ(settings.GetLanguage(), c.language) << c.layouts.size();
    }
    // Without an X server (the tests' offscreen screen) nothing is installed.
    EXPECT_EQ(TojLocalLanguageSettings().GetLanguage(), "ENGLISH");
}

TEST(ScreenDepth, TheOffscreenScreenIsTrueColourForThePixelBuffers) {
    widgets::ApplyScreenDepth();
    EXPECT_EQ(viewer::TyxDisplayTools::GetScreenDepth(), widgets::ScreenDepth());
    viewer::TyxDisplayTools tools;
    tools.Initialization();
    EXPECT_EQ(tools.GetBytesPerPixel(), 3);
}

// The probe program run on a virtual X screen of the given depth; prints
// "<depth> <bits> <bytes> <language>".
std::string ProbeUnderXvfb(int depth, const std::string& layouts = "") {
    const char* probe = std::getenv("NUV_DEPTH_PROBE");
    // The text is returned as if it were output, so an unset variable fails the comparison with
    // its reason in the message.
    if (!probe) return "no probe";
    std::ostringstream command;
    // The layouts argument is left out altogether when empty, because the probe replaces the
    // server's layouts whenever it is given one.
    command << "QT_QPA_PLATFORM=xcb " << testsupport::xvfbRun("640x480x" + std::to_string(depth))
            << testsupport::shellQuote(probe) << (layouts.empty() ? "" : " " + testsupport::shellQuote(layouts))
            << " 2>/dev/null";
    return testsupport::run(command.str()).output;
}

TEST(ScreenDepth, IsReadFromTheScreenTheApplicationRunsOn) {
    NUV_REQUIRE_TOOL("Xvfb");
    EXPECT_EQ(ProbeUnderXvfb(24), "24 24 3 ENGLISH\n");
    // A 16 bit screen is served with 8 bit pixels of one byte, not with two bytes.
    EXPECT_EQ(ProbeUnderXvfb(16), "16 8 1 ENGLISH\n");
}

TEST(TojLocalLanguageSettings, ReadsTheLayoutsOfTheXServer) {
    NUV_REQUIRE_TOOL("Xvfb");
    EXPECT_EQ(ProbeUnderXvfb(24, "us,il"), "24 24 3 HEBREW\n");
    EXPECT_EQ(ProbeUnderXvfb(24, "il"), "24 24 3 HEBREW\n");
    EXPECT_EQ(ProbeUnderXvfb(24, "us,ru"), "24 24 3 ENGLISH\n");
}

}  // namespace
