/*
 * Lays a series tree above a fixed-height button panel and turns clicks into events that carry the
 * selected series. Initialization picks a button manager for the mode and hands it the slot
 * widgets and buttons; after that, a change in the tree reaches FOnChangeSelected and the manager
 * analyses the selection again. The handlers ask the tree for its selection through FSelected at
 * the moment they need it, so no list of nodes is kept between calls. FMode also steers behaviour
 * outside the manager: 0 holds checked series to one patient and modality, 2 asks for a password
 * before editing or deleting.
 */
#include "ui/browser/TContainsFrameViewer.h"

#include <QResizeEvent>

#include "platform_qt/Cursors.h"
#include "ui/browser/TeqButtonsManager.h"
#include "ui/seriestree/TeqContainsFrame.h"
#include "ui/browser/TeqEditFrame.h"
#include "ui/browser/TfmEditSeries.h"
#include "widgets/Colors.h"
#include "widgets/RunModal.h"
#include "widgets/TPasswordDlg.h"
#include "widgets/TeqProxyButtonsPanel.h"
#include "widgets/TukProxyButton.h"

namespace ui {

namespace {

using NUV_dicom::TeqPatientContainer;
using NUV_dicom::TeqSeriesContainer;
using NUV_dicom::TeqStudyContainer;

constexpr int kButtonPanelHeight = 113;
constexpr int kFirstViewDelayMs = 20;

// The enumerators index FButtons, so their order must match the places table in FCreateButtons and
// the order GetButton documents.
enum ButtonIndex { Edit, Delete, BurnCD, StoreLocal, UpLoadOffLine, SelectAll, UnSelectAll };

}  // namespace

// resizeEvent uses both FTree and pnlButton, so both must exist before the first resize. Without
// an owner the pane starts at 532 x 500.
TContainsFrameViewer::TContainsFrameViewer(QWidget* owner, int screenWidth) : QFrame(owner) {
    widgets::SetBackgroundColor(this, widgets::clSilver);
    pnlButton = new QFrame(this);
    pnlButton->setFrameStyle(QFrame::Panel | QFrame::Raised);
    widgets::SetBackgroundColor(pnlButton, widgets::clSilver);
    FTree = new TeqContainsFrame(this, screenWidth);
    FTree->OnChangeStatusSelectedSeries.Set<&TContainsFrameViewer::FOnChangeSelected>(this);
    FCreateButtons();
    resize(owner ? owner->size() : QSize(532, 500));
}

// The event is cleared first so that the tree cannot call back into a half-destroyed pane. The
// manager holds plain pointers to the buttons, and members are destroyed in reverse order, which
// would remove the buttons before it; hence the explicit reset.
TContainsFrameViewer::~TContainsFrameViewer() {
    FTree->OnChangeStatusSelectedSeries.Clear();
    delete FTree;
    FManager.reset();
}

void TContainsFrameViewer::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // The panel keeps its height and the tree takes the rest: at height 500 the tree gets 387.
    // Below 113 the tree shrinks to 0 instead of going negative.
    const int treeHeight = std::max(0, height() - kButtonPanelHeight);
    FTree->setGeometry(0, 0, width(), treeHeight);
    pnlButton->setGeometry(0, treeHeight, width(), kButtonPanelHeight);
}

void TContainsFrameViewer::FCreateButtons() {
    // One caption per slot widget, placed at left 10, 95 and 180. FViewClick recognises the action
    // by these texts, so a changed caption needs a change there too.
    const char* captions[] = {"View", "M P R", "Localizer"};
    int left = 10;
    for (size_t i = 0; i < FWidgets.size(); ++i) {
        FWidgets[i] = std::make_unique<widgets::TeqProxyButtonsPanel>(pnlButton);
        FWidgets[i]->SetCaption(captions[i]);
        FWidgets[i]->SetTop(10);
        FWidgets[i]->SetLeft(left);
        left += 85;
        FWidgets[i]->OnClick.Set<&TContainsFrameViewer::FViewClick>(this);
    }
    struct Place {
        const char* caption;
        int left, top;
    };
    // Listed in ButtonIndex order, since the loop below pairs row i with FButtons[i].
    const Place places[] = {
        {"Edit", 390, 10},
        {"Delete", 390, 33},
        {"Burn CD", 390, 56},
        {"Store Local", 390, 79},
        {"UpLoad Off Line", 390, 102},
        {"Select All", 300, 56},
        {"UnSelect All", 300, 79},
    };
    for (size_t i = 0; i < FButtons.size(); ++i) {
        widgets::TeqProxyButtonContainer d;
        d.Owner = pnlButton;
        d.Left = places[i].left;
        d.Top = places[i].top;
        d.Width = 80;
        d.Height = 20;
        d.Caption = places[i].caption;
        d.GlyphFocusOn = "GLYPH_PRESS_FOCUS_ON_20X80";
        d.GlyphFocusOff = "GLYPH_PRESS_FOCUS_OFF_20X80";
        d.GlyphPressed = "GLYPH_PRESS_PRESS_20X80";
        FButtons[i] = widgets::CreateProxyButtonPress(&d);
        // Buttons start hidden; FillContainer shows the two selection buttons, and the others are
        // handed to the manager in Initialization.
        FButtons[i]->SetVisible(false);
    }
    FButtons[Edit]->OnClick.Set<&TContainsFrameViewer::FEditClick>(this);
    FButtons[Delete]->OnClick.Set<&TContainsFrameViewer::FDeleteClick>(this);
    FButtons[BurnCD]->OnClick.Set<&TContainsFrameViewer::FBurnClick>(this);
    FButtons[StoreLocal]->OnClick.Set<&TContainsFrameViewer::FSendToLocalDBClick>(this);
    FButtons[UpLoadOffLine]->OnClick.Set<&TContainsFrameViewer::FUpLoadOffLineClick>(this);
    FButtons[SelectAll]->OnClick.Set<&TContainsFrameViewer::FSelectAllClick>(this);
    FButtons[UnSelectAll]->OnClick.Set<&TContainsFrameViewer::FUnSelectAllClick>(this);
}

// A mode outside 0 to 3 leaves no manager, which is why every use of FManager is guarded. The
// manager gets plain pointers; the buttons and slot widgets stay owned by this pane.
std::string TContainsFrameViewer::Initialization(int mode, const std::string& text1, const std::string& text2) {
    platform::LoadCursorFromFile(kHourglassCursor, "Hourglas.ani", Qt::WaitCursor);
    FMode = mode;
    switch (mode) {
        case 0: FManager = std::make_unique<TeqPylaxonButtonsManager>(); break;
        case 1: FManager = std::make_unique<TeqControllerCDButtonsManager>(); break;
        case 2: FManager = std::make_unique<TeqControllerRemoteDBButtonsManager>(); break;
        case 3: FManager = std::make_unique<TeqControllerLocalDBButtonsManager>(); break;
        default: FManager.reset(); break;
    }
    if (FManager)
        FManager->Initialization(FButtons[Edit].get(), FButtons[Delete].get(), FButtons[BurnCD].get(),
                                 FButtons[StoreLocal].get(), FButtons[UpLoadOffLine].get(),
                                 FButtons[SelectAll].get(), FButtons[UnSelectAll].get(), FWidgets[0].get(),
                                 FWidgets[1].get(), FWidgets[2].get(), text1, text2);
    return "";
}

// Without a manager the parameters are dropped, not stored, so Initialization has to come first.
void TContainsFrameViewer::SetParametersForButtons(const std::string& parameters) {
    if (FManager) FManager->SetParameters(parameters);
}

SeriesList TContainsFrameViewer::FSelected() const {
    SeriesList series;
    FTree->GetSelectedSeries(&series);
    return series;
}

// Also the way back from a disabled pane: it ends by enabling the tree and the panel.
void TContainsFrameViewer::AnalizeSelection() {
    if (FManager) FManager->Analyse(FSelected());
    FSetVisible(true);
}

void TContainsFrameViewer::FillContainer(NUV_dicom::TeqPatientList* list) {
    FTree->FillContainer(list);
    // A null or empty list hides both selection buttons, and so does mode 0, where
    // FOnChangeSelected keeps the checked series to one patient and modality.
    const bool show = list && !list->Patients.empty() && FMode != 0;
    FButtons[SelectAll]->SetVisible(show);
    FButtons[UnSelectAll]->SetVisible(show);
}

// Has to run while the nodes still exist, because the manager is given the selection again after
// the unchecking.
void TContainsFrameViewer::BeforeClearingPatientList() { FUnSelectedContainerContains(); }

// The argument is not read: whatever the tree holds is selected. The series are collected when the
// delayed call runs, so a change made in between is what gets viewed.
void TContainsFrameViewer::SendSinglePatientToView(NUV_dicom::TeqPatientContainerNode*) {
    FTree->SelectedAll();
    FDeferred.Post(kFirstViewDelayMs, [this] { FOnFirstViewClick(); });
}

void TContainsFrameViewer::FOnFirstViewClick() { FFViewClick(1, false, false); }

// "Localizer" contains "Loca" and "M P R" matches itself; any other caption, such as "View", is a
// plain view.
void TContainsFrameViewer::FViewClick(const std::string& caption, int slot) {
    const bool localizer = caption.find("Loca") != std::string::npos;
    const bool mpr = caption.find("M P R") != std::string::npos;
    FFViewClick(slot, mpr, localizer);
}

// The selection is copied before the event and cleared after it, with the pane disabled in
// between. localizer takes precedence over mpr, and an empty selection is still sent.
void TContainsFrameViewer::FFViewClick(int slot, bool mpr, bool localizer) {
    FSetVisible(false);
    const SeriesList series = FSelected();
    if (localizer)
        OnLocalizer(series, slot);
    else
        OnView(series, slot, mpr);
    FUnSelectedContainerContains();
    FSetVisible(true);
}

// Prefills the form with the values the selected series share, runs it, then checks the selection
// again before raising OnEdit. The form lives until the method returns, so its values outlast the
// event.
void TContainsFrameViewer::FEditClick(widgets::TukProxyButtonBasis*) {
    if (FMode == 2 && !FCreatePasswordDialog(FButtons[Edit].get())) return;
    SeriesList series = FSelected();
    if (series.empty()) return;
    TfmEditSeries form(nullptr);
    TeqEditFrame* frame = form.FGetEditFrame();
    NUV_dicom::TeqEditContainer* values = frame->FGetEditContainer();
    // Only the values the user changes are written, and patient values only
    // when the series are of one patient.
    const bool onePatient = FSharedValues(series, *values);
    series.clear();  // a list arriving while the form is open may free these nodes
    frame->Initialization();
    frame->ReInitialization(values);
    frame->SetPatientValuesEditable(onePatient);
    // Only Apply edits; Cancel, Escape or a closed window send nothing.
    if (widgets::RunModal(form) != 1 || !values->AnyChanged()) return;
    // The modal loop has processed events, so the selection is read anew; if nothing is selected
    // any more, the edit is dropped.
    series = FSelected();
    if (series.empty()) return;
    // The selection may have changed meanwhile: patient values go to one patient only.
    NUV_dicom::TeqEditContainer now;
    using Edit = NUV_dicom::TeqEditContainer;
    // With series of two patients now selected, a changed patient name discards the whole edit,
    // while a change to the study description alone still goes through.
    if (!FSharedValues(series, now) && (values->IsChanged(Edit::PatientNameField) ||
                                        values->IsChanged(Edit::PatientIDField) ||
                                        values->IsChanged(Edit::BirthDateField) || values->IsChanged(Edit::SexField)))
        return;
    // This method leaves the pane disabled; AnalizeSelection enables it again.
    FSetVisible(false);
    OnEdit(series, values);
    FUnSelectedContainerContains();
    FTree->Collapse();
}

// An empty list leaves the values untouched and returns true, so callers check for an empty
// selection first.
bool TContainsFrameViewer::FSharedValues(const SeriesList& series, NUV_dicom::TeqEditContainer& values) {
    using Edit = NUV_dicom::TeqEditContainer;
    // Each pair maps a field number of the edit container to the field number in the patient node.
    const std::pair<int, int> patientFields[] = {{Edit::PatientNameField, TeqPatientContainer::PatientName},
                                                 {Edit::PatientIDField, TeqPatientContainer::PatientID},
                                                 {Edit::BirthDateField, TeqPatientContainer::BirthDate},
                                                 {Edit::SexField, TeqPatientContainer::Sex}};
    const std::pair<int, int> studyFields[] = {{Edit::ReferringPhysicianField, TeqStudyContainer::ReferringPhysician},
                                               {Edit::AccessionNumberField, TeqStudyContainer::AccessionNumber},
                                               {Edit::StudyDescriptionField, TeqStudyContainer::StudyDescription}};
    // Takes the first series' text and compares the others with it. For "HEAD", "HEAD", "NECK" the
    // third differs, so the field is cleared and the result is false.
    auto shared = [&](int index, auto value) {
        std::string* field = values.GetField(index);
        for (size_t i = 0; i < series.size(); ++i) {
            const std::string text = value(*series[i]);
            if (i == 0) {
                *field = text;
            } else if (*field != text) {
                field->clear();
                return false;
            }
        }
        return true;
    };
    bool onePatient = true;
    // The &= does not short-circuit, so all four patient fields are filled even after one differs;
    // && would skip the later ones.
    for (const auto& [index, field] : patientFields)
        onePatient &= shared(index, [field](const NUV_dicom::TeqSeriesContainerNode& s) {
            return s.Parent && s.Parent->Parent ? s.Parent->Parent->GetField(field) : std::string();
        });
    // Differing study values are blanked but do not affect the result, which speaks only of the
    // patient.
    for (const auto& [index, field] : studyFields)
        shared(index, [field](const NUV_dicom::TeqSeriesContainerNode& s) {
            return s.Parent ? s.Parent->GetField(field) : std::string();
        });
    return onePatient;
}

// Unlike FBurnClick, it neither clears the selection nor collapses the tree, and it leaves the
// pane disabled after the event.
void TContainsFrameViewer::FDeleteClick(widgets::TukProxyButtonBasis*) {
    if (FMode == 2 && !FCreatePasswordDialog(FButtons[Delete].get())) return;
    const SeriesList series = FSelected();
    if (series.empty()) return;
    FSetVisible(false);
    OnDelete(series);
}

// Sends the selection even when it is empty, then unchecks the series and folds the tree.
void TContainsFrameViewer::FBurnClick(widgets::TukProxyButtonBasis*) {
    OnBurnCD(FSelected());
    FUnSelectedContainerContains();
    FTree->Collapse();
}

void TContainsFrameViewer::FSendToLocalDBClick(widgets::TukProxyButtonBasis*) {
    OnSendToLocalDB(FSelected());
    FUnSelectedContainerContains();
    FTree->Collapse();
}

// Keeps the selection, so the same series stay checked after the event.
void TContainsFrameViewer::FUpLoadOffLineClick(widgets::TukProxyButtonBasis*) {
    FSetVisible(false);
    OnUpLoadOffLine(FSelected());
    FSetVisible(true);
}

void TContainsFrameViewer::FSelectAllClick(widgets::TukProxyButtonBasis*) {
    FSetVisible(false);
    FTree->SelectedAll();
    FSetVisible(true);
}

void TContainsFrameViewer::FUnSelectAllClick(widgets::TukProxyButtonBasis*) {
    FSetVisible(false);
    FUnSelectedContainerContains();
    FTree->Collapse();
    FSetVisible(true);
}

// Qt also reports a widget as disabled when a parent is, so this is false inside a disabled tab.
bool TContainsFrameViewer::IsInterfaceEnabled() const { return pnlButton->isEnabled() && FTree->isEnabled(); }

// Enables or disables the pane; nothing is hidden. Calls are not counted, so a single true undoes
// any number of earlier false calls. OnEnableInterface comes last, when the widgets and cursor
// already have their new state.
void TContainsFrameViewer::FSetVisible(bool enabled) {
    FTree->setEnabled(enabled);
    pnlButton->setEnabled(enabled);
    platform::SetScreenCursor(platform::kDefaultCursor);
    if (!enabled) platform::SetScreenCursor(kHourglassCursor);
    OnEnableInterface(enabled);
}

// The manager is asked again after the unchecking so that the offered buttons follow the new
// selection.
void TContainsFrameViewer::FUnSelectedContainerContains() {
    FTree->UnSelectedContainerContains();
    if (FManager) FManager->Analyse(FSelected());
}

void TContainsFrameViewer::FOnChangeSelected(NUV_dicom::TeqSeriesContainerNode* series) {
    // In mode 0 a series of another patient or modality replaces the selection: everything is
    // unchecked and only this series is checked again. The comparison has already remembered its
    // values, so if checking it raises the event once more, it matches and goes on to
    // AnalizeSelection.
    if (FMode == 0 && series && !FComparePatientModality(series)) {
        FUnSelectedContainerContains();
        FTree->SelectedSeries(series, true);
        return;
    }
    AnalizeSelection();
}

// Compares and remembers at once. After a CT series, an MR series of the same patient returns
// false and becomes the new reference, so asking again with it returns true. Unchecking does not
// reset the reference.
bool TContainsFrameViewer::FComparePatientModality(const NUV_dicom::TeqSeriesContainerNode* series) {
    std::string name, id;
    if (series->Parent && series->Parent->Parent) {
        name = series->Parent->Parent->GetField(TeqPatientContainer::PatientName);
        id = series->Parent->Parent->GetField(TeqPatientContainer::PatientID);
    }
    const std::string modality = series->GetField(TeqSeriesContainer::Modality);
    // An empty remembered value counts as not yet set and is taken from this series, each of the
    // three on its own.
    if (FPatientName.empty()) FPatientName = name;
    if (FPatientID.empty()) FPatientID = id;
    if (FModality.empty()) FModality = modality;
    if (FPatientName == name && FPatientID == id && FModality == modality) return true;
    FPatientName = name;
    FPatientID = id;
    FModality = modality;
    return false;
}

// The dialog opens at the top left corner of the button's panel. How it was closed is ignored;
// only a password type of 1 or more lets the action proceed.
bool TContainsFrameViewer::FCreatePasswordDialog(widgets::TezProxyButtonPress* button) {
    widgets::TPasswordDlg dialog(this);
    if (button && button->GetPanel()) dialog.move(button->GetPanel()->mapToGlobal(QPoint(0, 0)));
    widgets::RunModal(dialog);
    return dialog.FGetTypePassword() >= 1;
}

}  // namespace ui
