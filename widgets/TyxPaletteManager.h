#pragma once
// Small services about the screen and the keyboard:
//   ScreenDepth: the bits a pixel of the primary screen, which the renderers'
//     display tools turn into true colour (24 or 32: 3-byte pixels) or grey
//     palette pixels (anything else: 1 byte), once ApplyScreenDepth has
//     handed it to them;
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

// Gives the pixel buffers' display tools (viewer::TyxDisplayTools) the depth
// of the primary screen, from which they choose 3-byte true-colour or 1-byte
// grey palette pixels. The main form does it once at start.
void ApplyScreenDepth();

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

}  // namespace widgets
