/*
 * Tries the current folder, then the folder of the executable, and takes regular files only, so a
 * folder of that name does not count.
 */
#include "ui/shell/ProgramFiles.h"

#include <QCoreApplication>
#include <filesystem>

namespace ui {

std::string FindProgramFile(const std::string& name) {
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error) / name;
    if (!error && std::filesystem::is_regular_file(here, error)) return here.string();
    // applicationDirPath needs the application object; without one only the current folder is
    // searched.
    if (!QCoreApplication::instance()) return "";
    const std::filesystem::path beside =
        std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / name;
    if (std::filesystem::is_regular_file(beside, error)) return beside.string();
    return "";
}

}  // namespace ui
