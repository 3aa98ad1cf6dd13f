// Prints "<screen depth> <bits a rendered pixel> <bytes a rendered pixel>
// <keyboard language>" for the X screen the application connects to. With an
// argument, first sets the X server's keyboard layouts to that list
// ("us,il"), as the desktop's keyboard settings do.
#include <QApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <xcb/xcb.h>

#include "viewer/pixels/uDisplayTools.h"
#include "widgets/TyxPaletteManager.h"

namespace {

void SetLayouts(const std::string& layouts) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    const char name[] = "_XKB_RULES_NAMES";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (!atom) return;
    const std::string value = std::string("evdev") + '\0' + "pc105" + '\0' + layouts + '\0' + '\0' + '\0';
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(value.size()), value.data());
    xcb_flush(connection);
    std::free(atom);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc > 1) SetLayouts(argv[1]);
    widgets::ApplyScreenDepth();
    viewer::TyxDisplayTools tools;
    tools.Initialization();
    std::printf("%d %d %d %s\n", widgets::ScreenDepth(), tools.GetBitsPerPixel(), tools.GetBytesPerPixel(),
                widgets::TojLocalLanguageSettings().GetLanguage().c_str());
    return 0;
}
