#pragma once
// The viewer's tool bar: a black borderless strip, 37 pixels high, across
// the top of the monitor area. Its buttons open and close the tool windows,
// choose the move tool and fire the general actions (select patient, link,
// synchronize, reset, invert, save as JPEG, localizer, lung CAD marks); on
// the right the application's minimise, close and help buttons. The close
// button ends the process at once with exit code 0.
#include <QWidget>
#include <string>

#include "ui/toolwindows/ToolWindowViews.h"

class QAction;
class QLabel;
class QMenu;
class QToolButton;

namespace ui {

class TfmUserInterfaceShowForm : public QWidget, public ToolBarView {
    Q_OBJECT

public:
    static constexpr int kHeight = 37;
    static constexpr const char* kGuide = "OperatingGuide.htm";

    explicit TfmUserInterfaceShowForm(QWidget* owner = nullptr);

    QWidget* Window() override { return this; }
    void Initialization() override;
    void SetLinkDown(bool down) override;
    void SetLinkEnabled(bool enabled) override;
    void SetMPRMode(bool mpr) override;
    void SetSynchronizeDown(bool down) override;
    void SetSynchronizeEnabled(bool enabled) override;
    void SetLocalizerEnabled(bool enabled) override;
    void SetCinematorEnabled(bool enabled) override;
    void SetInvertDown(bool down) override;
    void SetOkmeraDown(bool down) override;
    void SetOkmeraEnabled(bool enabled) override;

    void tbLocationPackagesClick();
    void tbMatrixClick();
    // The save dialog, then OnSaveToFile with the confirmed name.
    void tbSaveToFileClick();
    void sbMinimizeClick();
    // Ends the process at once with exit code 0: nothing is saved.
    void sbCloseClick();
    // The guide, by its absolute name, with the desktop's viewer.
    void TopicsClick();
    void AboutClick();

    // Components, in their order.
    QWidget* Panel1;
    QToolButton* tbSelectPatient;
    QToolButton* tbLocationPackages;
    QToolButton* tbMatrix;
    QToolButton* tbStackNavigator;
    QToolButton* tbReset;
    QToolButton* tbInvert;
    QToolButton* tbLocalizer;
    QToolButton* tbRotation;
    QToolButton* tbMagnifier;
    QToolButton* tbZoom;
    QToolButton* tbWindowLevel;
    QToolButton* tbMeasurement;
    QToolButton* tbMove;
    QToolButton* tbSynchronize;
    QToolButton* tbLink;
    QToolButton* tbCinemator;
    QToolButton* tbSaveToClip;
    QToolButton* tbSaveToFile;
    QToolButton* sbInfo;
    QToolButton* tbMPR;
    QToolButton* sbLoco;
    QToolButton* tbOkmera;
    QToolButton* tbMPRAlgorithm;
    QWidget* Panel5;
    QToolButton* sbMinimize;
    QToolButton* sbClose;
    QToolButton* sbHelp;
    QLabel* PanelTitle;
    QMenu* ppmHelp;
    QAction* mTopics;
    QAction* mAbout;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* FButton(const char* name, const char* hint, const char* glyph, bool toggle = false);
    void FPlaceTitle();
};

}  // namespace ui
