/*
 * Builds both faces of the window at once, the picture and the logos with notices, and hides the
 * second when the picture loads. From show to hide an event filter on the whole application
 * watches for other windows appearing; together with the loss of activation this leads to
 * FBringToFront, which raises the window a little later. FShown ties these together: it guards the
 * filter's installation and tells the handlers whether to react at all.
 */
#include "ui/shell/TfmAbout.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "ui/shell/ProgramFiles.h"
#include "ui/shell/TUserInterface.h"
#include "ui/shell/TeqMonitorSettings.h"
#include "widgets/Colors.h"
#include "widgets/Glyphs.h"

namespace ui {

namespace {

const char* const kNotice1 =
    "NUV Pylaxon Work Station\n\nA viewer for DICOM images: patients, studies and series from file sets, "
    "discs, the local database and the installation's servers.";
const char* const kNotice2 =
    "This program is a viewing aid. Check every finding against the original images and the report of the "
    "department that made them.";

QTextEdit* Notice(QWidget* parent, const char* text, int top) {
    auto* box = new QTextEdit(parent);
    box->setReadOnly(true);
    box->setPlainText(text);
    box->setGeometry(20, top, TfmAbout::kWidth - 40, 120);
    return box;
}

}  // namespace

TfmAbout::TfmAbout(QWidget* owner) : TfmToolsBasis(owner) {
    SetMaximizeEnabled(false);
    SetCaption(QString(" NUV Pylaxon ") + "v. 5.55");
    // The caption bar takes its share of the fixed height, so the components are placed within
    // what is left.
    const int height = kHeight - kCaptionHeight;
    PanelTop->setFixedSize(kWidth, height);
    widgets::SetBackgroundColor(PanelTop, widgets::clWhite);

    Image1 = new QLabel(PanelTop);
    Image1->setGeometry(0, 0, kWidth, height);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setScaledContents(true);
    Image3 = new QLabel(PanelTop);
    Image3->setPixmap(widgets::Glyph("ABOUT_LOGO1"));
    Image3->setGeometry(20, 16, 64, 64);
    Image4 = new QLabel(PanelTop);
    Image4->setPixmap(widgets::Glyph("ABOUT_LOGO2"));
    Image4->setGeometry(kWidth - 84, 16, 64, 64);
    RichEdit1 = Notice(PanelTop, kNotice1, 100);
    RichEdit2 = Notice(PanelTop, kNotice2, 236);
    btOk = new QPushButton("Ok", PanelTop);
    btOk->setGeometry(kWidth - 95, height - 40, 75, 25);
    // Ok presses the caption's close button, so both ways out run the same closing code, and
    // Escape joins them through Ok.
    connect(btOk, &QPushButton::clicked, this, [this] { sbClose->click(); });

    const std::string picture = FindProgramFile(kPicture);
    QPixmap image;
    // A file that is missing or can't be decoded leaves the logos and notices showing, with Ok at
    // the lower right; with the picture Ok moves to the middle.
    if (!picture.empty() && image.load(QString::fromStdString(picture))) {
        FHasPicture = true;
        Image1->setPixmap(image);
        Image3->hide();
        Image4->hide();
        RichEdit1->hide();
        RichEdit2->hide();
        btOk->move((kWidth - btOk->width()) / 2, btOk->y());
    }
}

bool TfmAbout::event(QEvent* event) {
    // While shown it stays in front: another window of the program taking
    // the activation gives it back.
    if (event->type() == QEvent::WindowDeactivate && FShown) FBringToFront();
    return TfmToolsBasis::event(event);
}

bool TfmAbout::eventFilter(QObject* watched, QEvent* event) {
    // The application-wide filter sees the events of every object in the main thread, so child
    // widgets and this window itself are sorted out here; isWidgetType must come before the cast.
    if (FShown && event->type() == QEvent::Show && watched != this && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow())
        FBringToFront();
    return TfmToolsBasis::eventFilter(watched, event);
}

void TfmAbout::FBringToFront() {
    // The raise waits for the event loop, so that the other window's own show or activation
    // finishes first. The state is tested again then, because this window may have been hidden
    // meanwhile.
    QTimer::singleShot(0, this, [this] {
        // A modal dialog (an access word asked at start) keeps the front.
        if (!FShown || !isVisible() || QApplication::activeModalWidget()) return;
        raise();
        activateWindow();
    });
}

void TfmAbout::showEvent(QShowEvent* event) {
    if (!FShown) qApp->installEventFilter(this);
    FShown = true;
    btOk->setFocus();
    // An area starting at 1280 and 1280 wide puts the 621 wide window at 1280 + 329 = 1609.
    if (FullScreenForm)
        move(FullScreenForm->GetLeft() + (FullScreenForm->GetWidth() - width()) / 2,
             (FullScreenForm->GetHeight() - height()) / 2);
    TfmToolsBasis::showEvent(event);
}

void TfmAbout::hideEvent(QHideEvent* event) {
    if (FShown) qApp->removeEventFilter(this);
    FShown = false;
    TfmToolsBasis::hideEvent(event);
}

void TfmAbout::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        btOk->click();
        return;
    }
    TfmToolsBasis::keyPressEvent(event);
}

}  // namespace ui
