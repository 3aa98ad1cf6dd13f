#include "widgets/RunModal.h"

#include <QDialog>

namespace widgets {

namespace {

int ShowModal(QDialog& form) {
    // Above the browser, which stays on top of the program's windows.
    form.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return form.exec();
}

ModalRunner& Runner() {
    static ModalRunner runner = ShowModal;
    return runner;
}

}  // namespace

int RunModal(QDialog& form) { return Runner()(form); }

ModalRunner SetModalRunner(ModalRunner runner) {
    ModalRunner previous = std::move(Runner());
    Runner() = runner ? std::move(runner) : ModalRunner(ShowModal);
    return previous;
}

}  // namespace widgets
