#pragma once
// The save dialog of the program, one replaceable service: the real one is
// Qt's own (non-native) file dialog; a test installs a FakeSaveDialog that
// records the request and answers for the user.
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace platform {

struct SaveFileRequest {
    std::string title;
    std::string filter;         // Qt form: "Bitmaps (*.bmp)"
    std::string defaultSuffix;  // "bmp", added when the name typed has none
    std::string folder;         // where the dialog opens; empty: the home folder
};

// The file name the user confirmed; empty when the dialog was cancelled.
// The current folder is the same afterwards in every case.
std::string GetSaveFileName(QWidget* parent, const SaveFileRequest& request);

// Answers every save dialog while it lives; an empty answer is a cancel.
class FakeSaveDialog {
public:
    explicit FakeSaveDialog(std::string answer = {});
    ~FakeSaveDialog();
    FakeSaveDialog(const FakeSaveDialog&) = delete;
    FakeSaveDialog& operator=(const FakeSaveDialog&) = delete;

    std::string answer;
    std::vector<SaveFileRequest> requests;
    // Run while the dialog is "open", as a user browsing folders would.
    std::function<void()> whileOpen;

private:
    FakeSaveDialog* previous_;
};

}  // namespace platform
