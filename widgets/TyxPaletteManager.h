#pragma once
// Small services about the screen and the keyboard:
//   ScreenDepth: the bits a pixel of the primary screen, which the renderers'
//     display tools turn into true colour (24 or 32: 3-byte pixels) or grey
//     palette pixels (anything else: 1 byte);
//   TyxPaletteManager: turns an image into an 8-bit one whose colour table
//     holds 256 greys, so that grey images show right on palette screens;
//   TojLocalLanguageSettings: whether a Hebrew keyboard layout is installed,
//     for the text-entry forms that then switch their fonts to Hebrew.
#include <QImage>
#include <functional>
#include <string>
#include <vector>

namespace widgets {

// The depth of the primary screen in bits a pixel; 0 without a screen.
int ScreenDepth();

// What the renderers make for a screen of that depth: 24 or 32 bits give
// true-colour pixels of 24 bits in 3 bytes, anything else (8, 15, 16 ...)
// grey palette pixels of 8 bits in 1 byte.
struct RenderDepth {
    int bitsPerPixel;
    int bytesPerPixel;
};
RenderDepth RenderDepthOf(int screenDepth);

}  // namespace widgets

class TyxPaletteManager {
public:
    // An image that is not 8-bit yet becomes Format_Indexed8 with the grey
    // colour table (entry i = grey i); an 8-bit image is left as it is.
    void SetGreyPalette(QImage& bitmap);

    // The 256 greys.
    static QList<QRgb> GreyTable();
};

class TojLocalLanguageSettings {
public:
    // The keyboard layouts installed on the desktop, by their X keyboard
    // names ("us", "il", ...); empty without an X server.
    using LayoutSource = std::function<std::vector<std::string>()>;

    TojLocalLanguageSettings();
    explicit TojLocalLanguageSettings(LayoutSource layouts);

    // "HEBREW" when the Hebrew layout ("il") is one of the installed
    // layouts, whichever is active; else "ENGLISH".
    std::string GetLanguage() const;

    // The layouts of the X server that the application is connected to.
    static std::vector<std::string> InstalledLayouts();

private:
    LayoutSource FLayouts;
};
