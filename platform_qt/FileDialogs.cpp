#include "platform_qt/FileDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <filesystem>

namespace platform {

namespace {
FakeSaveDialog* fake = nullptr;
}

namespace {

std::string AskSaveFileName(QWidget* parent, const SaveFileRequest& request) {
    if (fake) {
        fake->requests.push_back(request);
        if (fake->whileOpen) fake->whileOpen();
        return fake->answer;
    }
    const QString folder = request.folder.empty() ? QDir::homePath() : QString::fromStdString(request.folder);
    QFileDialog dialog(parent, QString::fromStdString(request.title), folder, QString::fromStdString(request.filter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultSuffix));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // The name as the file system spells it.
    return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}

}  // namespace

std::string GetSaveFileName(QWidget* parent, const SaveFileRequest& request) {
    // Other files of the program are opened relative to the current folder,
    // which browsing in the dialog must not move.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    std::string name = AskSaveFileName(parent, request);
    if (!error) std::filesystem::current_path(folder, error);
    return name;
}

FakeSaveDialog::FakeSaveDialog(std::string answer) : answer(std::move(answer)), previous_(fake) { fake = this; }

FakeSaveDialog::~FakeSaveDialog() { fake = previous_; }

}  // namespace platform
