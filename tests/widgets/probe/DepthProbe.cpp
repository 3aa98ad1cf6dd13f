// Prints "<screen depth> <bits a rendered pixel> <bytes a rendered pixel>"
// and the keyboard language for the screen the application connects to.
#include <QApplication>
#include <cstdio>

#include "viewer/uDisplayTools.h"
#include "widgets/TyxPaletteManager.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    widgets::ApplyScreenDepth();
    viewer::TyxDisplayTools tools;
    tools.Initialization();
    std::printf("%d %d %d %s\n", widgets::ScreenDepth(), tools.GetBitsPerPixel(), tools.GetBytesPerPixel(),
                widgets::TojLocalLanguageSettings().GetLanguage().c_str());
    return 0;
}
