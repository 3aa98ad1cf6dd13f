#pragma once
// Information panels: small panels of caption and value labels laid over
// another control. The patient, study and series panels of the browser pop
// up beside the tree's labels and close by themselves once the cursor has
// left; the package overlay of a viewing slot shows the fields that
// "InfoCaption.ini" switches on.
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/uPatientList.h"
#include "platform/Timer.h"
#include "widgets/ClickTracker.h"

namespace widgets {

class TeqInfoPanel;

// A label that keeps its text as the system's 8-bit bytes and shows it in
// the code page of its font character set.
class InfoLabel : public QLabel {
public:
    explicit InfoLabel(QWidget* parent);
    void SetAnsiText(const std::string& text);
    const std::string& AnsiText() const { return text_; }
    void SetCharSet(int charSet);
    int CharSet() const { return charSet_; }

private:
    void Render();
    std::string text_;
    int charSet_ = 1;
};

// The visible panel: a click on it (or on one of its labels) hides it while
// it hides on clicks.
class InfoFrame : public QFrame {
public:
    InfoFrame(QWidget* parent, TeqInfoPanel* owner);
    void Forget() { owner_ = nullptr; }
    bool HidesOnClick = true;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TeqInfoPanel* owner_;
    ClickTracker click_;
};

// Pops a panel up once the cursor has rested on a trigger control for the
// hover delay, grows it to its full size in five 50 ms steps, and hides it
// again once the cursor is over neither the trigger nor the panel.
class TukPanelCloser {
public:
    TukPanelCloser(QWidget* panel, int hoverDelay);
    TukPanelCloser(const TukPanelCloser&) = delete;
    TukPanelCloser& operator=(const TukPanelCloser&) = delete;

    // Only while the timer is stopped: waits for the hover delay.
    void Start(QWidget* trigger);
    // Hides the panel once the cursor has left the trigger and the panel.
    void FStartWatch();
    void Stop();
    bool IsRunning() const { return FTimer.Enabled(); }

private:
    void FHoverCheck();
    void FGrow();
    void FLeaveCheck();

    platform::Timer FTimer;
    QPointer<QWidget> FPanel;
    int FHoverDelay;
    int FFullWidth = 0;
    int FFullHeight = 0;
    int FWidthStep = 0;
    int FHeightStep = 0;
    // Held weakly: a trigger deleted while the closer runs hides the panel.
    QPointer<QWidget> FTrigger;
    bool FHasTrigger = false;
};

class TeqInfoPanel {
public:
    explicit TeqInfoPanel(QWidget* parent);
    virtual ~TeqInfoPanel();
    TeqInfoPanel(const TeqInfoPanel&) = delete;
    TeqInfoPanel& operator=(const TeqInfoPanel&) = delete;

    virtual widgets::InfoLabel* FCreateLabel(int row);
    virtual void AddCaption(int row, const std::string& text);
    virtual void AddValue(int row);
    // Brought to front and shown; hides once the cursor has left it.
    virtual void Show();

    // Every value label takes the font character set of the Specific
    // Character Set text.
    void SetCharSet(const std::string& specificCharacterSet);
    // Pops up next to the trigger once the cursor rests on it.
    void ShowAt(QWidget* trigger);
    void Hide();
    // Then kept inside the parent.
    void SetPosition(int top, int left);
    int GetHeight() const;
    QWidget* GetParent() const;
    QWidget* GetPanel() const { return FPanel; }
    bool IsShown() const;

    const std::vector<widgets::InfoLabel*>& GetCaptions() const { return FCaptions; }
    const std::vector<widgets::InfoLabel*>& GetValues() const { return FValues; }

protected:
    void FArrangeLabels();
    void FKeepInsideParent();
    void FSetValue(size_t row, const std::string& text);

    QPointer<widgets::InfoFrame> FPanel;
    TukPanelCloser FCloser;
    std::vector<widgets::InfoLabel*> FCaptions;
    std::vector<widgets::InfoLabel*> FValues;
    int FLeftMargin = 10;
    int FColumnGap = 20;
};

class TeqInfoPanelPatient : public TeqInfoPanel {
public:
    explicit TeqInfoPanelPatient(QWidget* parent);
    void Fill(const NUV_dicom::TeqPatientContainer* patient);
};

class TeqInfoPanelStudy : public TeqInfoPanel {
public:
    explicit TeqInfoPanelStudy(QWidget* parent);
    void Fill(const NUV_dicom::TeqStudyContainer* study);
};

class TeqInfoPanelSeries : public TeqInfoPanel {
public:
    explicit TeqInfoPanelSeries(QWidget* parent);
    void Fill(const NUV_dicom::TeqSeriesContainer* series);
};

// The information overlay of a viewing slot: the fields, their captions and
// the font size come from "InfoCaption.ini" in the program's folder; without
// that file it never shows.
class TeqInfoPanelPylaxonPackage : public TeqInfoPanel {
public:
    static constexpr int kFieldCount = 18;
    // "FontSize" is kept within 1 .. this many points.
    static constexpr int kMostFontSize = 200;

    // folder: where "InfoCaption.ini" is looked for; empty for the program's folder.
    explicit TeqInfoPanelPylaxonPackage(QWidget* parent, const std::filesystem::path& folder = {});

    widgets::InfoLabel* FCreateLabel(int row) override;
    void AddCaption(int row, const std::string& text) override;
    void AddValue(int row) override;
    // Only when the file was read and the Hide button has not been used.
    void Show() override;

    void Fill(const NUV_dicom::TeqSeriesContainerNode* series);
    bool IsVisible() const;
    // The settings file was read: the overlay can show.
    bool HasSettings() const { return FIniRead != 0; }
    // Whether the overlay is to show; false hides it.
    void SetShown(bool shown) {
        FShown = shown ? 1 : 0;
        if (!shown) Hide();
    }
    void SetDefaultPosition();

    QToolButton* GetHideButton() const { return FHideButton; }
    int GetFontSize() const { return FFontSize; }

private:
    bool FLoadIni(const std::filesystem::path& folder);
    void FCreateLabels();
    void FHideClick();

    int FFontSize = 12;
    std::string FCaptions18[kFieldCount];
    QToolButton* FHideButton = nullptr;
    uint8_t FIniRead = 0;
    uint8_t FShown = 0;
};

// The browser's three panels, made by the browser window.
extern TeqInfoPanelPatient* InfoPanelPatient;
extern TeqInfoPanelStudy* InfoPanelStudy;
extern TeqInfoPanelSeries* InfoPanelSeries;

}  // namespace widgets
