// Prints "<screen depth> <bits a rendered pixel> <bytes a rendered pixel>"
// and the keyboard language for the screen the application connects to.
#include <QApplication>
#include <cstdio>

#include "widgets/TyxPaletteManager.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int depth = widgets::ScreenDepth();
    const widgets::RenderDepth render = widgets::RenderDepthOf(depth);
    std::printf("%d %d %d %s\n", depth, render.bitsPerPixel, render.bytesPerPixel,
                TojLocalLanguageSettings().GetLanguage().c_str());
    return 0;
}
