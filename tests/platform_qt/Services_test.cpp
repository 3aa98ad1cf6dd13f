// The application services: messages, text conversion, the exception hook,
// screens and cursors.
#include <gtest/gtest.h>

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <stdexcept>

#include "platform_qt/AnsiText.h"
#include "platform_qt/Application.h"
#include "platform_qt/CursorPos.h"
#include "platform_qt/Cursors.h"
#include "platform_qt/MessageService.h"
#include "platform_qt/Screens.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace platform;

TEST(MessageService, AReplacementRecordsMessagesAndAnswers) {
    // Takes over message display for as long as it lives, so nothing waits for a user; `answer` is
    // what MessageBox returns.
    RecordedMessages recorded;
    recorded.answer = MessageResult::No;
    ShowMessage("There is not enough memory to show one image");
    EXPECT_EQ(MessageBox("Delete?", "Warning", MessageButtons::YesNo, MessageIcon::Warning), MessageResult::No);
    // Both kinds of message land in one list, in the order of the calls.
    ASSERT_EQ(recorded.messages.size(), 2u);
    EXPECT_EQ(recorded.messages[0].text, "There is not enough memory to show one image");
    EXPECT_EQ(recorded.messages[1].caption, "Warning");
    EXPECT_EQ(recorded.messages[1].buttons, MessageButtons::YesNo);
    {
        RecordedMessages inner;
        ShowMessage("inner");
        EXPECT_EQ(inner.messages.size(), 1u);
    }
    ShowMessage("outer again");
    EXPECT_EQ(recorded.messages.size(), 3u) << "the outer replacement was not restored";
}

TEST(AnsiText, ConvertsWindows1252BothWays) {
    // Byte 81 has no character in Windows-1252. It becomes U+0081, which lets the text return to
    // the same bytes.
    const std::string ansi = "Patient\x92s caf\xE9 \x80 \x8A\x9F \x81";
    QString text = FromAnsi(ansi);
    EXPECT_EQ(text, QString::fromUtf8("Patient\u2019s caf\u00E9 \u20AC \u0160\u0178 \u0081"));
    EXPECT_EQ(ToAnsi(text), ansi);
    // A character without a place in the code page turns into a question mark.
    EXPECT_EQ(ToAnsi(QString::fromUtf8("\u4E2D")), "?");
}

TEST(AnsiText, AFontCharacterSetChoosesTheCodePage) {
    struct Case {
        int charSet;
        std::string bytes;
        const char* utf8;
    };
    const Case cases[] = {
        {177, "\xF9\xEC\xE5\xED A", "\u05E9\u05DC\u05D5\u05DD A"},   // ISO-8859-8
        {204, "\xBF\xE0\xD8\xD2\xD5\xE2 \xA1\xF0", "\u041F\u0440\u0438\u0432\u0435\u0442 \u0401\u2116"},  // ISO-8859-5
        {1, "caf\xE9 \x80", "caf\u00E9 \u20AC"},                     // Windows-1252
        {0, "\xE0", "\u00E0"},
        {177, "\xBF", "\uFFFD"},                                        // undefined in ISO-8859-8
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FromCharSet(c.bytes, c.charSet), QString::fromUtf8(c.utf8)) << "character set " << c.charSet;
        // U+FFFD no longer tells which byte it came from, so that case is checked in one direction
        // only. The std::string makes this compare contents, not pointers.
        if (c.utf8 != std::string("\uFFFD")) {
            EXPECT_EQ(ToCharSet(QString::fromUtf8(c.utf8), c.charSet), c.bytes) << "character set " << c.charSet;
        }
    }
    // Replacement works per character: the Hebrew letter has a byte in this set, the Cyrillic one
    // does not.
    EXPECT_EQ(ToCharSet(QString::fromUtf8("\u05D0\u0401"), 177), "\xE0?");
}

TEST(CursorPos, AFakeCursorReplacesTheRealOneWhileItLives) {
    const QPoint real = CursorPos();
    {
        FakeCursorPos fake(QPoint(12, 34));
        EXPECT_EQ(CursorPos(), QPoint(12, 34));
        fake.MoveTo(QPoint(5, 6));
        EXPECT_EQ(CursorPos(), QPoint(5, 6));
    }
    EXPECT_EQ(CursorPos(), real);
}

TEST(CursorPos, TheCursorIsOverAControlUpToAndIncludingItsFarEdges) {
    QWidget control;
    control.setGeometry(100, 50, 20, 10);
    // The offsets below are added to the position Qt reports, so they stay right wherever the
    // window is placed.
    const QPoint origin = control.mapToGlobal(QPoint(0, 0));
    FakeCursorPos fake;
    const struct {
        QPoint at;
        // The control is 20 by 10, and offset (20, 10) still counts as over it, although QWidget's
        // own rectangle ends at (19, 9). One pixel further is outside.
        bool over;
    } cases[] = {{{0, 0}, true}, {{20, 10}, true}, {{21, 5}, false}, {{5, 11}, false}, {{-1, 0}, false}};
    for (const auto& c : cases) {
        fake.MoveTo(origin + c.at);
        EXPECT_EQ(CursorOver(&control), c.over) << c.at.x() << "," << c.at.y();
    }
    // No control at all is answered with false.
    EXPECT_FALSE(CursorOver(nullptr));
}

// An object whose event handler throws.
class Thrower : public QObject {
public:
    bool event(QEvent* e) override {
        // Only the user event throws; the rest keep their normal QObject handling.
        if (e->type() == QEvent::User) throw std::runtime_error("handler failed");
        return QObject::event(e);
    }
};

struct ExceptionSink {
    std::vector<std::string> seen;
    void OnException(const std::string& what) { seen.push_back(what); }
};

TEST(Application, ExceptionsReachingTheEventLoopGoToTheHook) {
    Application* app = Application::Instance();
    ASSERT_NE(app, nullptr);
    ExceptionSink sink;
    app->OnException.Set<&ExceptionSink::OnException>(&sink);
    Thrower thrower;
    QEvent event(QEvent::User);
    // sendEvent delivers at once through the application's notify, so the hook has run when it
    // returns. It does not take ownership, so the event may live on the stack.
    QCoreApplication::sendEvent(&thrower, &event);
    // The application outlives this test, so the hook must let go of `sink` before it is
    // destroyed.
    app->OnException.Clear();
    EXPECT_EQ(sink.seen, (std::vector<std::string>{"handler failed"}));
}

TEST(Application, TerminateProcessEndsAtOnceWithTheCode) {
    // This style starts the test program afresh for the child instead of only forking, which
    // matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(TerminateProcess(3), ::testing::ExitedWithCode(3), "");
}

TEST(Screens, ListsAtLeastOneMonitor) {
    std::vector<ScreenRect> monitors = Monitors();
    ASSERT_FALSE(monitors.empty());
    EXPECT_GT(monitors[0].width, 0);
    EXPECT_GT(monitors[0].height, 0);
}

TEST(Cursors, AFileQtCannotReadGivesTheFallbackShape) {
    testsupport::TempDir dir;
    // Begins like a cursor file but holds no image, so the shape passed as the third argument has
    // to be used.
    testsupport::writeText(dir / "Hourglas.ani", "RIFF....ACON");
    LoadCursorFromFile(14, dir / "Hourglas.ani", Qt::WaitCursor);
    SetScreenCursor(14);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(ScreenCursor(), 14);
    // Going back to the default removes the override completely, so later tests start without one.
    SetScreenCursor(kDefaultCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
