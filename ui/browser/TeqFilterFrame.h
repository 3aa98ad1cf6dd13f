#pragma once
// The filter frame: edits the fields of a query filter (patient, study date
// range, study and series fields, verification state). The date range is
// either relative (the last N days or months up to today) or absolute (two
// date pickers).
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/uFiltersContainer.h"
#include "platform/EventClosure.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {

class TeqFilterFrame : public QWidget {
public:
    explicit TeqFilterFrame(QWidget* owner);
    ~TeqFilterFrame() override;

    // With a Hebrew keyboard layout (`hebrew`) the name is typed and sent in
    // the Hebrew code page (ISO-8859-8). Returns "".
    std::string Initialization(bool seriesNeedsStudy, bool showVerify, bool hebrew = false);
    // The fields written into the frame's container, then the container.
    NUV_dicom::TeqFiltersContainer* FGetContainer();
    // The fields take the container's values; the absolute dates are shown.
    // A date that does not read as "dd/mm/yyyy" leaves its picker as it is.
    void ReInitialization(const NUV_dicom::TeqFiltersContainer* container);
    // The container to its defaults and the fields to their cleared values.
    void Clear();
    void FSetInterfaceEnable(bool enable);
    bool FGetCleared() const { return FCleared; }

    void btMode1Click();
    void btMode2Click();
    void lblDayMonthClick();

    QLineEdit* GetPatientName() const { return edPatientName; }
    QLineEdit* GetPatientID() const { return edPatientID; }
    QLineEdit* GetPatientSex() const { return edPatientSex; }
    QLineEdit* GetStudyModality() const { return edStudyModality; }
    QLineEdit* GetAccNumber() const { return edAccNumber; }
    QLineEdit* GetStudyRP() const { return edStudyRP; }
    QLineEdit* GetStudyUID() const { return edStudyUID; }
    QLineEdit* GetStudyDescription() const { return edStudyDescription; }
    QLineEdit* GetSeriesUID() const { return edSeriesUID; }
    QLabel* GetSeriesUIDLabel() const { return lblSeriesUID; }
    QComboBox* GetVerify() const { return cbVerify; }
    QComboBox* GetDay() const { return cbDay; }
    QComboBox* GetMonth() const { return cbMonth; }
    QLabel* GetDayMonth() const { return lblDayMonth; }
    QDateEdit* GetDateBegin() const { return dtpDateBegin; }
    QDateEdit* GetDateEnd() const { return dtpDateEnd; }
    QWidget* GetRelativePanel() const { return pnlMode1; }
    QWidget* GetAbsolutePanel() const { return pnlMode2; }

    platform::EventClosure<bool> OnClearedChanged;
    // Every key typed in a field; Enter as 13.
    platform::EventClosure<char> OnKeyPress;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FFillContainer();
    void FFillData();
    void FClearForm();
    void FChangeDaysMonth();
    void FCheckStatusCleared();
    bool FCheckContainsDefaul() const;
    void edEditChange();
    void edPatientNameKeyPress(char key);

    QLineEdit* edPatientName;
    QLineEdit* edPatientID;
    QLineEdit* edPatientSex;
    QLineEdit* edStudyModality;
    QLineEdit* edAccNumber;
    QLineEdit* edStudyRP;
    QLineEdit* edStudyUID;
    QLineEdit* edStudyDescription;
    QLineEdit* edSeriesUID;
    QLabel* lblSeriesUID;
    QComboBox* cbVerify;
    QWidget* pnlMode1;
    QPushButton* btMode1;
    QComboBox* cbMonth;
    QComboBox* cbDay;
    QLabel* lblDayMonth;
    QWidget* pnlMode2;
    QPushButton* btMode2;
    QDateEdit* dtpDateBegin;
    QDateEdit* dtpDateEnd;
    std::vector<QLabel*> FLabels;

    bool FCleared = false;
    bool FSeriesNeedsStudy = false;
    bool FHebrew = false;
    std::unique_ptr<NUV_dicom::TeqFiltersContainer> FFiltersContainer;
};

}  // namespace ui
