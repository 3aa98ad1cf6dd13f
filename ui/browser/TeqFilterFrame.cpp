/*
 * Builds the search form for patients, studies and series and converts it to a filter container
 * and back. FGetContainer reads the controls anew at each call, while ReInitialization and Clear
 * set them from a container or to their defaults. The date range comes from one of two overlapping
 * panels, and which panel is shown, together with the caption "days" or "month", is the only
 * record of the mode. Edits and mode switches end in FCheckStatusCleared, which raises
 * OnClearedChanged when the form leaves or regains its default state. Key presses in the fields
 * are passed on through OnKeyPress.
 */
#include "ui/browser/TeqFilterFrame.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

#include "platform/Text.h"
#include "platform_qt/AnsiText.h"
#include "ui/browser/Today.h"
#include "widgets/Colors.h"
#include "widgets/Fonts.h"
#include "widgets/FormParts.h"

namespace ui {

namespace {

using Filters = NUV_dicom::TeqFiltersContainer;

// FFillContainer encodes the patient name with this character set and ReInitialization decodes it,
// so both must use the same value.
constexpr int kHebrewCharSet = 177;

// The result is day first in spite of the name: 7 March 2024 gives "07/03/2024", the form that
// ReInitialization reads back through ReadShortDate.
std::string Ymd(const QDate& date) { return date.toString("dd/MM/yyyy").toStdString(); }

std::string Trimmed(const QLineEdit* edit) { return platform::trim(platform::ToAnsi(edit->text())); }

}  // namespace

TeqFilterFrame::TeqFilterFrame(QWidget* owner)
    : QWidget(owner), FFiltersContainer(std::make_unique<Filters>("")) {
    resize(340, 290);
    widgets::AddBackground(this, "BACKGROUND_FILTER_FRAME", QRect(0, 0, 340, 290));
    const QFont plain = widgets::Font("Arial", 8);
    const QFont bold = widgets::Font("Arial", 8, true);
    auto label = [&](QWidget* parent, const char* caption, int left, int top, bool heading = false) {
        auto* l = new QLabel(caption, parent);
        l->setFont(heading ? bold : plain);
        widgets::SetFontColor(l, widgets::clWhite);
        l->move(left, top);
        // Collected so that FSetInterfaceEnable can recolour the captions.
        FLabels.push_back(l);
        return l;
    };
    auto edit = [&](int top) {
        auto* e = new QLineEdit(this);
        e->setGeometry(130, top, 196, 20);
        return e;
    };
    label(this, "Patient :", 8, 4, true);
    label(this, "Name", 16, 24);
    edPatientName = edit(22);
    label(this, "ID", 16, 46);
    edPatientID = edit(44);
    label(this, "Sex", 16, 68);
    edPatientSex = edit(66);
    edPatientSex->setMaxLength(3);
    edPatientSex->resize(40, 20);

    label(this, "Study :", 8, 90, true);
    // The relative and the absolute date panels lie over each other.
    pnlMode1 = new QWidget(this);
    pnlMode1->setGeometry(16, 108, 310, 24);
    btMode1 = new QPushButton("Mode", pnlMode1);
    btMode1->setGeometry(0, 1, 40, 21);
    cbDay = new QComboBox(pnlMode1);
    cbMonth = new QComboBox(pnlMode1);
    // Item i shows the number i, so FFillData can take the index as the count of days or months.
    // The first item must stay "0", which FCheckContainsDefaul compares as text.
    for (int i = 0; i <= 31; ++i) cbDay->addItem(QString::number(i));
    for (int i = 0; i <= 12; ++i) cbMonth->addItem(QString::number(i));
    cbDay->setGeometry(114, 1, 50, 21);
    // Both boxes share one place; FChangeDaysMonth shows one and hides the other.
    cbMonth->setGeometry(cbDay->geometry());
    lblDayMonth = label(pnlMode1, "days", 170, 4);
    lblDayMonth->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter picks up the mouse release and switches the
    // unit.
    lblDayMonth->installEventFilter(this);
    label(pnlMode1, "before", 210, 4);
    pnlMode2 = new QWidget(this);
    pnlMode2->setGeometry(pnlMode1->geometry());
    btMode2 = new QPushButton("Mode", pnlMode2);
    btMode2->setGeometry(0, 1, 40, 21);
    label(pnlMode2, "Data from", 46, 4);
    dtpDateBegin = new QDateEdit(pnlMode2);
    dtpDateBegin->setGeometry(104, 1, 90, 21);
    label(pnlMode2, "to", 200, 4);
    dtpDateEnd = new QDateEdit(pnlMode2);
    dtpDateEnd->setGeometry(216, 1, 90, 21);
    for (QDateEdit* picker : {dtpDateBegin, dtpDateEnd}) {
        picker->setDisplayFormat("dd/MM/yyyy");
        picker->setCalendarPopup(true);
    }

    label(this, "Modality", 16, 138);
    edStudyModality = edit(136);
    label(this, "Acc. Number", 16, 160);
    edAccNumber = edit(158);
    label(this, "Reffering physicion", 16, 182);
    edStudyRP = edit(180);
    label(this, "UID", 16, 204);
    edStudyUID = edit(202);
    label(this, "Description", 16, 226);
    edStudyDescription = edit(224);
    label(this, "Series :", 8, 246, true);
    lblSeriesUID = label(this, "UID", 16, 266);
    edSeriesUID = edit(264);
    edSeriesUID->resize(120, 20);
    label(this, "Verify", 256, 248);
    cbVerify = new QComboBox(this);
    cbVerify->addItems({"All", "Verified", "Notverified"});
    cbVerify->setGeometry(254, 264, 80, 20);

    connect(btMode1, &QPushButton::clicked, this, [this] { btMode1Click(); });
    connect(btMode2, &QPushButton::clicked, this, [this] { btMode2Click(); });
    connect(cbDay, &QComboBox::currentIndexChanged, this, [this] { FCheckStatusCleared(); });
    // The series UID is left out here and in FCheckContainsDefaul, so typing one does not alter
    // the cleared state.
    for (QLineEdit* e : {edPatientName, edPatientID, edPatientSex, edStudyModality, edAccNumber, edStudyRP,
                         edStudyUID, edStudyDescription})
        connect(e, &QLineEdit::textChanged, this, [this] { edEditChange(); });
    connect(cbVerify, &QComboBox::currentTextChanged, this, [this] { edEditChange(); });
    // Every field's keys go to one handler.
    for (QWidget* field : std::initializer_list<QWidget*>{
             edPatientName, edPatientID, edPatientSex, edStudyModality, edAccNumber, edStudyRP, edStudyUID,
             edStudyDescription, edSeriesUID, cbVerify, cbDay, cbMonth, dtpDateBegin, dtpDateEnd})
        field->installEventFilter(this);
    // Starts in the state that FClearForm restores: the relative panel, counting in days.
    cbMonth->hide();
    pnlMode2->hide();
}

TeqFilterFrame::~TeqFilterFrame() = default;

std::string TeqFilterFrame::Initialization(bool seriesNeedsStudy, bool showVerify, bool hebrew) {
    FHebrew = hebrew;
    // Matches a form at its defaults, so the first OnClearedChanged comes when a field departs
    // from them.
    FCleared = false;
    // Only stored here; the series UID field follows it from the next edEditChange on, which Clear
    // also runs.
    FSeriesNeedsStudy = seriesNeedsStudy;
    cbVerify->setVisible(showVerify);
    return "";
}

bool TeqFilterFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblDayMonth && event->type() == QEvent::MouseButtonRelease) {
        lblDayMonthClick();
        return true;
    }
    // Keys are only observed: the event goes on to the base class, so the field still receives it.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Both Enter keys are reported as a carriage return, so a handler has one value to
            // test.
            edPatientNameKeyPress(13);
        } else if (!key->text().isEmpty()) {
            // Keys that produce no text, such as the arrows, are not reported; of a longer text
            // only the first character is.
            edPatientNameKeyPress(platform::ToAnsi(key->text().left(1))[0]);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TeqFilterFrame::edPatientNameKeyPress(char key) { OnKeyPress(key); }

// The frame keeps ownership, and each call overwrites the same object, so a caller that needs an
// earlier state must copy it.
NUV_dicom::TeqFiltersContainer* TeqFilterFrame::FGetContainer() {
    FFillContainer();
    return FFiltersContainer.get();
}

void TeqFilterFrame::FFillContainer() {
    Filters& c = *FFiltersContainer;
    const QString name = edPatientName->text().trimmed();
    *c.GetField(Filters::PatientName) =
        FHebrew ? platform::ToCharSet(name, kHebrewCharSet) : platform::trim(platform::ToAnsi(name));
    *c.GetField(Filters::PatientID) = "*" + Trimmed(edPatientID);
    *c.GetField(Filters::PatientSex) = Trimmed(edPatientSex);
    *c.GetField(Filters::ModalityList) = Trimmed(edStudyModality);
    *c.GetField(Filters::AccessionNumber) = Trimmed(edAccNumber);
    *c.GetField(Filters::ReferringPhysician) = Trimmed(edStudyRP);
    *c.GetField(Filters::StudyUID) = Trimmed(edStudyUID);
    *c.GetField(Filters::StudyDescription) = Trimmed(edStudyDescription);
    *c.GetField(Filters::SeriesUID) = Trimmed(edSeriesUID);
    *c.GetField(Filters::Verify) = platform::trim(platform::ToAnsi(cbVerify->currentText()));
    // Runs as part of every fill, so a relative range is counted from the current day and not from
    // the day the form was set up.
    FFillData();
}

void TeqFilterFrame::FFillData() {
    Filters& c = *FFiltersContainer;
    const QDate today = Today();
    *c.GetField(Filters::DateTo) = Ymd(today);
    // isVisibleTo asks whether the panel would show if the frame did. Plain isVisible would be
    // false for both panels while the frame itself is hidden, and DateFrom would keep its old
    // value.
    if (pnlMode1->isVisibleTo(this)) {
        // With 7 days chosen on 10 March 2024 the range starts at 03/03/2024; 0 gives today alone.
        // Months go by the calendar, so one month before 31 March is the last day of February. A
        // box without a selection has index -1 and counts as 0.
        const QDate from = lblDayMonth->text() == "days" ? today.addDays(-std::max(0, cbDay->currentIndex()))
                                                         : today.addMonths(-std::max(0, cbMonth->currentIndex()));
        *c.GetField(Filters::DateFrom) = Ymd(from);
    }
    // Replaces the end date preset to today above with the picked one.
    if (pnlMode2->isVisibleTo(this)) {
        *c.GetField(Filters::DateFrom) = Ymd(dtpDateBegin->date());
        *c.GetField(Filters::DateTo) = Ymd(dtpDateEnd->date());
    }
}

void TeqFilterFrame::ReInitialization(const NUV_dicom::TeqFiltersContainer* container) {
    if (!container) return;
    auto field = [&](int index) { return platform::FromAnsi(*container->GetField(index)); };
    const std::string& name = *container->GetField(Filters::PatientName);
    edPatientName->setText(FHebrew ? platform::FromCharSet(name, kHebrewCharSet) : platform::FromAnsi(name));
    QString id = field(Filters::PatientID);
    // FFillContainer puts one "*" before the ID, so one is taken off: "*123" shows as "123" and
    // goes out as "*123" again. Left in place, the stars would grow with each round trip.
    if (id.startsWith('*')) id.remove(0, 1);
    edPatientID->setText(id);
    edPatientSex->setText(field(Filters::PatientSex));
    edStudyModality->setText(field(Filters::ModalityList));
    edAccNumber->setText(field(Filters::AccessionNumber));
    edStudyRP->setText(field(Filters::ReferringPhysician));
    edStudyUID->setText(field(Filters::StudyUID));
    edStudyDescription->setText(field(Filters::StudyDescription));
    edSeriesUID->setText(field(Filters::SeriesUID));
    const int verify = cbVerify->findText(field(Filters::Verify));
    // A value that is not in the list falls back to the first item, "All".
    cbVerify->setCurrentIndex(verify >= 0 ? verify : 0);
    // A date that cannot be read leaves its picker as it was.
    if (const auto from = ReadShortDate(*container->GetField(Filters::DateFrom))) dtpDateBegin->setDate(*from);
    if (const auto to = ReadShortDate(*container->GetField(Filters::DateTo))) dtpDateEnd->setDate(*to);
    // The container holds fixed dates and not a number of days, so the form switches to the date
    // range panel. A loaded filter therefore counts as not cleared, even with all its texts empty.
    btMode1Click();
}

void TeqFilterFrame::Clear() {
    FFiltersContainer->SetDefault();
    FClearForm();
    // Needed even after the fields were emptied: a field that was already empty raises no signal,
    // and neither does switching panels. If only the date range panel was open, this call is what
    // reports the return to the default state.
    edEditChange();
}

void TeqFilterFrame::FClearForm() {
    edPatientName->clear();
    edPatientID->clear();
    edPatientSex->clear();
    pnlMode1->show();
    pnlMode2->hide();
    dtpDateEnd->setDate(Today());
    // Derived from the end date, so that one has to be set first.
    dtpDateBegin->setDate(dtpDateEnd->date().addMonths(-1));
    lblDayMonth->setText("days");
    cbDay->show();
    cbMonth->hide();
    cbMonth->setGeometry(cbDay->geometry());
    cbDay->setCurrentIndex(0);
    cbMonth->setCurrentIndex(0);
    for (QLineEdit* e : {edStudyModality, edAccNumber, edStudyRP, edStudyUID, edStudyDescription, edSeriesUID})
        e->clear();
    cbVerify->setCurrentIndex(0);
}

void TeqFilterFrame::FSetInterfaceEnable(bool enable) {
    for (QWidget* child : findChildren<QWidget*>()) {
        // Labels stay enabled and show the state by colour instead, through the loop below.
        if (qobject_cast<QLabel*>(child)) continue;
        child->setEnabled(enable);
    }
    for (QLabel* l : FLabels) widgets::SetFontColor(l, enable ? widgets::clWhite : widgets::clGray);
    update();
}

// Each Mode button sits on its own panel and opens the other one, so one panel is shown at a time.
void TeqFilterFrame::btMode1Click() {
    pnlMode1->hide();
    pnlMode2->show();
    FCheckStatusCleared();
}

void TeqFilterFrame::btMode2Click() {
    pnlMode2->hide();
    pnlMode1->show();
    FCheckStatusCleared();
}

void TeqFilterFrame::lblDayMonthClick() {
    FChangeDaysMonth();
    FCheckStatusCleared();
}

void TeqFilterFrame::FChangeDaysMonth() {
    // The caption itself is the unit setting. FFillData and FCheckContainsDefaul compare it with
    // the same words, so a changed wording must be changed there too. Each box keeps its own
    // number while hidden.
    const bool toMonth = lblDayMonth->text() == "days";
    lblDayMonth->setText(toMonth ? "month" : "days");
    cbMonth->setVisible(toMonth);
    cbDay->setVisible(!toMonth);
}

void TeqFilterFrame::edEditChange() {
    // The text is not trimmed here, so a single space in the study UID already opens the series
    // UID field.
    const bool disable = FSeriesNeedsStudy && edStudyUID->text().isEmpty();
    widgets::SetFontColor(lblSeriesUID, disable ? widgets::clGray : widgets::clWhite);
    edSeriesUID->setEnabled(!disable);
    FCheckStatusCleared();
}

// Returns true when the form differs from its cleared state, the opposite of what the name
// suggests.
bool TeqFilterFrame::FCheckContainsDefaul() const {
    for (const QLineEdit* e : {edPatientName, edPatientID, edPatientSex, edStudyModality, edAccNumber, edStudyRP,
                               edStudyUID, edStudyDescription})
        if (!e->text().isEmpty()) return true;
    // "All" filters nothing, so it counts as cleared.
    const QString verify = cbVerify->currentText();
    if (!verify.isEmpty() && verify != "All") return true;
    // The date range panel and the unit "month" count as a difference by themselves, even with 0
    // months chosen.
    return pnlMode2->isVisibleTo(this) || lblDayMonth->text() == "month" || cbDay->currentText() != "0";
}

void TeqFilterFrame::FCheckStatusCleared() {
    const bool differs = FCheckContainsDefaul();
    // FCleared holds the last reported result, true meaning not cleared. Typing a name into an
    // empty form raises the event at the first letter, stays silent for the rest, and raises it
    // again with false once the field is emptied. It is updated before the event, so a handler
    // that causes another check does not get the same report twice.
    if (differs != FCleared) {
        FCleared = differs;
        OnClearedChanged(differs);
    }
}

}  // namespace ui
