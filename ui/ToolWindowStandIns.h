#pragma once
// The tool windows and the tool bar until each gets its own file with its
// controls: each is the tool window base (or, for the tool bar, a plain
// strip) with its caption, tool mode and place, and takes the calls of its
// view without showing anything. The user-interface manager makes them
// under their final names, so a window's own file replaces its class here.
#include <QWidget>

#include "ui/TfmToolsBasis.h"
#include "ui/ToolWindowViews.h"

class QLabel;

namespace ui {

class TfmAbout : public TfmToolsBasis {
    Q_OBJECT
public:
    explicit TfmAbout(QWidget* owner = nullptr);
};

class TfmNavigator : public TfmToolsBasis, public NavigatorView {
    Q_OBJECT
public:
    explicit TfmNavigator(QWidget* owner = nullptr);

    QWidget* Window() override { return this; }
    void SetFirstEnabled(bool) override {}
    void SetPreviousPageEnabled(bool) override {}
    void SetPreviousEnabled(bool) override {}
    void SetNextEnabled(bool) override {}
    void SetNextPageEnabled(bool) override {}
    void SetLastEnabled(bool) override {}
    void SetPosition(int32_t) override {}
    int32_t GetPosition() override { return 0; }
    void SetCount(int32_t) override {}
    void OpenCinePanel() override {}
    void SetForward(bool) override {}
    void SetLoop(bool) override {}
    void SetSpeed(int32_t) override {}
    void SetCineEnabled(bool) override {}
    void SetStopped(bool) override {}
};

class TfmWindowLevel : public TfmToolsBasis, public WindowLevelView {
    Q_OBJECT
public:
    explicit TfmWindowLevel(QWidget* owner = nullptr);

    TfmToolsBasis* Window() override { return this; }
    void SetWindow(int32_t) override {}
    void SetLevel(int32_t) override {}
    void SetEnabled(bool) override {}
    void SetPresets(const std::string&, int32_t) override {}
};

// The viewer tool bar: a strip across the top of the monitor area.
class TfmUserInterfaceShowForm : public QWidget, public ToolBarView {
    Q_OBJECT
public:
    static constexpr int kHeight = 37;

    explicit TfmUserInterfaceShowForm(QWidget* owner = nullptr);

    QWidget* Window() override { return this; }
    void Initialization() override;
    void SetLinkDown(bool) override {}
    void SetLinkEnabled(bool) override {}
    void SetMPRMode(bool) override {}
    void SetSynchronizeDown(bool) override {}
    void SetSynchronizeEnabled(bool) override {}
    void SetLocalizerEnabled(bool) override {}
    void SetCinematorEnabled(bool) override {}
    void SetInvertDown(bool) override {}
    void SetOkmeraDown(bool) override {}
    void SetOkmeraEnabled(bool) override {}

    QLabel* PanelTitle;
};

}  // namespace ui
