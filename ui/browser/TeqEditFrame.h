#pragma once
// The edit frame: shows the patient and study values of the selected series,
// offers history lists of study descriptions and referring physicians
// ("StudyDescription.ini", "RefPhysicianName.ini" in the current folder), and
// writes the edited values back into its edit container.
#include <QWidget>
#include <array>
#include <memory>
#include <string>

#include "catalogue/uEditContainer.h"
#include "platform/EventClosure.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace ui {

class InsertedTextFilter;

class TeqEditFrame : public QWidget {
public:
    explicit TeqEditFrame(QWidget* owner);
    ~TeqEditFrame() override;

    NUV_dicom::TeqEditContainer* FGetEditContainer() { return FEditContainer.get(); }

    // Loads both history lists and selects the first item of each list
    // ("M" for the sex). Returns "".
    std::string Initialization();
    // The controls take the container's values. A value missing from a
    // history list is added to it and selected; a sex other than "M" or
    // "F" is offered as a third item. A birth date that is not a
    // "dd/mm/yyyy" date leaves the picker as it is.
    void ReInitialization(const NUV_dicom::TeqEditContainer* container);
    // Writes the controls into the frame's container and marks there the
    // values the user changed since ReInitialization (an edit writes only
    // those). A birth date the user did not change goes back as it came
    // ("dd/mm/yyyy" as "yyyymmdd", any other text unchanged); a picked one
    // as "yyyymmdd", never before 1 January 1900.
    void FillEditContainer();
    // Whether the patient's name, ID, birth date and sex can be changed; a
    // selection of several patients can change its study values only, and
    // the frame says so.
    void SetPatientValuesEditable(bool editable);
    // Saves the typed description and referring physician into their
    // history files when they are new.
    void UpdateComboBox();
    // Empties the container and the fields; the description keeps its text.
    void Clear();
    void FSetUserInterfaceActive(bool active);

    QLineEdit* GetPatientName() const { return edPatientName; }
    QLineEdit* GetPatientID() const { return edPatientID; }
    QDateEdit* GetBirthDate() const { return cbPatientBirthDate; }
    QComboBox* GetSex() const { return cbPatientSex; }
    QLineEdit* GetAccessionNumber() const { return edAccessionNumber; }
    QComboBox* GetRefPhysicianName() const { return cbRefPhysicianName; }
    QComboBox* GetStudyDescription() const { return cbStudyDescription; }

    // Any change of a control.
    platform::EventClosure<> OnChange;

private:
    void edPatientNameChange();
    void FUpdatecbStudyDescription();
    void FUpdatecbRefPhysicianName();
    // The value of each control by field index, as FillEditContainer reads it.
    std::array<std::string, NUV_dicom::TeqEditContainer::kCountFields> FControlTexts() const;

    QLineEdit* edPatientName;
    QLineEdit* edPatientID;
    QDateEdit* cbPatientBirthDate;
    QComboBox* cbPatientSex;
    QLineEdit* edAccessionNumber;
    QComboBox* cbRefPhysicianName;
    QComboBox* cbStudyDescription;
    QLabel* lblSeveralPatients;
    InsertedTextFilter* FIDFilter;
    std::array<std::string, NUV_dicom::TeqEditContainer::kCountFields> FLoaded;
    std::unique_ptr<NUV_dicom::TeqEditContainer> FEditContainer;
    // The birth date as the container brought it, while the picker is untouched.
    std::string FBirthDateText;
    bool FBirthDateTouched = true;
    bool FLoading = false;
};

// History lists of the edit frame: one section named like the file, "Count"
// and the entries prefix + 0 .. Count - 1.
namespace edit_history {
// The entries that are not blank, without control characters; keys past
// "Count" or missing are skipped, so a large "Count" costs nothing.
std::vector<std::string> Load(const std::string& file, const std::string& section, const std::string& prefix);
// Rewrites the section with these entries.
void Save(const std::string& file, const std::string& section, const std::string& prefix,
          const std::vector<std::string>& entries);
// The text without CR, LF and other control characters.
std::string Clean(const std::string& text);
}  // namespace edit_history

}  // namespace ui
