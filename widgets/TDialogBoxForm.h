#pragma once
// The browser's message box: a text over one or two drawn buttons, on a
// borderless stay-on-top form centred on its owner. The caller shows it with
// RunModal and reads the result: 1 "Ok", 2 "Cancel".
#include <QDialog>
#include <memory>
#include <string>

#include "widgets/TukProxyButton.h"

class QLabel;

namespace widgets {

class TDialogBoxForm : public QDialog {
public:
    explicit TDialogBoxForm(QWidget* owner);
    ~TDialogBoxForm() override;

    // Sets the text and the captions; an empty cancel caption hides
    // "Cancel" and centres "Ok". The form is as wide as the text plus 25
    // pixels on each side. Returns "".
    std::string Initialization(const std::string& text, const std::string& okCaption,
                               const std::string& cancelCaption);

    QLabel* GetQuestion() const { return lblQuestion; }
    TukProxyButtonPressAdministrator* GetOk() const { return FOk.get(); }
    TukProxyButtonPressAdministrator* GetCancel() const { return FCancel.get(); }

    // The keyboard focus goes to "Cancel" when it is shown, else to "Ok".
    void FormActivate();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FOkClick(TukProxyButtonBasis* sender);
    void FCancelClick(TukProxyButtonBasis* sender);

    QLabel* FLeftImage;
    QLabel* FMiddleImage;
    QLabel* FRightImage;
    QLabel* lblQuestion;
    std::unique_ptr<TukProxyButtonPressAdministrator> FOk;
    std::unique_ptr<TukProxyButtonPressAdministrator> FCancel;
};

// A dialog box with the text and an "Ok" button, run modally over the owner.
void ShowDialogBox(QWidget* owner, const std::string& text);

}  // namespace widgets
