#include "widgets/TPasswordDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "platform/IniFile.h"
#include "platform_qt/AnsiText.h"
#include "platform_qt/Secrets.h"
#include "widgets/Colors.h"
#include "widgets/Fonts.h"
#include "widgets/FormParts.h"

namespace widgets {

namespace {

struct Level {
    const char* key;
    int level;
    const char* defaultValue;  // made by tools/password_hash.py
};

// In the order they are tried.
constexpr std::array<Level, 3> kLevels = {{
    {"Level100", 100,
     "pbkdf2-sha256$20000$ae33b0deb6aff42bfdd12e4a4a4018cd$"
     "e29ce94b314b84eda823a3a3dacaed0629dab51c22407da2a7cd8c0c9113559a"},
    {"Level0", 0,
     "pbkdf2-sha256$20000$d4417e4b0643a33edf4bd9dedc5685a1$"
     "d9505d82d8073397335cf2c47274f2a2de57090336746a5f71eca7d8e0d6effa"},
    {"Level1", 1,
     "pbkdf2-sha256$20000$62f564a16090d10d64df2176de55828e$"
     "0bfcee9b7b34b00188e53810711f4359d3c964b7e3c481ba58105a6f8cb7f095"},
}};

// Stored values are made from the upper-cased word (as the access words of
// the connection settings are), so letter case does not count.
std::string UpperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

void Overwrite(std::string& text) {
    for (char& c : text) c = '\0';
    text.clear();
}

}  // namespace

TPasswordDlg::TPasswordDlg(QWidget* owner, std::filesystem::path passwordsFile)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), FPasswordsFile(std::move(passwordsFile)) {
    setFixedSize(124, 82);
    AddBackground(this, "BACKGROUND_PASSWORD", QRect(0, 0, 124, 82));
    const QFont bold = Font("Arial", 8, true);
    auto* label = new QLabel("Enter password:", this);
    label->setFont(bold);
    SetFontColor(label, clWhite);
    label->move(15, 10);
    Password = new QLineEdit(this);
    Password->setGeometry(10, 27, 105, 21);
    Password->setEchoMode(QLineEdit::Password);
    OKBtn = new QPushButton("Ok", this);
    CancelBtn = new QPushButton("Cancel", this);
    for (QPushButton* button : {OKBtn, CancelBtn}) {
        button->setFont(bold);
        button->resize(45, 19);
        button->setAutoDefault(false);
    }
    OKBtn->move(12, 55);
    CancelBtn->move(67, 55);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
}

void TPasswordDlg::FormShow() {
    FClearPassword();
    Password->setFocus();
}

void TPasswordDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TPasswordDlg::OKBtnClick() {
    FTypePassword = -1;
    std::string typed = UpperAscii(platform::ToAnsi(Password->text()));
    FClearPassword();
    const platform::IniFile settings(FPasswordsFile);
    // A value cannot hold a line break, so this stands for a missing key.
    const std::string missing = "\n";
    // Every value is compared, also after a match.
    for (const Level& level : kLevels) {
        std::string stored = settings.ReadString("Passwords", level.key, missing);
        if (stored == missing) stored = level.defaultValue;
        if (platform::MatchesStoredSecret(typed, stored) && FTypePassword == -1) FTypePassword = level.level;
    }
    Overwrite(typed);
    done(1);
}

void TPasswordDlg::CancelBtnClick() {
    FTypePassword = -1;
    FClearPassword();
    done(2);
}

void TPasswordDlg::reject() { CancelBtnClick(); }

void TPasswordDlg::FClearPassword() {
    // setText, unlike clear, also drops the undo history holding the text.
    Password->setText(QString());
}

}  // namespace widgets
