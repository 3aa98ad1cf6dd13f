/*
 * Lays out the message box and turns its buttons into a modal result. The constructor makes the
 * controls at provisional places; Initialization then sets the texts, derives the width from the
 * question and places the buttons. It has to run before the form is shown, because the focus
 * chosen on showing depends on whether "Cancel" is visible.
 */
#include "widgets/TDialogBoxForm.h"

#include <QLabel>

#include "platform_qt/AnsiText.h"
#include "widgets/Colors.h"
#include "widgets/Fonts.h"
#include "widgets/FormParts.h"
#include "widgets/RunModal.h"

namespace widgets {

namespace {
constexpr int kHeight = 110;
constexpr int kEndWidth = 30;
constexpr int kMargin = 25;
constexpr int kGap = 40;
}  // namespace

TDialogBoxForm::TDialogBoxForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    resize(200, kHeight);
    setAttribute(Qt::WA_TranslucentBackground);
    FMiddleImage = AddBackground(this, "BACKGROUND_DIALOG_MIDDLE", QRect(kEndWidth, 0, 200 - 2 * kEndWidth, kHeight));
    FLeftImage = AddBackground(this, "BACKGROUND_DIALOG_LEFT", QRect(0, 0, kEndWidth, kHeight));
    FRightImage = AddBackground(this, "BACKGROUND_DIALOG_RIGHT", QRect(200 - kEndWidth, 0, kEndWidth, kHeight));
    lblQuestion = new QLabel(this);
    lblQuestion->move(kMargin, 27);
    lblQuestion->setAlignment(Qt::AlignCenter);
    lblQuestion->setFont(Font("Arial", 12, true));  // 16 pixels
    SetFontColor(lblQuestion, clWhite);

    FOk = std::make_unique<TukProxyButtonPressAdministrator>(this);
    FOk->SetLeft(20);
    FOk->SetTop(77);
    FOk->SetCaption("Ok");
    FOk->OnClick.Set<&TDialogBoxForm::FOkClick>(this);
    FCancel = std::make_unique<TukProxyButtonPressAdministrator>(this);
    FCancel->SetLeft(80);
    FCancel->SetTop(FOk->GetTop());
    FCancel->SetCaption("Cancel");
    FCancel->OnClick.Set<&TDialogBoxForm::FCancelClick>(this);
}

TDialogBoxForm::~TDialogBoxForm() {
    FCancel.reset();
    FOk.reset();
}

std::string TDialogBoxForm::Initialization(const std::string& text, const std::string& okCaption,
                                           const std::string& cancelCaption) {
    FOk->SetCaption(okCaption);
    FCancel->SetCaption(cancelCaption);
    lblQuestion->setText(platform::FromAnsi(text));
    lblQuestion->adjustSize();
    // The label's width is valid here only because adjustSize has just fitted it to the new text.
    const int width = lblQuestion->width() + 2 * kMargin;
    resize(width, kHeight);
    // With a form 200 wide and buttons 50 wide, "Ok" goes to 30 and "Cancel" to 120, leaving 30 on
    // each side; "Ok" alone goes to 75.
    int x = (width - FOk->GetWidth() - FCancel->GetWidth() - kGap) / 2;
    FCancel->SetVisible(!cancelCaption.empty());
    if (cancelCaption.empty()) x = (width - FOk->GetWidth()) / 2;
    FOk->SetLeft(x);
    FCancel->SetLeft(x + FOk->GetWidth() + kGap);
    // Centred on the owner again with the new width.
    if (QWidget* owner = parentWidget()) {
        // The owner may be a child widget, whose own geometry is relative to its parent, so its
        // top-level window is used.
        const QRect area = owner->window()->geometry();
        move(area.center() - QPoint(width / 2, kHeight / 2));
    }
    return "";
}

void TDialogBoxForm::FormActivate() {
    if (FCancel->GetVisible())
        FCancel->SetFocus();
    else
        FOk->SetFocus();
}

void TDialogBoxForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

// Keeps both ends at their fixed width and stretches the middle. Qt holds back the resize event of
// a hidden widget until it is shown, so the resize in the constructor does not arrive before the
// images exist.
void TDialogBoxForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int w = width();
    FLeftImage->setGeometry(0, 0, kEndWidth, kHeight);
    FMiddleImage->setGeometry(kEndWidth, 0, std::max(0, w - 2 * kEndWidth), kHeight);
    FRightImage->setGeometry(w - kEndWidth, 0, kEndWidth, kHeight);
}

// Escape goes through QDialog::reject and gives 0, so a caller should test for 1 and not for "not
// 2".
void TDialogBoxForm::FOkClick(TukProxyButtonBasis*) { done(1); }

void TDialogBoxForm::FCancelClick(TukProxyButtonBasis*) { done(2); }

void ShowDialogBox(QWidget* owner, const std::string& text) {
    TDialogBoxForm form(owner);
    form.Initialization(text, "Ok", "");
    RunModal(form);
}

}  // namespace widgets
