#pragma once
// The window/level tool window: the width and level of the active image in
// two edits where new values are typed (digits and one leading minus; Enter
// or leaving the edit sends them), the reset button and the preset menu.
#include <cstdint>
#include <string>

#include "ui/toolwindows/TfmToolsBasis.h"
#include "ui/toolwindows/ToolWindowViews.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace ui {

class TeqPopupMenuPresetWL;

class TfmWindowLevel : public TfmToolsBasis, public WindowLevelView {
    Q_OBJECT

public:
    static constexpr int kDesignLeft = 770;

    explicit TfmWindowLevel(QWidget* owner = nullptr);

    TfmToolsBasis* Window() override { return this; }
    void SetWindow(int32_t width) override;
    void SetLevel(int32_t centre) override;
    void SetEnabled(bool enabled) override;
    void SetPresets(const std::string& modality, int32_t presetCount) override;

    // Opens the preset menu below the window's bottom-left corner.
    void OpenPresetMenu();

    // Components, in their order.
    QLabel* pnlPreset;
    QToolButton* sbPreset;
    QLabel* lbWindow;
    QLineEdit* edWindow;
    QLabel* lbLevel;
    QLineEdit* edLevel;
    QToolButton* tbResetWL;
    TeqPopupMenuPresetWL* FPresetMenu;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The edit's number to its event; nothing for a text that is no 32-bit number.
    void FSendEdit(QLineEdit* edit);
    void FOnPresetWindowLevel(int32_t window, int32_t level);
    void FOnPresetIndex(int32_t index) { OnSelectPreset(index); }
    void FOnPresetReset() { OnResetWindowLevel(); }
};

}  // namespace ui
