/*
 * Sets up plain tool windows and the tool bar strip and places them on the monitor area that
 * FullScreenForm describes. The tool windows go through Shape first and some then move again,
 * while the tool bar gets its place only in Initialization. Without a FullScreenForm, places count
 * from 0.
 */
#include "ui/ToolWindowStandIns.h"

#include <QLabel>

#include "ui/TUserInterface.h"
#include "ui/TeqMonitorSettings.h"
#include "widgets/Colors.h"

namespace ui {

namespace {

int MonitorLeft() { return FullScreenForm ? FullScreenForm->GetLeft() : 0; }

// Caption, tool mode and second panel of a tool window; its Left from its design Left.
void Shape(TfmToolsBasis& window, const char* caption, int32_t toolMode, bool maximizeEnabled, int designLeft) {
    window.SetCaption(caption);
    window.SetToolMode(toolMode);
    window.SetMaximizeEnabled(maximizeEnabled);
    window.PanelTop->setFixedSize(120, 30);
    // Sets x alone and keeps y; a design Left of 770 on a monitor starting at 1920 gives 2690.
    window.move(MonitorLeft() + designLeft, window.y());
}

}  // namespace


TfmAbout::TfmAbout(QWidget* owner) : TfmToolsBasis(owner) {
    Shape(*this, " About", -1, false, 0);
    auto* text = new QLabel("NUV Pylaxon", PanelTop);
    text->setGeometry(0, 0, 120, 30);
    text->setAlignment(Qt::AlignCenter);
    // Centred as 120 by 49 pixels: a monitor 1920 wide starting at 0 gives x = 900.
    if (FullScreenForm)
        move(FullScreenForm->GetLeft() + (FullScreenForm->GetWidth() - 120) / 2,
             FullScreenForm->GetTop() + (FullScreenForm->GetHeight() - 49) / 2);
}

TfmNavigator::TfmNavigator(QWidget* owner) : TfmToolsBasis(owner) {
    Shape(*this, " Navigator", 10, true, 0);
    // Uses the size hint because the window has not been shown yet.
    if (FullScreenForm)
        move(FullScreenForm->GetLeft() + FullScreenForm->GetWidth() - sizeHint().width() - 7,
             FullScreenForm->GetHeight() - sizeHint().height() - 43);
}

TfmWindowLevel::TfmWindowLevel(QWidget* owner) : TfmToolsBasis(owner) { Shape(*this, " WindowLevel", 7, false, 770); }




TfmUserInterfaceShowForm::TfmUserInterfaceShowForm(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // This strip alone does not keep the application running once the other windows are closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    widgets::SetBackgroundColor(this, widgets::clBlack);
    PanelTitle = new QLabel("NUV Pylaxon Work Station", this);
    PanelTitle->setAlignment(Qt::AlignCenter);
    widgets::SetBackgroundColor(PanelTitle, widgets::clNavy);
    widgets::SetFontColor(PanelTitle, widgets::clWhite);
}

void TfmUserInterfaceShowForm::Initialization() {
    const int left = MonitorLeft();
    const int width = FullScreenForm ? FullScreenForm->GetWidth() : 800;
    setGeometry(left, 0, width, kHeight);
    // The title takes the middle third: a width of 1920 gives 640 pixels at 640.
    PanelTitle->setGeometry(width / 3, 2, width / 3, kHeight - 4);
}

}  // namespace ui
