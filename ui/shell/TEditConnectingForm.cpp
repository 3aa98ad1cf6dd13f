/*
 * Builds a frameless dialog in code, fills it from the settings file and ends it through done,
 * which records the result that ShowModal returns. Load comes first, because it fills the members
 * that Save writes back; the address, host and port edits are disabled, so only the user name and
 * password are typed. The Ok button and the Enter key both lead to OkClick, which checks the
 * password and, on a match, saves and closes with mrOk.
 */
#include "ui/shell/TEditConnectingForm.h"

#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>
#include <cctype>

#include "platform_qt/AnsiText.h"
#include "platform_qt/MessageService.h"
#include "platform_qt/Secrets.h"
#include "sources/ClientSettingsFile.h"
#include "widgets/Colors.h"

namespace ui {

namespace {

// Windows colour values keep blue in the high byte, so 0xFFFF00 is blue plus green, not the yellow
// it would be in RGB order.
constexpr int clAqua = 0xFFFF00;
constexpr int clLime = 0x00FF00;
constexpr int clGrayText = 0x808080;

QLabel* MakeLabel(QWidget* parent, const char* caption, int top, int color) {
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(10, top, 80, 16);
    widgets::SetFontColor(label, color);
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, int top, bool enabled) {
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(96, top, 129, 21);
    edit->setEnabled(enabled);
    return edit;
}

}  // namespace

TEditConnectingForm::TEditConnectingForm(QWidget* owner) : QDialog(owner) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(245, 236);
    Panel1 = new QFrame(this);
    Panel1->setGeometry(0, 0, 245, 236);
    widgets::SetBackgroundColor(Panel1, clGrayText);
    lblAPAddress = MakeLabel(Panel1, "AP_Address", 59, widgets::clWhite);
    lblHost = MakeLabel(Panel1, "Host", 86, widgets::clWhite);
    pbpPort = MakeLabel(Panel1, "Port", 110, widgets::clWhite);
    lblUser = MakeLabel(Panel1, "User:", 136, widgets::clWhite);
    lblPassword = MakeLabel(Panel1, "Password", 160, widgets::clWhite);
    lblErrorMessageLabel = MakeLabel(Panel1, "", 180, clAqua);
    // MakeLabel gives a right-aligned caption 80 pixels wide; the message needs the width of the
    // form and is centred.
    lblErrorMessageLabel->setGeometry(10, 180, 215, 16);
    lblErrorMessageLabel->setAlignment(Qt::AlignCenter);
    FErrorColor = clAqua;
    edAPAddress = MakeEdit(Panel1, 56, false);
    edHost = MakeEdit(Panel1, 80, false);
    edPort = MakeEdit(Panel1, 104, false);
    edUser = MakeEdit(Panel1, 128, true);
    edPassword = MakeEdit(Panel1, 152, true);
    edPassword->setEchoMode(QLineEdit::Password);
    // The form sees the edits' keys before they do, which is how eventFilter turns Enter into Ok.
    for (QLineEdit* edit : {edAPAddress, edHost, edPort, edUser, edPassword}) edit->installEventFilter(this);
    pnlClose = new QFrame(Panel1);
    pnlClose->setGeometry(20, 20, 205, 21);
    widgets::SetBackgroundColor(pnlClose, widgets::clNavy);
    widgets::SetFontColor(pnlClose, widgets::clWhite);
    sbClose = new QToolButton(pnlClose);
    // Left 186 plus width 17 ends at 203, leaving the same 2 pixels at the right as above and
    // below in the strip of 205 x 21.
    sbClose->setGeometry(205 - 19, 2, 17, 17);
    sbClose->setText(QStringLiteral("x"));
    sbClose->setToolTip(QStringLiteral("Close"));
    connect(sbClose, &QToolButton::clicked, this, [this] { sbCloseClick(); });
    CreateButtons();
}

TEditConnectingForm::~TEditConnectingForm() {
    // The buttons' panels belong to Panel1; the buttons go first.
    FOkButton.reset();
    FCloseButton.reset();
    edPassword->clear();
}

// One description serves both buttons: owner, size and glyphs stay set, and only left, caption and
// handler change before the second call.
void TEditConnectingForm::CreateButtons() {
    widgets::TeqProxyButtonContainer description;
    description.Owner = Panel1;
    description.Top = 210;
    description.Height = 20;
    description.Width = 50;
    description.GlyphFocusOn = "GLYPH_PRESS_FOCUS_ON_20X50";
    description.GlyphFocusOff = "GLYPH_PRESS_FOCUS_OFF_20X50";
    description.GlyphPressed = "GLYPH_PRESS_PRESS_20X50";
    description.Left = 10;
    description.Caption = "Ok";
    description.OnClick.Set<&TEditConnectingForm::FOkClick>(this);
    FOkButton = widgets::CreateProxyButtonPress(&description);
    description.Left = 70;
    description.Caption = "Close";
    description.OnClick.Set<&TEditConnectingForm::FCloseClick>(this);
    FCloseButton = widgets::CreateProxyButtonPress(&description);
    // The title bar's close button is the way to cancel.
    FCloseButton->SetVisible(false);
}

// Without a settings file it returns before touching any member or edit, so they keep their
// earlier contents.
std::string TEditConnectingForm::Load() {
    sources::ClientSettingsFile settings;
    if (!settings.Exists()) return "Can not file VIVAVUvudur.ini";
    const auto main = settings.ReadMainServer();
    FOwnIPAddress = main.ownIPAddress;
    FIPAddress = main.ipAddress;
    FHost = main.host;
    FPort = static_cast<uint16_t>(main.port);
    FUser = main.user;
    edAPAddress->setText(platform::FromAnsi(FIPAddress));
    edHost->setText(platform::FromAnsi(FHost));
    edPort->setText(QString::number(FPort));
    edUser->setText(platform::FromAnsi(FUser));
    edPassword->clear();
    return {};
}

// Address, host and port go back as Load read them; the user name is the one OkClick took last. A
// failed write is reported but does not keep the dialog open.
void TEditConnectingForm::Save() {
    sources::ClientSettingsFile settings;
    const std::string error = settings.WriteConnection(FIPAddress, FHost, FPort, FUser);
    if (!error.empty()) platform::ShowMessage("The connection settings were not saved: " + error);
}

bool TEditConnectingForm::CheckPassword(const std::string& password) {
    std::string upper = password;
    // toupper is undefined for negative values, so each byte passes through unsigned char first;
    // characters above 127 may be negative as plain char.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return platform::MatchAccessWord(upper) != 0;
}

void TEditConnectingForm::SetErrorColor(int color) {
    FErrorColor = color;
    widgets::SetFontColor(lblErrorMessageLabel, color);
}

// Each wrong password adds one to FAttempts and leaves the dialog open. The 100th still shows the
// message; the next Ok skips the check and closes with mrNo. The count lives as long as the form,
// so showing it again does not restart it.
void TEditConnectingForm::OkClick() {
    FUser = platform::ToAnsi(edUser->text());
    FPassword = platform::ToAnsi(edPassword->text());
    if (FAttempts < kMostAttempts) {
        if (!CheckPassword(FPassword)) {
            ++FAttempts;
            FPassword.clear();
            edPassword->clear();
            edPassword->setFocus();
            lblErrorMessageLabel->setText(QStringLiteral("The password is incorrect"));
            // The colour alternates, so a repeated failure is visible although the text is the
            // same: the first message is lime, the second aqua.
            SetErrorColor(FErrorColor != clAqua ? clAqua : clLime);
            return;
        }
        FAttempts = 0;
    }
    // Zero here means the check has just matched; when the check was skipped the count still
    // stands at the limit.
    const bool passed = FAttempts == 0;
    edPassword->clear();
    lblErrorMessageLabel->clear();
    if (passed) {
        // FUser was taken from the edit above, so the new name is written. FPassword is kept on
        // this path, for GetPassword after mrOk.
        Save();
        done(mrOk);
    } else {
        FPassword.clear();
        done(mrNo);
    }
}

void TEditConnectingForm::CloseClick() {
    edPassword->clear();
    done(mrCancel);
}

void TEditConnectingForm::sbCloseClick() { done(mrCancel); }

int TEditConnectingForm::ShowModal() {
    // Clears the result of an earlier showing; done stores the new one before exec returns.
    FModalResult = mrNone;
    exec();
    return FModalResult;
}

void TEditConnectingForm::done(int result) {
    FModalResult = result;
    QDialog::done(result);
}

// Returning true consumes Enter, so neither the edit nor QDialog's own default-button handling
// acts on it a second time.
bool TEditConnectingForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OkClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TEditConnectingForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        // A frameless window has no system title bar to show activation, so the strip's colour
        // does: navy when active, gray otherwise.
        widgets::SetBackgroundColor(pnlClose, isActiveWindow() ? widgets::clNavy : widgets::clGray);
        widgets::SetFontColor(pnlClose, widgets::clWhite);
    }
    QDialog::changeEvent(event);
}

void TEditConnectingForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Set at each showing, so typing starts in the password and not in the user name, which Load
    // has already filled.
    edPassword->setFocus();
}

}  // namespace ui
