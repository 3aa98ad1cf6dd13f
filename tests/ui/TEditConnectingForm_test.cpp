// The connection settings dialog: loading, the access words, the error
// label's colours, Enter as Ok, closing, and what it writes.
#include "ui/shell/TEditConnectingForm.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPasswordDigestor>
#include <QToolButton>
#include <filesystem>

#include "platform_qt/MessageService.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace testsupport;
using ui::TEditConnectingForm;

// The bytes run blue, green, red from the high end, so 0xFFFF00 is full blue plus full green, and
// 0x00FF00 is green alone.
constexpr int clAqua = 0xFFFF00;
constexpr int clLime = 0x00FF00;

// Tests that expect no save compare the whole file with this text, so a change to one key, even
// one that the dialog does not show, would be noticed.
const std::string kSettings =
    "[Vivavuvudur]\r\nOwnIPAddress=127.0.0.1\r\nIPAddress=127.0.0.2\r\nHost=archive\r\nPort=40000\r\nUser=old\r\n"
    "Interval=3\r\n";

// Member order matters: the folder exists before the scope enters it, and the form is built last
// and destroyed first. SetUp runs after the members are built, so the settings file does not exist
// yet while the form is constructed. That is why each test that uses the form's values calls Load
// first.
struct TEditConnectingFormTest : ::testing::Test {
    TempDir dir;
    CurrentDirScope here{dir.path()};
    TEditConnectingForm form;
    void SetUp() override { writeText(dir / "VIVAVUvudur.ini", kSettings); }
    void Type(const char* user, const char* password) {
        form.edUser->setText(QString::fromLatin1(user));
        form.edPassword->setText(QString::fromLatin1(password));
    }
    // Reads the file afresh on each call, so a test sees what reached the disk and not what the
    // form remembers.
    std::string Settings() { return readText(dir / "VIVAVUvudur.ini"); }
};

TEST_F(TEditConnectingFormTest, LoadFillsTheEditsFromTheSettings) {
    ASSERT_EQ(form.Load(), "");
    EXPECT_EQ(form.edAPAddress->text(), "127.0.0.2");
    EXPECT_EQ(form.edHost->text(), "archive");
    EXPECT_EQ(form.edPort->text(), "40000");
    EXPECT_EQ(form.edUser->text(), "old");
    // The settings hold no password, so this edit has to start empty after a load.
    EXPECT_TRUE(form.edPassword->text().isEmpty());
    EXPECT_FALSE(form.edAPAddress->isEnabled());
    EXPECT_EQ(form.edPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.GetOwnIPAddress(), "127.0.0.1");
    EXPECT_EQ(form.GetPort(), 40000);

    // Load reports failure through its returned text, and an empty text means success. A second
    // dialog is used so that nothing loaded before can hide the absent file.
    std::filesystem::remove(dir / "VIVAVUvudur.ini");
    TEditConnectingForm other;
    EXPECT_EQ(other.Load(), "Can not file VIVAVUvudur.ini");
}

TEST_F(TEditConnectingFormTest, AnAccessWordInAnyCaseSavesAndClosesWithOk) {
    for (const char* word : {"kelo", "Mirda", "VOX"}) EXPECT_TRUE(TEditConnectingForm::CheckPassword(word)) << word;
    // The whole text must match apart from its case: "kel" is too short, "kelo " is not trimmed,
    // and "vox1" does not pass for its first three letters.
    for (const char* word : {"", "kel", "kelo ", "vox1"}) EXPECT_FALSE(TEditConnectingForm::CheckPassword(word)) << word;

    ASSERT_EQ(form.Load(), "");
    Type("doctor", "kelo");
    form.OkClick();
    EXPECT_EQ(form.GetModalResult(), TEditConnectingForm::mrOk);
    EXPECT_EQ(form.GetUser(), "doctor");
    // The form keeps its own copy of the password, because OkClick empties the edit and the value
    // is still needed after the dialog closes.
    EXPECT_EQ(form.GetPassword(), "kelo") << "the source manager sends it with each query";
    EXPECT_TRUE(form.edPassword->text().isEmpty());
    const std::string saved = Settings();
    EXPECT_NE(saved.find("User=doctor"), std::string::npos);
    EXPECT_NE(saved.find("Port=40000"), std::string::npos);
    EXPECT_NE(saved.find("OwnIPAddress=127.0.0.1"), std::string::npos) << "other keys stay";
    // No file in the folder holds the password or an access word in clear.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        // The recursive walk also yields folders, which have no text to read.
        if (!entry.is_regular_file()) continue;
        std::string text = readText(entry.path());
        // Folding to capitals lets one search per word catch every spelling. The cast to unsigned
        // char is needed because toupper is undefined for negative values, which plain char can
        // give for bytes above 127.
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (const char* word : {"KELO", "MIRDA", "VOX"})
            EXPECT_EQ(text.find(word), std::string::npos) << entry.path() << " holds " << word;
    }
}

TEST_F(TEditConnectingFormTest, WrongPasswordsKeepTheDialogOpenAndAlternateTheErrorColour) {
    ASSERT_EQ(form.Load(), "");
    EXPECT_EQ(form.GetErrorColor(), clAqua);
    EXPECT_TRUE(form.lblErrorMessageLabel->text().isEmpty());
    // Each refusal flips the colour. From aqua at the start, the first gives lime, the second aqua
    // and the third lime, so the same message still looks different from one try to the next.
    const int expected[] = {clLime, clAqua, clLime};
    for (int colour : expected) {
        Type("doctor", "wrong");
        form.OkClick();
        EXPECT_EQ(form.GetModalResult(), TEditConnectingForm::mrNone);
        EXPECT_EQ(form.lblErrorMessageLabel->text(), "The password is incorrect");
        EXPECT_EQ(form.GetErrorColor(), colour);
        EXPECT_TRUE(form.edPassword->text().isEmpty());
    }
    EXPECT_EQ(form.GetAttempts(), 3);
    EXPECT_EQ(Settings(), kSettings) << "nothing saved";
    // Three refusals do not lock the dialog: a right word afterwards is accepted and also clears
    // the message.
    Type("doctor", "vox");
    form.OkClick();
    EXPECT_EQ(form.GetModalResult(), TEditConnectingForm::mrOk);
    EXPECT_TRUE(form.lblErrorMessageLabel->text().isEmpty());
}

// A "Passwords.ini" of the three default words hashed with one round, so
// that a hundred checks stay quick.
void WriteQuickPasswords(const fs::path& folder) {
    std::string ini = "[Passwords]\r\n";
    const char* words[] = {"KELO", "MIRDA", "VOX"};
    for (int i = 0; i < 3; ++i) {
        // Sixteen characters used as raw bytes, which toHex later turns into 32 digits.
        const QByteArray salt("0123456789abcdef");
        const QByteArray hash =
            QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, QByteArray(words[i]), salt, 1, 32);
        // An entry has four parts split by "$": the scheme, the number of rounds, the salt in hex
        // and the hash in hex. The 1 must equal the round count given to deriveKeyPbkdf2, and the
        // 32 byte hash gives 64 digits.
        ini += "AccessWord" + std::to_string(i + 1) + "=pbkdf2-sha256$1$" + salt.toHex().toStdString() + "$" +
               hash.toHex().toStdString() + "\r\n";
    }
    writeText(folder / "Passwords.ini", ini);
}

TEST_F(TEditConnectingFormTest, AfterOneHundredWrongPasswordsOkClosesWithNoAndSavesNothing) {
    // Written before the first OkClick, so that the passwords are checked against the one-round
    // hashes.
    WriteQuickPasswords(dir.path());
    ASSERT_EQ(form.Load(), "");
    for (int i = 0; i < TEditConnectingForm::kMostAttempts; ++i) {
        Type("doctor", "wrong");
        form.OkClick();
    }
    // The hundredth refusal alone does not close the dialog. The limit acts on the next OkClick,
    // which answers mrNo even though "kelo" is a right word.
    EXPECT_EQ(form.GetModalResult(), TEditConnectingForm::mrNone);
    Type("doctor", "kelo");
    form.OkClick();
    EXPECT_EQ(form.GetModalResult(), TEditConnectingForm::mrNo);
    EXPECT_EQ(Settings(), kSettings);
}

TEST_F(TEditConnectingFormTest, EnterInTheUserOrPasswordEditActsAsOk) {
    for (QLineEdit* edit : {form.edUser, form.edPassword}) {
        // A new dialog for each edit, since the mrOk of the first round would make the second pass
        // without any key press.
        TEditConnectingForm dialog;
        ASSERT_EQ(dialog.Load(), "");
        dialog.edUser->setText("doctor");
        dialog.edPassword->setText("mirda");
        // The loop's pointer belongs to the fixture's form and only tells which edit is meant; the
        // key has to go to the matching edit of the new dialog.
        QLineEdit* target = edit == form.edUser ? dialog.edUser : dialog.edPassword;
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // sendEvent delivers before it returns, so the event may live on the stack and the result
        // can be checked at once.
        QCoreApplication::sendEvent(target, &enter);
        EXPECT_EQ(dialog.GetModalResult(), TEditConnectingForm::mrOk);
    }
}

TEST_F(TEditConnectingFormTest, TheTitleBarButtonCancelsAndLeavesTheFile) {
    ASSERT_EQ(form.Load(), "");
    Type("doctor", "kelo");
    form.sbClose->click();
    EXPECT_EQ(form.GetModalResult(), TEditConnectingForm::mrCancel);
    EXPECT_EQ(Settings(), kSettings);
}

TEST_F(TEditConnectingFormTest, AFailedSaveStillClosesWithOkAndTellsTheUser) {
    ASSERT_EQ(form.Load(), "");
    // The settings file turns into a folder: it cannot be written.
    std::filesystem::remove(dir / "VIVAVUvudur.ini");
    // A folder of the same name makes the write fail whatever rights the test's user has, which a
    // read-only file would not ensure.
    std::filesystem::create_directory(dir / "VIVAVUvudur.ini");
    platform::RecordedMessages messages;
    Type("doctor", "kelo");
    form.OkClick();
    EXPECT_EQ(form.GetModalResult(), TEditConnectingForm::mrOk);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].text.find("not saved"), std::string::npos);
    EXPECT_EQ(messages.messages[0].text.find("kelo"), std::string::npos) << "the password stays out of it";
}

TEST_F(TEditConnectingFormTest, TheSourceManagerSeesTheDialogThroughItsLink) {
    ui::ConnectionDialog dialog;
    ASSERT_EQ(dialog.Load(), "");
    dialog.Form().edUser->setText("doctor");
    dialog.Form().edPassword->setText("kelo");
    dialog.Form().OkClick();
    EXPECT_EQ(dialog.IPAddress(), "127.0.0.2");
    EXPECT_EQ(dialog.OwnIPAddress(), "127.0.0.1");
    EXPECT_EQ(dialog.Port(), 40000);
    EXPECT_EQ(dialog.User(), "doctor");
    // The user mode is the typed password itself, still available after OkClick has emptied the
    // edit.
    EXPECT_EQ(dialog.UserMode(), "kelo");
}

}  // namespace
