#pragma once
// The editor of one MPR plane's slab settings: uniform or faded weighting,
// mean or maximum, the slab depth and the first slice. It edits the
// engine's record in place: Apply writes the controls into it (only when
// depth and first slice are whole numbers 1..1000), Back shows it again and
// marks it unchanged, Default resets it; each then fires OnApply. Enter
// released on a radio button or an edit applies, Escape goes back.
#include <QWidget>
#include <cstdint>

#include "platform/EventClosure.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace viewer {
class TojMPRSingleAlgorithmContainer;
}

namespace ui {

// An up-down beside an edit: its arrows step the number in the edit within its range.
class TUpDown : public QWidget {
    Q_OBJECT

public:
    TUpDown(QLineEdit* associate, int32_t minimum, int32_t maximum, QWidget* parent);

    // Within the range; the edit keeps its text.
    void SetPosition(int32_t position);
    int32_t GetPosition() const { return FPosition; }
    // One step up (+1) or down (-1) from the edit's number, written into the edit.
    void Step(int32_t delta);

    QToolButton* Up;
    QToolButton* Down;

private:
    QLineEdit* FAssociate;
    int32_t FMinimum;
    int32_t FMaximum;
    int32_t FPosition;
};

class TfrmMPRAlgorithmInitializationFrame : public QWidget {
    Q_OBJECT

public:
    static constexpr int32_t kMinimum = 1;
    static constexpr int32_t kMaximum = 1000;

    explicit TfrmMPRAlgorithmInitializationFrame(QWidget* owner = nullptr);

    // Keeps the record (not owned) and shows it.
    void SetAlgorithm(viewer::TojMPRSingleAlgorithmContainer* record);
    viewer::TojMPRSingleAlgorithmContainer* GetAlgorithm() const { return FAlgorithm; }
    void SetTitle(const QString& title);

    // The three actions of the buttons; each ends with OnApply when it changed the record.
    void ApplySpeedButtonClick();
    void BackSpeedButtonClick();
    void SetDefaultSpeedButtonClick();

    // Components.
    QWidget* PanelNameLabel;
    QLabel* lbTitle;
    QCheckBox* MPRAlgorithmEnabled;
    QWidget* MPRFormfactorPanel;
    QRadioButton* UniformButton;
    QRadioButton* TriangleButton;
    QWidget* MPRRulePanel;
    QRadioButton* AverageButton;
    QRadioButton* MaximalButton;
    QWidget* Panel1;
    QLineEdit* DepthEdit;
    TUpDown* UpDown1;
    QLineEdit* StepEdit;
    TUpDown* UpDown2;
    QToolButton* ApplySpeedButton;
    QToolButton* BackSpeedButton;
    QToolButton* SetDefaultSpeedButton;

    platform::EventClosure<> OnApply;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FShowAlgorithm();
    void FOnEnabledClick(bool enabled);

    viewer::TojMPRSingleAlgorithmContainer* FAlgorithm = nullptr;
};

}  // namespace ui
