#pragma once
// The common base of the viewer's small tool windows: a borderless window
// that stays on top, sized by its panels, with a 19-pixel caption bar of its
// own (dragged to move the window; navy while the window is active, grey
// otherwise) holding the close, minimise and maximise buttons; the tool's
// main panel; and a second panel the user opens with maximise and closes
// with minimise. A window knows the tool bar button and the pop-up menu item
// that toggle it, keeps the button pressed while it is shown, and reports
// the canvas tool mode it stands for each time it is activated.
#include <QWidget>
#include <cstdint>

#include "platform/EventClosure.h"

class QAbstractButton;
class QAction;
class QFrame;
class QLabel;
class QToolButton;

namespace widgets {
class TitleDrag;
}

namespace ui {

class TfmToolsBasis : public QWidget {
    Q_OBJECT

public:
    // The Top every tool window starts at: just below the viewer tool bar.
    static constexpr int kTop = 107;
    static constexpr int kCaptionHeight = 19;

    explicit TfmToolsBasis(QWidget* owner = nullptr);

    // Opens (true) or closes the second panel; nothing while maximising is disabled.
    void SetMaximized(bool open);
    // False closes the second panel first and hides both panel buttons.
    void SetMaximizeEnabled(bool enabled);
    bool GetMaximizeEnabled() const { return FMaximizeEnabled; }

    // The tool bar button or pop-up item that toggles this window from now
    // on; the toggle handler becomes its only click handler. Null forgets it.
    void SetToolButton(QAbstractButton* button);
    void SetMenuItem(QAction* item);
    QAbstractButton* GetToolButton() const { return FToolButton; }
    QAction* GetMenuItem() const { return FMenuItem; }
    // A menu item shows the window; a button shows it when it is down after
    // the click and closes it otherwise; anything else closes it.
    void ToggleHandler(QObject* sender);

    // The canvas tool mode this window stands for; -1 none.
    void SetToolMode(int32_t mode) { FToolMode = mode; }
    int32_t GetToolMode() const { return FToolMode; }
    // While muted, activation does not report the tool mode.
    void SetActivationMuted(bool muted) { FActivationMuted = muted; }
    bool GetActivationMuted() const { return FActivationMuted; }
    // Shows the window without activating it and without reporting its tool
    // mode; nothing when it is visible.
    void ShowWithoutToolMode();

    // The text of the caption bar.
    void SetCaption(const QString& text);
    // Left becomes the monitor area's Left plus the window's design Left.
    void MoveToDesignLeft(int designLeft);
    // The caption bar's drag.
    widgets::TitleDrag* GetDrag() const { return FDrag; }

    // Components, in their order.
    QFrame* pnlClose;
    QLabel* lbCaption;
    QToolButton* sbMinimize;
    QToolButton* sbMaximize;
    QToolButton* sbClose;
    QWidget* PanelTop;
    QWidget* PanelBottom;

    // Fired with the tool mode when the window becomes active (not muted).
    platform::EventClosure<int32_t> OnToolMode;

protected:
    // A flat tool button of the main panel: caption, hint, a toggle or not;
    // added to the parent's layout when it has one.
    static QToolButton* NewToolButton(QWidget* parent, const QString& caption, const QString& hint, bool toggle);

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FSetCaptionColor(int color);

    widgets::TitleDrag* FDrag;
    QAbstractButton* FToolButton = nullptr;
    QAction* FMenuItem = nullptr;
    bool FMaximizeEnabled = true;
    int32_t FToolMode = -1;
    bool FActivationMuted = false;
    bool FQuietShow = false;  // shown without reporting: the next activation is not reported
};

}  // namespace ui
