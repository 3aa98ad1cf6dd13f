#pragma once
// The caption labels of the browser's tree rows: the patient's name, the
// study's modalities or the series number. Under the mouse a white copy lies
// one pixel behind the text and the matching information panel pops up
// beside the label (closing by itself once the cursor has left); a click
// shows the panel until it is closed. One shared settings object per tree
// supplies the parent, font, hover timer and hover label.
#include <QFont>
#include <QLabel>
#include <QPointer>
#include <memory>
#include <string>

#include "catalogue/uDicomTextConversions.h"
#include "catalogue/uPatientList.h"
#include "platform/Timer.h"
#include "widgets/ClickTracker.h"

namespace widgets {

class TeqInfoPanel;
class TeqLabelBasis;

// The label itself: hands mouse moves and clicks to its owner.
class NodeLabel : public QLabel {
public:
    NodeLabel(QWidget* parent, TeqLabelBasis* owner);
    void Forget() { owner_ = nullptr; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TeqLabelBasis* owner_;
    ClickTracker click_;
};

class TeqLabelIni {
public:
    explicit TeqLabelIni(QWidget* host);
    ~TeqLabelIni();
    TeqLabelIni(const TeqLabelIni&) = delete;
    TeqLabelIni& operator=(const TeqLabelIni&) = delete;

    // The hover label (made again on the host when a parent it was moved to
    // has deleted it).
    QLabel* HoverLabel();

    // Where the next caption labels are made, and how.
    QWidget* Parent = nullptr;
    platform::Timer HoverTimer;
    QFont Font;
    int FontColor = 0;  // a Windows colour value
    int Top = 0;
    int Left = 0;

private:
    QPointer<QWidget> FHost;
    QPointer<QLabel> FHoverLabel;
};

class TeqLabelBasis {
public:
    explicit TeqLabelBasis(TeqLabelIni* settings);
    virtual ~TeqLabelBasis();
    TeqLabelBasis(const TeqLabelBasis&) = delete;
    TeqLabelBasis& operator=(const TeqLabelBasis&) = delete;

    void SetCaption(const std::string& caption);
    // The font character set the caption is shown in.
    void SetCharSet(int charSet);
    int GetLeft() const;
    void SetLeft(int left);
    int GetTop() const;
    int GetHeight() const;
    int GetWidth() const;
    void SetVisible(bool visible);
    QLabel* GetLabel() const { return FLabel; }

    void FLabelMouseMove();
    void FLabelClick();
    void FHoverTimer();

protected:
    virtual void FShowInfoNear() {}
    virtual void FShowInfo() {}
    void FShowHover();
    bool FIsMouseOver() const;
    void FRender();

    TeqLabelIni* FSettings;
    QPointer<QWidget> FParent;
    QPointer<widgets::NodeLabel> FLabel;
    std::string FCaption;
    int FCharSet = 1;
};

class TeqLabelInfo : public TeqLabelBasis {
public:
    TeqLabelInfo(TeqLabelIni* settings, TeqInfoPanel* panel) : TeqLabelBasis(settings), FInfoPanel(panel) {}

protected:
    // Fills the panel, places it below the label (or, near the screen's
    // bottom, so that it ends at the label's bottom edge) and pops it up.
    void FShowInfoNear() override;
    void FShowInfo() override;
    virtual void FFillInfo() {}

    TeqInfoPanel* FInfoPanel;
};

class TeqLabelPatient : public TeqLabelInfo {
public:
    explicit TeqLabelPatient(TeqLabelIni* settings);
    ~TeqLabelPatient() override;
    // Keeps a copy; caption = the cleaned name in the patient's character set.
    void SetPatient(const NUV_dicom::TeqPatientContainer* patient);

protected:
    void FFillInfo() override;

private:
    NUV_dicom::TeqCleanPatientName FCleaner;
    std::unique_ptr<NUV_dicom::TeqPatientContainer> FPatient;
};

class TeqLabelStudy : public TeqLabelInfo {
public:
    explicit TeqLabelStudy(TeqLabelIni* settings);
    ~TeqLabelStudy() override;
    // Caption "Study " + the modality list.
    void SetStudy(const NUV_dicom::TeqStudyContainer* study);

protected:
    void FFillInfo() override;

private:
    std::unique_ptr<NUV_dicom::TeqStudyContainer> FStudy;
};

class TeqLabelSeries : public TeqLabelInfo {
public:
    explicit TeqLabelSeries(TeqLabelIni* settings);
    ~TeqLabelSeries() override;
    // Caption "# " + the series number.
    void SetSeries(const NUV_dicom::TeqSeriesContainer* series);

protected:
    void FFillInfo() override;

private:
    std::unique_ptr<NUV_dicom::TeqSeriesContainer> FSeries;
};

}  // namespace widgets
