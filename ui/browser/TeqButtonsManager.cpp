/*
 * Turns a selection of series, the user's role and the screen layout into visible buttons and slot
 * cells. Initialization must come first, as it stores the widgets and works out the role. Analyse
 * then classifies the selection, sets three permission flags, hides the action buttons and lets
 * the subclass's SetButtons adjust the result before the masks are sent out. The flags outlast the
 * selection, so SetParameters can redraw the slots for a new layout without another analysis.
 */
#include "ui/browser/TeqButtonsManager.h"

#include <set>

#include "platform/Text.h"
#include "platform_qt/Secrets.h"
#include "widgets/TeqProxyButtonsPanel.h"
#include "widgets/TukProxyButton.h"

using namespace NUV_dicom;

namespace ui {

namespace {

// The first access word gives nothing, "LOCAL" and the second access word
// editing and burning, the third burning only.
UserRole RoleOf(const std::string& text) {
    if (text.empty()) return UserRole::None;
    const int word = platform::MatchAccessWord(text);
    if (word == 1) return UserRole::None;
    // Compared in upper case, so "local" and "Local" count alike. This comes after the test for
    // the first access word, which therefore wins.
    if (platform::upperCase1252(text) == "LOCAL") return UserRole::Local;
    if (word == 2) return UserRole::Editor;
    if (word == 3) return UserRole::Burner;
    return UserRole::None;
}

bool IsCTorMR(const std::string& modality) { return modality == "CT" || modality == "MR"; }

}  // namespace

// Works from the cheapest test to the dearest. Two CT series from two studies of one patient give
// one modality and one patient, so 3; adding an MR series of that patient makes it 4.
int TeqSelectedSeriesAnalyzerButtonManager::GetCategory(const std::vector<TeqSeriesContainerNode*>& series) {
    if (series.empty()) return 0;
    if (series.size() == 1) return 1;
    std::set<const TeqStudyContainerNode*> studies;
    // Studies, and patients below, are told apart by node address and not by their field values.
    for (const TeqSeriesContainerNode* s : series) studies.insert(s->Parent);
    if (studies.size() == 1) return 2;
    std::set<std::string> modalities;
    for (const TeqSeriesContainerNode* s : series) modalities.insert(s->GetField(TeqSeriesContainer::Modality));
    std::set<const TeqPatientContainerNode*> patients;
    for (const TeqStudyContainerNode* study : studies) patients.insert(study ? study->Parent : nullptr);
    const size_t m = modalities.size();
    const size_t p = patients.size();
    if (m == 1 && p == 1) return 3;
    if (m > 1 && p == 1) return 4;
    if (m == 1 && p > 1) return 5;
    if (m > 1 && p > 1) return 6;
    return 0;
}

void TeqButtonsManager::Initialization(widgets::TezProxyButtonPress* edit, widgets::TezProxyButtonPress* remove,
                                       widgets::TezProxyButtonPress* burnCD, widgets::TezProxyButtonPress* storeLocal,
                                       widgets::TezProxyButtonPress* upLoadOffLine,
                                       widgets::TezProxyButtonPress* selectAll,
                                       widgets::TezProxyButtonPress* unSelectAll, widgets::TeqProxyButtonsPanel* view,
                                       widgets::TeqProxyButtonsPanel* mpr, widgets::TeqProxyButtonsPanel* localizer,
                                       const std::string& text1, const std::string& text2) {
    FButtons[Edit] = edit;
    FButtons[Delete] = remove;
    FButtons[BurnCD] = burnCD;
    FButtons[StoreLocal] = storeLocal;
    FButtons[UpLoadOffLine] = upLoadOffLine;
    FButtons[SelectAll] = selectAll;
    FButtons[UnSelectAll] = unSelectAll;
    FWidgets[View] = view;
    FWidgets[MPR] = mpr;
    FWidgets[Localizer] = localizer;
    FText1 = text1;
    // The role is kept, the text is not.
    FRole = RoleOf(text2);
}

void TeqButtonsManager::SetParameters(const std::string& text) {
    // For example "41100" selects layout 4 with canvas mask "1100". The text is checked in full
    // before anything is stored, so a bad one leaves the old layout and mask intact.
    if (text.size() != 5 || text[0] < '0' || text[0] > '8') return;
    for (size_t i = 1; i < 5; ++i)
        if (text[i] != '0' && text[i] != '1') return;
    FLayout = text[0] - '0';
    FCanvasMask = text.substr(1, 4);
    FUpdateSlotWidgets();
}

void TeqButtonsManager::Analyse(const std::vector<TeqSeriesContainerNode*>& series) {
    FCategory = FAnalyser.GetCategory(series);
    FFirst = series.empty() ? nullptr : series.front();
    // Set before SetButtons, which may withdraw them again, and read by the mask update after it.
    FViewAllowed = FCanView();
    FMPRAllowed = FCanMPR();
    FLocalizerAllowed = FCanLocalizer();
    // "SelectAll" and "UnSelectAll" are not in this list: they keep their last state when the
    // selection becomes empty.
    for (Button button : {Edit, Delete, BurnCD, StoreLocal, UpLoadOffLine}) FShow(button, false);
    if (FCategory > 0) SetButtons();
    FUpdateSlotWidgets();
    // The node belongs to the patient list, so it is not kept past the analysis; later mask
    // updates need only the flags.
    FFirst = nullptr;
}

void TeqButtonsManager::FShow(Button button, bool visible) {
    if (FButtons[button]) FButtons[button]->SetVisible(visible);
}

void TeqButtonsManager::FUpdateSlotWidgets() {
    const std::string masks[kWidgetCount] = {FGetViewMask(), FGetMPRMask(), FGetLocalizerMask()};
    for (int i = 0; i < kWidgetCount; ++i)
        if (FWidgets[i]) FWidgets[i]->SetMask(FLayout, masks[i]);
}

bool TeqButtonsManager::FCanView() const { return FCategory >= 1 && FCategory <= 3; }

// The category test comes first and guards FFirst, which is null for an empty selection. A CT
// series with a single file is refused here but still gets the localizer.
bool TeqButtonsManager::FCanMPR() const {
    return FCategory == 1 && IsCTorMR(FFirst->GetField(TeqSeriesContainer::Modality)) && FFirst->GetCountFiles() > 1;
}

bool TeqButtonsManager::FCanLocalizer() const {
    return FCategory == 1 && IsCTorMR(FFirst->GetField(TeqSeriesContainer::Modality));
}

// The layout decides how many cells are offered, filled from the left: one, two, three or four.
// SetParameters admits only 0 to 8, so the default case stands for 6 to 8.
std::string TeqButtonsManager::FGetViewMask() const {
    if (!FViewAllowed) return "0000";
    switch (FLayout) {
        case 0: return "1000";
        case 1:
        case 2: return "1100";
        case 3:
        case 4:
        case 5: return "1110";
        default: return "1111";
    }
}

std::string TeqButtonsManager::FGetMPRMask() const { return FMPRAllowed ? FGetViewMask() : "0000"; }

std::string TeqButtonsManager::FGetLocalizerMask() const {
    if (!FLocalizerAllowed) return "0000";
    const std::string view = FGetViewMask();
    std::string mask = "0000";
    // A cell needs both a slot in the layout and a '1' in the canvas mask: view "1110" with canvas
    // "0101" gives "0100".
    for (size_t i = 0; i < 4; ++i)
        if (view[i] == '1' && FCanvasMask[i] == '1') mask[i] = '1';
    return mask;
}

void TeqPylaxonButtonsManager::SetButtons() {
    FShow(SelectAll, false);
    FShow(UnSelectAll, false);
}

void TeqControllerCDButtonsManager::SetButtons() {
    FShow(StoreLocal, true);
    // Overrides what Analyse has just worked out, so all three masks become "0000".
    FViewAllowed = FMPRAllowed = FLocalizerAllowed = false;
}

void TeqControllerDBButtonsManager::SetButtons() {
    // Shown for every role, None included; only editing, deleting and burning depend on the role.
    FShow(SelectAll, true);
    FShow(UnSelectAll, true);
    switch (FRole) {
        case UserRole::Local:
        case UserRole::Editor:
            FShow(Edit, true);
            FShow(Delete, true);
            FShow(BurnCD, true);
            break;
        case UserRole::Burner: FShow(BurnCD, true); break;
        case UserRole::None: break;
    }
}

void TeqControllerRemoteDBButtonsManager::SetButtons() {
    TeqControllerDBButtonsManager::SetButtons();
    // Added after the role rule and independent of it, so a user without any role can still store
    // locally.
    FShow(StoreLocal, true);
}

}  // namespace ui
