// The access words: their built-in defaults, values written by
// tools/password_hash.py, damaged values, and silence about both.
#include "platform_qt/Secrets.h"

#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

#include "tests/support/TestSupport.h"

namespace {

using testsupport::TempDir;
using testsupport::writeText;

// Everything Qt would log meanwhile.
std::string qtLog;
// Qt takes a plain function without a context pointer, so the text has to be collected in a
// global.
void Keep(QtMsgType, const QMessageLogContext&, const QString& message) { qtLog += message.toStdString() + "\n"; }

TEST(Secrets, TheDefaultsMatchInAnyCaseAndNothingElseDoes) {
    TempDir dir;
    const auto file = dir / "Passwords.ini";  // no file: the defaults
    const struct {
        // The result is the number of the matching word, counted from 1, or 0 for none. The text
        // is not trimmed, so "vox " fails, and the beginning of a word is not enough.
        const char* text;
        int word;
    } cases[] = {{"KELO", 1}, {"mirda", 2}, {"Vox", 3}, {"vox ", 0}, {"", 0}, {"LOCAL", 0}, {"MIRD", 0}};
    for (const auto& c : cases) EXPECT_EQ(platform::MatchAccessWord(c.text, file), c.word) << c.text;
    // A file without the section, or with other keys, keeps the defaults.
    writeText(file, "[Other]\nAccessWord1=x\n[Passwords]\nAccessWord4=x\n");
    // Each missing key keeps its own default, and AccessWord1 in another section is not read.
    EXPECT_EQ(platform::MatchAccessWord("mirda", file), 2);
}

TEST(Secrets, ValuesFromTheScriptReplaceTheDefaults) {
    NUV_REQUIRE_PYTHON_MODULES("hashlib");
    const std::string script = (testsupport::sourceDir() / "tools" / "password_hash.py").string();
    const testsupport::CommandResult first = testsupport::run(testsupport::python3() + " " + script + " Sesame");
    const testsupport::CommandResult second = testsupport::run(testsupport::python3() + " " + script + " OPEN");
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(second.status, 0);
    // The stored value is the first line of the output. Without a line end, find gives npos and
    // the whole output is taken.
    const std::string sesame = first.output.substr(0, first.output.find('\n'));
    const std::string open = second.output.substr(0, second.output.find('\n'));
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(sesame.rfind("pbkdf2-sha256$", 0), 0u) << sesame;
    // MatchesStoredSecret compares the text exactly as given. Ignoring case is left to
    // MatchAccessWord, which is why "sesame" matches further down.
    EXPECT_TRUE(platform::MatchesStoredSecret("SESAME", sesame));
    EXPECT_FALSE(platform::MatchesStoredSecret("Sesame", sesame));  // the script hashed it upper-cased

    TempDir dir;
    const auto file = dir / "Passwords.ini";
    // The CRLF line ends must not become part of the values. Words 2 and 3 share one value, and
    // the lowest number wins: "Open" gives 2.
    writeText(file, "[Passwords]\r\nAccessWord1=" + sesame + "\r\nAccessWord2=" + open + "\r\nAccessWord3=" + open +
                        "\r\n");
    const struct {
        const char* text;
        // With all three keys present, none of the default words matches any more.
        int word;
    } cases[] = {{"sesame", 1}, {"Open", 2}, {"KELO", 0}, {"MIRDA", 0}, {"VOX", 0}};
    for (const auto& c : cases) EXPECT_EQ(platform::MatchAccessWord(c.text, file), c.word) << c.text;
}

TEST(Secrets, DamagedValuesMatchNothingAndNothingIsLogged) {
    // The stored form of "KELO" by default, then damaged in each way.
    const std::string good =
        "pbkdf2-sha256$20000$9d5ac66e279c90901456fcc69894d153$"
        "845deeaab040aae7292b391de93477d878090849d09174a88d0cdaf841ebb47d";
    // Proves the undamaged value first, so the refusals below come from the damage alone.
    ASSERT_TRUE(platform::MatchesStoredSecret("KELO", good));
    // In turn: no structure at all, another method name, counts that are zero, negative or too
    // large, an odd number of hex digits, an empty field, a short last field, letters that are not
    // hex, and an extra separator. The last entry lacks two hex digits, one byte, so comparing
    // only a common beginning would wrongly accept it.
    const std::string damaged[] = {
        "",
        "KELO",
        "pbkdf2-sha1$20000$9d5ac66e279c90901456fcc69894d153$845deeaab040aae7292b391de93477d878090849d09174a88d0cdaf841ebb47d",
        "pbkdf2-sha256$0$754422d966dc673c89ba5f1b94c3e04b$fa34c25e0813d1d3d86b44ed8c4bc141",
        "pbkdf2-sha256$-5$754422d966dc673c89ba5f1b94c3e04b$fa34c25e0813d1d3d86b44ed8c4bc141",
        "pbkdf2-sha256$99999999999$754422d966dc673c89ba5f1b94c3e04b$fa34c25e0813d1d3d86b44ed8c4bc141",
        "pbkdf2-sha256$20000$9d5ac66e279c90901456fcc69894d15$845deeaab040aae7292b391de93477d878090849d09174a88d0cdaf841ebb47d",
        "pbkdf2-sha256$20000$$845deeaab040aae7292b391de93477d878090849d09174a88d0cdaf841ebb47d",
        "pbkdf2-sha256$20000$9d5ac66e279c90901456fcc69894d153$845deeaa",
        "pbkdf2-sha256$20000$9d5ac66e279c90901456fcc69894d153$zz5deeaab040aae7292b391de93477d878090849d09174a88d0cdaf841ebb47d",
        good + "$",
        good.substr(0, good.size() - 2),
    };
    for (const std::string& value : damaged) EXPECT_FALSE(platform::MatchesStoredSecret("KELO", value)) << value;

    TempDir dir;
    const auto file = dir / "Passwords.ini";
    // Uses the entry at index 3, the one with a count of zero, so the order of the table matters.
    writeText(file, "[Passwords]\nAccessWord1=" + damaged[3] + "\nAccessWord2=\n");
    qtLog.clear();
    // The earlier handler is kept and put back below; otherwise later tests would go on logging
    // into `qtLog`.
    const QtMessageHandler before = qInstallMessageHandler(Keep);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // A key that is present but unusable does not bring back its default, although KELO is the
    // default for word 1.
    EXPECT_EQ(platform::MatchAccessWord("KELO", file), 0);   // damaged: no match
    EXPECT_EQ(platform::MatchAccessWord("MIRDA", file), 0);  // empty: no match
    EXPECT_EQ(platform::MatchAccessWord("vox", file), 3);    // no key: the default
    // Fetching the text also ends the capture, so it has to happen before the final check can
    // print anything.
    const std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    qInstallMessageHandler(before);
    EXPECT_EQ(printed + qtLog, "");
}

}  // namespace
