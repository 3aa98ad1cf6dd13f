#pragma once
// The measurement window: the kind of measurement the canvases draw (line,
// angle, pixel value, ellipse), colour or monochrome drawing, delete and
// clear, and, on the second panel, the calibration of lengths by a line of
// known length. The kind is the window's tool mode, so activating the
// window puts the canvases into drawing it.
#include <cstdint>
#include <string>

#include "ui/toolwindows/TfmToolsBasis.h"
#include "ui/toolwindows/ToolWindowViews.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace ui {

class InsertedTextFilter;

class TfmMeasurement : public TfmToolsBasis, public MeasurementView {
    Q_OBJECT

public:
    static constexpr int32_t kLine = 3;
    static constexpr int32_t kEllipse = 6;

    explicit TfmMeasurement(QWidget* owner = nullptr);

    TfmToolsBasis* Window() override { return this; }
    void SetTypeDown(int32_t type) override;
    void SetPixelsValueEnabled(bool enabled) override;
    void SetCalibrationEnabled(bool enabled) override;
    void SetMonochrome(bool monochrome) override;
    // Shown locale-free: 15 significant digits, no trailing zeros.
    void SetCalibrationLength(float length) override;
    void SetCalibrationUnits(const std::string& units) override;
    void SetDeleteEnabled(bool enabled) override;
    void SetClearActiveEnabled(bool enabled) override;
    void SetClearAllEnabled(bool enabled) override;

    // The pop-up menu's kind items: each becomes a way to choose its kind
    // (the line item also gets checked).
    void SetLineMenuItem(QAction* item);
    void SetAngleMenuItem(QAction* item);
    void SetPixelsValueMenuItem(QAction* item);
    void SetEllipseMenuItem(QAction* item);

    // Chooses kind 3..6 as a type button or its item does: the kind's button
    // alone down, the window shown, OnChangeMeasurementType fired.
    void ChooseType(int32_t type);
    // btApply, or Enter in edCalibr: the length read with a point for the
    // decimals whatever the locale; a text that is no positive finite
    // number fires nothing.
    void btApplyClick();

    // Components.
    QToolButton* tbLine;
    QToolButton* tbAngle;
    QToolButton* tbPixelsValue;
    QToolButton* tbEllipse;
    QToolButton* sbMonohrom;
    QToolButton* sbColor;
    QToolButton* tbDelete;
    QToolButton* tbClearActive;
    QToolButton* tbClearAll;
    QToolButton* sbCalibration;
    QLabel* Label1;
    QLineEdit* edCalibr;
    QComboBox* cbCalibr;
    QPushButton* btApply;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* FTypeButton(int32_t type) const;
    void FSetMenuItem(int32_t type, QAction* item);
    void FOpenCalibration(bool open);

    QAction* FItems[4] = {nullptr, nullptr, nullptr, nullptr};  // line, angle, pixel value, ellipse
    InsertedTextFilter* FLengthFilter = nullptr;  // digits and one point, pasted ones too
};

}  // namespace ui
