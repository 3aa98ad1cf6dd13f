#pragma once
// The password dialog: turns a typed password into an access level. The
// three passwords are settings kept as salted hashes in "Passwords.ini",
// section [Passwords], keys "Level100", "Level0" and "Level1" (values as
// tools/password_hash.py prints them); a missing key stands for its built-in
// default. The typed text is compared without regard to letter case, with
// every stored value, and is emptied when the dialog closes; it is never
// kept or logged.
#include <QDialog>
#include <filesystem>

class QLabel;
class QLineEdit;
class QPushButton;

namespace widgets {

class TPasswordDlg : public QDialog {
public:
    explicit TPasswordDlg(QWidget* owner, std::filesystem::path passwordsFile = "Passwords.ini");

    // 100, 0 or 1 after OK with a matching password; -1 otherwise.
    int FGetTypePassword() const { return FTypePassword; }

    QLineEdit* GetPassword() const { return Password; }
    QPushButton* GetOk() const { return OKBtn; }
    QPushButton* GetCancel() const { return CancelBtn; }

    // The edit is emptied and takes the focus.
    void FormShow();
    // The level of the typed text, then the text is emptied; modal result 1.
    void OKBtnClick();
    // Level -1, the text emptied; modal result 2.
    void CancelBtnClick();
    // Escape: as Cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FClearPassword();

    std::filesystem::path FPasswordsFile;
    QLineEdit* Password;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    int FTypePassword = -1;
};

}  // namespace widgets
