#pragma once
// The password-guarded connection settings dialog that the source manager
// shows once when it sets up the remote sources: it shows the settings of
// "VIVAVUvudur.ini", takes a user name and a password, checks the password
// against the access words (platform/qt/Secrets.h), saves the user name
// with the other connection keys and closes with Ok. The password is never
// written, logged or put into a message.
#include <QDialog>
#include <QEvent>
#include <cstdint>
#include <memory>
#include <string>

#include "sources/SourceManagerLinks.h"
#include "widgets/TukProxyButton.h"

class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

namespace ui {

class TEditConnectingForm : public QDialog {
public:
    // The modal results.
    enum { mrNone = 0, mrOk = 1, mrCancel = 2, mrNo = 7 };
    // Wrong passwords after which the check is no longer made.
    static constexpr int32_t kMostAttempts = 100;

    explicit TEditConnectingForm(QWidget* owner = nullptr);
    ~TEditConnectingForm() override;

    // "Can not file VIVAVUvudur.ini" when the settings file is missing; else
    // fills the edits and returns an empty text.
    std::string Load();
    // Writes the connection keys; the user is told when that fails.
    void Save();
    // Shows the dialog modally; the modal result.
    int ShowModal();
    int GetModalResult() const { return FModalResult; }

    const std::string& GetOwnIPAddress() const { return FOwnIPAddress; }
    const std::string& GetIPAddress() const { return FIPAddress; }
    uint16_t GetPort() const { return FPort; }
    const std::string& GetUser() const { return FUser; }
    const std::string& GetPassword() const { return FPassword; }

    // Whether the password, upper-cased, is one of the access words.
    static bool CheckPassword(const std::string& password);

    void OkClick();
    void CloseClick();
    void sbCloseClick();

    // Components, in their order.
    QFrame* Panel1;
    QLabel* lblAPAddress;
    QLabel* lblHost;
    QLabel* pbpPort;
    QLabel* lblUser;
    QLabel* lblPassword;
    QLabel* lblErrorMessageLabel;
    QLineEdit* edAPAddress;
    QLineEdit* edHost;
    QLineEdit* edPort;
    QLineEdit* edUser;
    QLineEdit* edPassword;
    QFrame* pnlClose;
    QToolButton* sbClose;

    // The error label's text colour (a Windows colour value).
    int GetErrorColor() const { return FErrorColor; }
    int32_t GetAttempts() const { return FAttempts; }
    widgets::TezProxyButtonPress* GetOkButton() const { return FOkButton.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    // Escape does not close it: the title bar's button does.
    void reject() override {}

private:
    void CreateButtons();
    void FOkClick(widgets::TukProxyButtonBasis*) { OkClick(); }
    void FCloseClick(widgets::TukProxyButtonBasis*) { CloseClick(); }
    void SetErrorColor(int color);

    int32_t FAttempts = 0;
    std::unique_ptr<widgets::TezProxyButtonPress> FOkButton;
    std::unique_ptr<widgets::TezProxyButtonPress> FCloseButton;
    std::string FOwnIPAddress;
    std::string FIPAddress;
    std::string FHost;
    uint16_t FPort = 0;
    std::string FUser;
    std::string FPassword;
    int FErrorColor = 0;
    int FModalResult = mrNone;
};

// The dialog as the source manager sees it.
class ConnectionDialog : public sources::ConnectionDialogLink {
public:
    std::string Load() override { return FForm.Load(); }
    int ShowModal() override { return FForm.ShowModal(); }
    std::string OwnIPAddress() const override { return FForm.GetOwnIPAddress(); }
    std::string IPAddress() const override { return FForm.GetIPAddress(); }
    uint16_t Port() const override { return FForm.GetPort(); }
    std::string User() const override { return FForm.GetUser(); }
    std::string UserMode() const override { return FForm.GetPassword(); }
    TEditConnectingForm& Form() { return FForm; }

private:
    TEditConnectingForm FForm;
};

}  // namespace ui
