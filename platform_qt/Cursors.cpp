#include "platform_qt/Cursors.h"

#include <QGuiApplication>
#include <QPixmap>
#include <map>

namespace platform {

namespace {

std::map<int, QCursor>& Table() {
    // Kept to the end of the process: a cursor image must not outlive the
    // application object, which static destruction would not ensure.
    static auto* table = new std::map<int, QCursor>;
    return *table;
}

int screenCursor = kDefaultCursor;

}  // namespace

void LoadCursorFromFile(int number, const std::filesystem::path& file, Qt::CursorShape fallback) {
    QPixmap image(QString::fromStdString(file.string()));
    Table()[number] = image.isNull() ? QCursor(fallback) : QCursor(image);
}

void SetCursorEntry(int number, const QCursor& cursor) { Table()[number] = cursor; }

QCursor CursorEntry(int number) {
    auto found = Table().find(number);
    return found != Table().end() ? found->second : QCursor(Qt::ArrowCursor);
}

void SetScreenCursor(int number) {
    screenCursor = number;
    if (number == kDefaultCursor) {
        while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
        return;
    }
    const QCursor cursor = CursorEntry(number);
    if (QGuiApplication::overrideCursor()) {
        QGuiApplication::changeOverrideCursor(cursor);
    } else {
        QGuiApplication::setOverrideCursor(cursor);
    }
}

int ScreenCursor() { return screenCursor; }

}  // namespace platform
