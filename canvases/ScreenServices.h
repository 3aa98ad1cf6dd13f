#pragma once
// The screen services the package display manager works with: the screen
// cursor of the cursor table and the MPR loading cover.
#include <string>

#include "platform_qt/AnsiText.h"
#include "platform_qt/Cursors.h"
#include "viewer/slots/uShowDicomPackageManager.h"
#include "viewer/slots/uToolsInterface.h"
#include "widgets/TfmLoadingMPR.h"

namespace viewer::qt {

class ScreenCursor : public viewer::TyxScreenCursor {
public:
    int16_t GetCursor() override { return int16_t(platform::ScreenCursor()); }
    void SetCursor(int16_t cursor) override { platform::SetScreenCursor(cursor); }
};

class LoadingCover : public viewer::TyxLoadingCover {
public:
    explicit LoadingCover(widgets::TfmLoadingMPR* form) : FForm(form) {}
    void Hide() override {
        if (FForm != nullptr) FForm->hide();
    }
    void SetCaption(const std::string& caption) override {
        if (FForm != nullptr) FForm->setWindowTitle(platform::FromAnsi(caption));
    }

private:
    widgets::TfmLoadingMPR* FForm;
};

}  // namespace viewer::qt
