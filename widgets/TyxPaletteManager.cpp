/*
 * Reads the primary screen's depth through Qt and passes it on, converts images to 256 greys, and
 * derives a language name from the keyboard layouts. The layouts come from the function held in
 * FLayouts: the default constructor sets InstalledLayouts, which asks the X server, while the
 * other constructor takes a source from the caller. GetLanguage calls that source anew each time,
 * so no answer is cached here.
 */
#include "widgets/TyxPaletteManager.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

#include "viewer/pixels/uDisplayTools.h"

namespace widgets {

int ScreenDepth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 0;
}

void ApplyScreenDepth() { viewer::TyxDisplayTools::SetScreenDepth(ScreenDepth()); }

QList<QRgb> TyxPaletteManager::GreyTable() {
    QList<QRgb> table;
    table.reserve(256);
    for (int i = 0; i < 256; ++i) table.append(qRgb(i, i, i));
    return table;
}

void TyxPaletteManager::SetGreyPalette(QImage& bitmap) {
    if (bitmap.format() == QImage::Format_Indexed8) return;
    // With this table a pixel's index equals its grey level, which WinPainter relies on when it
    // draws into Indexed8 images.
    bitmap = bitmap.convertToFormat(QImage::Format_Indexed8, GreyTable(), Qt::ThresholdDither);
}

TojLocalLanguageSettings::TojLocalLanguageSettings() : FLayouts(&InstalledLayouts) {}

TojLocalLanguageSettings::TojLocalLanguageSettings(LayoutSource layouts) : FLayouts(std::move(layouts)) {}

std::string TojLocalLanguageSettings::GetLanguage() const {
    // An empty function counts as no layouts and so gives ENGLISH.
    const std::vector<std::string> layouts = FLayouts ? FLayouts() : std::vector<std::string>();
    return std::find(layouts.begin(), layouts.end(), "il") != layouts.end() ? "HEBREW" : "ENGLISH";
}

std::vector<std::string> TojLocalLanguageSettings::InstalledLayouts() {
    // The X keyboard extension keeps the configured layouts in the root
    // window's _XKB_RULES_NAMES: rules, model, layouts (comma-separated),
    // variants and options, each ended by a zero byte.
    std::vector<std::string> layouts;
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = app ? app->connection() : nullptr;
    if (!connection) return layouts;
    const char name[] = "_XKB_RULES_NAMES";
    // The 1 asks for an existing atom only, so a server that lacks the name answers XCB_ATOM_NONE.
    // The caller owns xcb replies and releases them with free, hence the deleter.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr), &std::free);
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (!atom || atom->atom == XCB_ATOM_NONE || !setup) return layouts;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (!screens.rem) return layouts;
    // The length 1024 counts 4-byte units, so at most 4096 bytes are read.
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, screens.data->root, atom->atom, XCB_ATOM_STRING, 0, 1024),
                               nullptr),
        &std::free);
    if (!property || property->format != 8) return layouts;
    const char* text = static_cast<const char*>(xcb_get_property_value(property.get()));
    const int length = xcb_get_property_value_length(property.get());
    std::vector<std::string> fields(1);
    for (int i = 0; i < length; ++i) {
        if (text[i] == '\0')
            fields.emplace_back();
        else
            fields.back().push_back(text[i]);
    }
    if (fields.size() < 3) return layouts;
    std::string current;
    // The added comma flushes the last name: "us,il" becomes "us,il," and yields us and il, while
    // the empty entry in "us,,il" is dropped.
    for (char c : fields[2] + ",") {
        if (c == ',') {
            if (!current.empty()) layouts.push_back(current);
            current.clear();
        } else if (c != ' ') {
            current.push_back(c);
        }
    }
    return layouts;
}

}  // namespace widgets
