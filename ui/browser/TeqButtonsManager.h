#pragma once
// The browser's button managers: after every change of the selection they
// decide which cells of the "View", "M P R" and "Localizer" slot widgets are
// offered and which action buttons are shown. One kind per content mode:
// Pylaxon (0), the disc of the controller (1), its remote database (2) and its
// local database (3).
#include <string>
#include <vector>

#include "catalogue/uPatientList.h"

namespace widgets {
class TezProxyButtonPress;
class TeqProxyButtonsPanel;
}  // namespace widgets

namespace ui {

// Classifies a selection of series.
class TeqSelectedSeriesAnalyzerButtonManager {
public:
    // 0 none; 1 one series; 2 several series of one study; 3..6 several
    // studies: one or more modalities (m) of one or more patients (p):
    // 3 m = 1, p = 1; 4 m > 1, p = 1; 5 m = 1, p > 1; 6 m > 1, p > 1.
    int GetCategory(const std::vector<NUV_dicom::TeqSeriesContainerNode*>& series);
};

// What the user-mode text allows, worked out once.
enum class UserRole { None, Local, Editor, Burner };

class TeqButtonsManager {
public:
    // The action buttons, in this order.
    enum Button { Edit, Delete, BurnCD, StoreLocal, UpLoadOffLine, SelectAll, UnSelectAll, kButtonCount };
    // The slot widgets, in this order.
    enum Widget { View, MPR, Localizer, kWidgetCount };

    TeqButtonsManager() = default;
    virtual ~TeqButtonsManager() = default;
    TeqButtonsManager(const TeqButtonsManager&) = delete;
    TeqButtonsManager& operator=(const TeqButtonsManager&) = delete;

    // Buttons and widgets are not owned (null ones are left alone). text1 is
    // the user, text2 the user-mode text: "local", an access word or "".
    void Initialization(widgets::TezProxyButtonPress* edit, widgets::TezProxyButtonPress* remove,
                        widgets::TezProxyButtonPress* burnCD, widgets::TezProxyButtonPress* storeLocal,
                        widgets::TezProxyButtonPress* upLoadOffLine, widgets::TezProxyButtonPress* selectAll,
                        widgets::TezProxyButtonPress* unSelectAll, widgets::TeqProxyButtonsPanel* view,
                        widgets::TeqProxyButtonsPanel* mpr, widgets::TeqProxyButtonsPanel* localizer,
                        const std::string& text1, const std::string& text2);
    // The layout index as one digit 0..8 and the canvas mask of four '0' or
    // '1'; any other text changes nothing.
    void SetParameters(const std::string& text);
    // The selected series nodes.
    virtual void Analyse(const std::vector<NUV_dicom::TeqSeriesContainerNode*>& series);

    int GetLayout() const { return FLayout; }
    const std::string& GetCanvasMask() const { return FCanvasMask; }
    UserRole GetRole() const { return FRole; }
    const std::string& GetUser() const { return FText1; }

    std::string FGetViewMask() const;
    std::string FGetMPRMask() const;
    std::string FGetLocalizerMask() const;

protected:
    virtual void SetButtons() = 0;
    void FShow(Button button, bool visible);
    void FUpdateSlotWidgets();
    bool FCanView() const;
    bool FCanMPR() const;
    bool FCanLocalizer() const;

    TeqSelectedSeriesAnalyzerButtonManager FAnalyser;
    int FLayout = 0;
    std::string FCanvasMask = "0000";
    std::string FText1;
    UserRole FRole = UserRole::None;
    bool FViewAllowed = false;
    bool FMPRAllowed = false;
    bool FLocalizerAllowed = false;
    widgets::TeqProxyButtonsPanel* FWidgets[kWidgetCount] = {};
    widgets::TezProxyButtonPress* FButtons[kButtonCount] = {};

private:
    // Of the selection being analysed.
    int FCategory = 0;
    NUV_dicom::TeqSeriesContainerNode* FFirst = nullptr;
};

// Mode 0.
class TeqPylaxonButtonsManager : public TeqButtonsManager {
protected:
    void SetButtons() override;
};

class TeqControllerButtonsManager : public TeqButtonsManager {};

// Mode 1: "Store Local" only, and no slot widget.
class TeqControllerCDButtonsManager : public TeqControllerButtonsManager {
protected:
    void SetButtons() override;
};

// The user-mode rule.
class TeqControllerDBButtonsManager : public TeqControllerButtonsManager {
protected:
    void SetButtons() override;
};

// Mode 3.
class TeqControllerLocalDBButtonsManager : public TeqControllerDBButtonsManager {};

// Mode 2: the user-mode rule, then "Store Local".
class TeqControllerRemoteDBButtonsManager : public TeqControllerDBButtonsManager {
protected:
    void SetButtons() override;
};

}  // namespace ui
