/*
 * Hands a path to the desktop as a file URL, or, while a fake lives, only records it and reports
 * success; nested fakes must end in reverse order.
 */
#include "platform_qt/DocumentOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

namespace {
FakeDocumentOpener* fake = nullptr;
}  // namespace

bool OpenDocument(const std::string& absolutePath) {
    if (fake) {
        fake->opened.push_back(absolutePath);
        return true;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(absolutePath)));
}

FakeDocumentOpener::FakeDocumentOpener() : previous_(fake) { fake = this; }

FakeDocumentOpener::~FakeDocumentOpener() { fake = previous_; }

}  // namespace platform
