/*
 * Shows catalogue data in floating panels made of a frame with a column of captions and a column
 * of values. Fill puts the texts into the value labels, and FArrangeLabels then measures them and
 * sizes the frame, so it has to come last. The patient, study and series panels are opened and
 * closed by TukPanelCloser, which moves one timer through the stages hover, grow and watch. The
 * package overlay takes its captions from an ini file and stays open until its own button hides
 * it. The frame can be deleted by its Qt parent before the panel object, hence the tests of
 * FPanel.
 */
#include "widgets/TeqInfoPanel.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <algorithm>

#include "catalogue/uDicomTextConversions.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "platform_qt/AnsiText.h"
#include "platform_qt/CursorPos.h"
#include "widgets/Colors.h"
#include "widgets/Fonts.h"
#include "widgets/Glyphs.h"

using namespace NUV_dicom;

namespace widgets {

TeqInfoPanelPatient* InfoPanelPatient = nullptr;
TeqInfoPanelStudy* InfoPanelStudy = nullptr;
TeqInfoPanelSeries* InfoPanelSeries = nullptr;

InfoLabel::InfoLabel(QWidget* parent) : QLabel(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Clicks go to the panel.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The bytes are kept undecoded, so a later SetCharSet can decode the same text again and the two
// setters may be called in either order.
void InfoLabel::SetAnsiText(const std::string& text) {
    text_ = text;
    Render();
}

void InfoLabel::SetCharSet(int charSet) {
    charSet_ = charSet;
    Render();
}

void InfoLabel::Render() {
    setText(platform::FromCharSet(text_, charSet_));
    // FArrangeLabels reads the label's width, so the size must follow each change of text or
    // character set.
    adjustSize();
}

InfoFrame::InfoFrame(QWidget* parent, TeqInfoPanel* owner) : QFrame(parent), owner_(owner) {}

void InfoFrame::mousePressEvent(QMouseEvent* event) { click_.Press(event); }

void InfoFrame::mouseReleaseEvent(QMouseEvent* event) {
    // Release comes first in the condition because it also clears the pressed state, which must
    // happen even when clicks do not hide the panel.
    if (click_.Release(this, event) && HidesOnClick && owner_) owner_->Hide();
}

// The closer --------------------------------------------------------------

TukPanelCloser::TukPanelCloser(QWidget* panel, int hoverDelay) : FPanel(panel), FHoverDelay(hoverDelay) {
    FTimer.SetEnabled(false);
    if (FPanel) FPanel->hide();
}

// Begins the sequence: FHoverCheck after the delay, FGrow until the full size, then FLeaveCheck
// until the cursor is gone. A call while the timer runs is ignored, so another trigger cannot take
// over a panel that is waiting or open.
void TukPanelCloser::Start(QWidget* trigger) {
    if (FTimer.Enabled() || !FPanel) return;
    FTrigger = trigger;
    FHasTrigger = trigger != nullptr;
    // The full size has to be read now, since FHoverCheck shrinks the panel to nothing; the panel
    // must therefore be filled before Start.
    FFullWidth = FPanel->width();
    FFullHeight = FPanel->height();
    // At least a pixel a step, so that a tiny panel still reaches its size.
    FWidthStep = std::max(1, FFullWidth / 5);
    FHeightStep = std::max(1, FFullHeight / 5);
    FTimer.OnTimer.Set<&TukPanelCloser::FHoverCheck>(this);
    FTimer.SetInterval(FHoverDelay);
    FTimer.SetEnabled(true);
}

// Ends whichever stage is running but leaves the panel's size and visibility as they are.
void TukPanelCloser::Stop() { FTimer.SetEnabled(false); }

void TukPanelCloser::FHoverCheck() {
    // The hover check runs once. If the cursor has left the trigger the timer stays off, and the
    // next Start is accepted.
    FTimer.SetEnabled(false);
    if (!FPanel || !FTrigger || !platform::CursorOver(FTrigger)) return;
    // Shrunk before it is shown, so that the full-sized panel does not flash up ahead of the
    // growth.
    FPanel->resize(0, 0);
    FPanel->show();
    FTimer.OnTimer.Set<&TukPanelCloser::FGrow>(this);
    FTimer.SetInterval(50);
    FTimer.SetEnabled(true);
}

void TukPanelCloser::FGrow() {
    if (!FPanel) {
        FTimer.SetEnabled(false);
        return;
    }
    int width = FPanel->width() + FWidthStep;
    int height = FPanel->height() + FHeightStep;
    // A 200 x 100 panel grows by 40 x 20 and stands at its full size after five ticks; the sixth
    // would pass it, so the size is set exactly and the watch begins. The side that passes its
    // limit first ends the growth for both.
    if (width > FFullWidth || height > FFullHeight) {
        FPanel->resize(FFullWidth, FFullHeight);
        FStartWatch();
        return;
    }
    FPanel->resize(width, height);
}

// Entered at the end of the growth, and directly from TeqInfoPanel::Show, which skips the hover
// and growth stages.
void TukPanelCloser::FStartWatch() {
    FTimer.OnTimer.Set<&TukPanelCloser::FLeaveCheck>(this);
    FTimer.SetInterval(50);
    FTimer.SetEnabled(true);
}

void TukPanelCloser::FLeaveCheck() {
    if (!FPanel) {
        FTimer.SetEnabled(false);
        return;
    }
    // A trigger that was deleted meanwhile (its tab closed under the
    // cursor) no longer holds the panel open.
    const bool triggerGone = FHasTrigger && !FTrigger;
    if (triggerGone || (!platform::CursorOver(FTrigger) && !platform::CursorOver(FPanel))) {
        FPanel->hide();
        FTimer.SetEnabled(false);
    }
}

// The panel ---------------------------------------------------------------

namespace {

// The result is an InfoFrame behind a QFrame pointer; the static_cast in the TeqInfoPanel
// constructor relies on that.
QFrame* MakeFrame(QWidget* parent, TeqInfoPanel* owner) {
    auto* frame = new widgets::InfoFrame(parent, owner);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setLineWidth(2);
    widgets::SetBackgroundColor(frame, widgets::clInfoBk);
    frame->raise();
    return frame;
}

}  // namespace

TeqInfoPanel::TeqInfoPanel(QWidget* parent)
    : FPanel(static_cast<widgets::InfoFrame*>(MakeFrame(parent, this))), FCloser(FPanel, 2000) {}

TeqInfoPanel::~TeqInfoPanel() {
    // The timer is stopped before the frame goes, so no stage runs during the destruction.
    FCloser.Stop();
    if (FPanel) {
        FPanel->Forget();
        delete FPanel.data();
    }
}

// Row 3 lands at y 50. The x of a value label is provisional, as FArrangeLabels moves it behind
// the widest caption. The labels are children of the frame and go with it.
widgets::InfoLabel* TeqInfoPanel::FCreateLabel(int row) {
    auto* label = new widgets::InfoLabel(FPanel);
    label->move(10, row * 15 + 5);
    label->setFont(widgets::Font("Arial", 9));
    label->show();
    return label;
}

void TeqInfoPanel::AddCaption(int row, const std::string& text) {
    if (!FPanel) return;
    widgets::InfoLabel* label = FCreateLabel(row);
    label->SetAnsiText(text);
    widgets::SetFontColor(label, widgets::clBlue);
    FCaptions.push_back(label);
}

// FSetValue finds a value by the order of these calls and not by `row`, so values must be added
// from the top row down.
void TeqInfoPanel::AddValue(int row) {
    if (!FPanel) return;
    widgets::InfoLabel* label = FCreateLabel(row);
    widgets::SetFontColor(label, widgets::clNavy);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    FValues.push_back(label);
}

// Applies to the values only; captions keep their own character set. Call it before
// FArrangeLabels, because decoding anew changes the widths.
void TeqInfoPanel::SetCharSet(const std::string& specificCharacterSet) {
    const int charSet = TeqConvertCharSet().GetCharSet(specificCharacterSet);
    for (widgets::InfoLabel* value : FValues) value->SetCharSet(charSet);
}

void TeqInfoPanel::FSetValue(size_t row, const std::string& text) {
    // A row without a label is ignored.
    if (row < FValues.size()) FValues[row]->SetAnsiText(text);
}

void TeqInfoPanel::FArrangeLabels() {
    if (!FPanel) return;
    int widestCaption = 0, widestValue = 0;
    for (const widgets::InfoLabel* caption : FCaptions) widestCaption = std::max(widestCaption, caption->width());
    for (const widgets::InfoLabel* value : FValues) widestValue = std::max(widestValue, value->width());
    // With margin 5, gap 15, a widest caption of 80 and a widest value of 120, the values start at
    // x 100 and the frame becomes 225 wide.
    const int x = FLeftMargin + widestCaption + FColumnGap;
    for (widgets::InfoLabel* value : FValues) value->move(x, value->y());
    // The last value added is taken as the lowest one; without values the height is a fixed 40.
    const int height = FValues.empty() ? 40 : FValues.back()->y() + FValues.back()->height() + 10;
    FPanel->resize(x + widestValue + FLeftMargin, height);
}

void TeqInfoPanel::Show() {
    if (!FPanel) return;
    FPanel->raise();
    FPanel->show();
    // From here the closer hides the panel at the first check that finds the cursor over neither
    // the panel nor the trigger.
    FCloser.FStartWatch();
}

// Nothing appears yet: the panel opens after the hover delay of 2000 milliseconds, and only if the
// cursor is then over the trigger.
void TeqInfoPanel::ShowAt(QWidget* trigger) {
    if (!FPanel) return;
    FPanel->raise();
    FCloser.Start(trigger);
}

void TeqInfoPanel::Hide() {
    // Stopped first, or a pending hover check could open the panel again after it was hidden.
    FCloser.Stop();
    if (FPanel) FPanel->hide();
}

bool TeqInfoPanel::IsShown() const { return FPanel && FPanel->isVisible(); }

// The top comes before the left here, the reverse of QWidget::move. The correction uses the
// present size, so fill the panel before placing it.
void TeqInfoPanel::SetPosition(int top, int left) {
    if (!FPanel) return;
    FPanel->move(left, top);
    FKeepInsideParent();
}

void TeqInfoPanel::FKeepInsideParent() {
    QWidget* parent = GetParent();
    if (!FPanel || !parent) return;
    int top = FPanel->y(), left = FPanel->x();
    if (top + FPanel->height() > parent->height()) top = parent->height() - FPanel->height() - 2;
    // In a parent 800 wide, a panel 200 wide at x 700 moves to 598, two pixels clear of the edge.
    if (left + FPanel->width() > parent->width()) left = parent->width() - FPanel->width() - 2;
    FPanel->move(left, top);
}

int TeqInfoPanel::GetHeight() const { return FPanel ? FPanel->height() : 0; }

QWidget* TeqInfoPanel::GetParent() const { return FPanel ? FPanel->parentWidget() : nullptr; }

// The browser's kinds ------------------------------------------------------

namespace {

// Gives the caption and the value of a row the same index, so the row numbers in each Fill follow
// the order of this list.
void AddRows(TeqInfoPanel& panel, std::initializer_list<const char*> captions) {
    int row = 0;
    for (const char* caption : captions) {
        panel.AddCaption(row, caption);
        panel.AddValue(row);
        ++row;
    }
}

}  // namespace

TeqInfoPanelPatient::TeqInfoPanelPatient(QWidget* parent) : TeqInfoPanel(parent) {
    AddRows(*this, {"Name", "ID", "Gender", "Birthday"});
}

// A null patient leaves the previous contents in place. The row numbers must match the captions
// listed in the constructor.
void TeqInfoPanelPatient::Fill(const TeqPatientContainer* patient) {
    if (!patient) return;
    SetCharSet(patient->GetField(TeqPatientContainer::CharacterSet));
    FSetValue(0, TeqCleanPatientName().Clean(patient->GetField(TeqPatientContainer::PatientName)));
    FSetValue(1, patient->GetField(TeqPatientContainer::PatientID));
    FSetValue(2, patient->GetField(TeqPatientContainer::Sex));
    FSetValue(3, patient->GetField(TeqPatientContainer::BirthDate));
    FArrangeLabels();
}

TeqInfoPanelStudy::TeqInfoPanelStudy(QWidget* parent) : TeqInfoPanel(parent) {
    AddRows(*this, {"UID", "Date", "Time", "Modality", "Description", "Access Number", "Refering Physician"});
}

void TeqInfoPanelStudy::Fill(const TeqStudyContainer* study) {
    if (!study) return;
    SetCharSet(study->GetField(TeqStudyContainer::CharacterSet));
    // Fields 1 to 7 go to rows 0 to 6, so the container's field numbers have to keep the order of
    // the captions above.
    for (int field = 1; field <= 7; ++field) FSetValue(static_cast<size_t>(field - 1), study->GetField(field));
    FArrangeLabels();
}

TeqInfoPanelSeries::TeqInfoPanelSeries(QWidget* parent) : TeqInfoPanel(parent) {
    AddRows(*this, {"Number", "UID", "Date", "Time", "Modality"});
}

void TeqInfoPanelSeries::Fill(const TeqSeriesContainer* series) {
    if (!series) return;
    SetCharSet(series->GetField(TeqSeriesContainer::CharacterSet));
    // Here the field number is the row number itself, with the same dependence on the order of the
    // captions.
    for (int field = 0; field <= 4; ++field) FSetValue(static_cast<size_t>(field), series->GetField(field));
    FArrangeLabels();
}

// The package overlay ------------------------------------------------------

namespace {

enum class Level { Patient, Study, Series, None };

struct OverlayField {
    const char* key;  // empty: no key, never on
    Level level;
    int field;
};

// The order is the order of display, and an index here is also the index into FCaptions18. Fewer
// entries than kFieldCount would leave null keys, which FLoadIni dereferences.
const OverlayField kOverlayFields[TeqInfoPanelPylaxonPackage::kFieldCount] = {
    {"PatientName", Level::Patient, TeqPatientContainer::PatientName},
    {"PatientID", Level::Patient, TeqPatientContainer::PatientID},
    {"PatientSex", Level::Patient, TeqPatientContainer::Sex},
    {"PatientBirthday", Level::Patient, TeqPatientContainer::BirthDate},
    {"StudyUID", Level::Study, TeqStudyContainer::StudyInstanceUID},
    {"StudyDate", Level::Study, TeqStudyContainer::StudyDate},
    {"StudyTime", Level::Study, TeqStudyContainer::StudyTime},
    {"StudyModalityList", Level::Study, TeqStudyContainer::Modalities},
    {"StudyDescription", Level::Study, TeqStudyContainer::StudyDescription},
    {"StudyAccessionNumber", Level::Study, TeqStudyContainer::AccessionNumber},
    {"StudyReferingPhysician", Level::Study, TeqStudyContainer::ReferringPhysician},
    {"StudyInstitutionName", Level::Series, TeqSeriesContainer::InstitutionName},
    {"SeriesNumber", Level::Series, TeqSeriesContainer::SeriesNumber},
    {"SeriesUID", Level::Series, TeqSeriesContainer::SeriesInstanceUID},
    {"SeriesDate", Level::Series, TeqSeriesContainer::SeriesDate},
    {"SeriesTime", Level::Series, TeqSeriesContainer::SeriesTime},
    // The series' modality has no key: it is never shown, and shows nothing.
    {"", Level::None, TeqSeriesContainer::Modality},
    {"SeriesDescription", Level::Series, TeqSeriesContainer::SeriesDescription},
};

// Marks a field that takes no row. An empty caption is different: that field is shown, with
// nothing in its caption column.
const char kOff[] = "-1";

}  // namespace

TeqInfoPanelPylaxonPackage::TeqInfoPanelPylaxonPackage(QWidget* parent, const std::filesystem::path& folder)
    : TeqInfoPanel(parent) {
    // Every field starts switched off, so a key the file lacks needs no handling of its own.
    for (std::string& caption : FCaptions18) caption = kOff;
    if (!FPanel || !FLoadIni(folder)) return;
    // Set only once the file is read; Fill tests it before it touches FHideButton, which is
    // created below.
    FIniRead = 1;
    FShown = 1;
    FPanel->HidesOnClick = false;
    widgets::SetBackgroundColor(FPanel, 8487297);
    FHideButton = new QToolButton(FPanel);
    FHideButton->setAutoRaise(true);
    FHideButton->setFocusPolicy(Qt::NoFocus);
    FHideButton->setIcon(QIcon(widgets::Glyph("GLYPH_CLOSE_LIT")));
    FHideButton->setGeometry(FPanel->width() - 17 - 4, 2, 17, 17);
    FHideButton->setToolTip(" Hide ");
    // With the frame as context object, Qt drops the connection when the frame is deleted, so the
    // captured `this` is not used after that.
    QObject::connect(FHideButton, &QToolButton::clicked, FPanel, [this] { FHideClick(); });
    FLeftMargin = 5;
    FColumnGap = 15;
    // Needs the captions and the font size that FLoadIni has read.
    FCreateLabels();
}

bool TeqInfoPanelPylaxonPackage::FLoadIni(const std::filesystem::path& folder) {
    const std::filesystem::path where =
        folder.empty() ? std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) : folder;
    const std::filesystem::path file = where / "InfoCaption.ini";
    std::error_code error;
    // The overload with an error code reports an unreadable path as "no file" instead of throwing.
    if (!std::filesystem::is_regular_file(file, error)) return false;
    platform::IniFile ini(file);
    // A size no screen can show is taken as the nearest that fits the
    // row arithmetic; the file is left as it is.
    FFontSize = std::clamp(ini.ReadInteger("InfoCaption", "FontSize", 12), 1, kMostFontSize);
    for (int i = 0; i < kFieldCount; ++i) {
        if (!*kOverlayFields[i].key) continue;
        const std::string value = ini.ReadString("InfoCaption", kOverlayFields[i].key, "");
        // The caption is what stands before the first star: "Name * shown first" gives "Name". A
        // value without a star leaves the field off, while a lone star switches it on with an
        // empty caption.
        const size_t star = value.find('*');
        if (star != std::string::npos) FCaptions18[i] = platform::trim(value.substr(0, star));
    }
    return true;
}

void TeqInfoPanelPylaxonPackage::FCreateLabels() {
    int row = 0;
    for (int i = 0; i < kFieldCount; ++i) {
        // Fields that are off leave no gap: with only entries 0 and 4 on, they take rows 0 and 1.
        // Fill skips by the same test, and the two must stay alike.
        if (FCaptions18[i] == kOff) continue;
        AddCaption(row, FCaptions18[i]);
        AddValue(row);
        ++row;
    }
}

widgets::InfoLabel* TeqInfoPanelPylaxonPackage::FCreateLabel(int row) {
    widgets::InfoLabel* label = TeqInfoPanel::FCreateLabel(row);
    label->setFont(widgets::Font("Arial", FFontSize));
    // The row spacing follows the font size: at size 12, row 2 lies at 12 x 2 x 1.6 + 5 = 43.4,
    // cut to 43.
    label->move(label->x(), static_cast<int>(FFontSize * row * 1.6 + 5));
    widgets::SetFontColor(label, widgets::clWhite);
    return label;
}

// Sets no colour, unlike the base version, so the white given by FCreateLabel stays.
void TeqInfoPanelPylaxonPackage::AddCaption(int row, const std::string& text) {
    widgets::InfoLabel* label = FCreateLabel(row);
    label->SetAnsiText(text);
    FCaptions.push_back(label);
}

void TeqInfoPanelPylaxonPackage::AddValue(int row) {
    widgets::InfoLabel* label = FCreateLabel(row);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    FValues.push_back(label);
}

// Takes the series node and climbs through Parent to the study and the patient, so one call fills
// fields of all three levels.
void TeqInfoPanelPylaxonPackage::Fill(const TeqSeriesContainerNode* series) {
    if (!FIniRead || !FPanel || !series) return;
    const TeqStudyContainerNode* study = series->Parent;
    const TeqPatientContainerNode* patient = study ? study->Parent : nullptr;
    size_t row = 0;
    for (int i = 0; i < kFieldCount; ++i) {
        if (FCaptions18[i] == kOff) continue;
        const OverlayField& f = kOverlayFields[i];
        std::string text;
        if (f.level == Level::Patient && patient) text = patient->GetField(f.field);
        if (f.level == Level::Study && study) text = study->GetField(f.field);
        if (f.level == Level::Series) text = series->GetField(f.field);
        if (f.level == Level::Patient && f.field == TeqPatientContainer::PatientName)
            text = TeqCleanPatientName().Clean(text);
        // The row advances even when an ancestor is absent and the text is empty, which keeps
        // later values beside their captions.
        FSetValue(row++, text);
    }
    FArrangeLabels();
    // FArrangeLabels has just set the width for the labels alone, so room for the button is added
    // each time: 225 becomes 248 with a button 17 wide, which then sits at x 225.
    FPanel->resize(FPanel->width() + FHideButton->width() + 6, FPanel->height());
    FHideButton->move(FPanel->width() - FHideButton->width() - 6, FHideButton->y());
    // Comes last because the position is counted from the right edge and needs the final width.
    SetDefaultPosition();
}

void TeqInfoPanelPylaxonPackage::SetDefaultPosition() {
    QWidget* parent = GetParent();
    if (!FPanel || !parent) return;
    // A panel 248 wide in a parent 800 wide goes to x 546, leaving six pixels at the right.
    SetPosition(24, parent->width() - FPanel->width() - 6);
}

// Does not start the closer's watch, so the overlay stays when the cursor leaves it. After a click
// on the hide button, FShown keeps later calls from bringing it back.
void TeqInfoPanelPylaxonPackage::Show() {
    if (!FPanel || !FIniRead || !FShown) return;
    FPanel->raise();
    FPanel->show();
}

bool TeqInfoPanelPylaxonPackage::IsVisible() const { return IsShown(); }

void TeqInfoPanelPylaxonPackage::FHideClick() {
    FShown = 0;
    if (FPanel) FPanel->hide();
}

}  // namespace widgets
