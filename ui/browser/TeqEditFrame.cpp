/*
 * Lets the user edit the patient and study values of a selection and records which of them
 * changed. Initialization fills two history boxes from ini files, ReInitialization puts a
 * container's values into the controls and snapshots them in FLoaded, and FillEditContainer
 * compares the controls with that snapshot and writes the frame's own container. The calls belong
 * in that order, since loading the lists empties the boxes and the comparison needs the snapshot.
 * UpdateComboBox stores newly typed texts in the history files. Control changes are passed on
 * through OnChange, including those made by the frame's own code.
 */
#include "ui/browser/TeqEditFrame.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>

#include "platform/IniFile.h"
#include "platform/Text.h"
#include "platform_qt/AnsiText.h"
#include "ui/shell/InsertedTextFilter.h"
#include "ui/browser/Today.h"
#include "platform_qt/MessageService.h"
#include "widgets/Colors.h"
#include "widgets/Fonts.h"
#include "widgets/FormParts.h"

namespace ui {

namespace {

constexpr char kDescriptionFile[] = "StudyDescription.ini";
constexpr char kDescriptionSection[] = "StudyDescription";
constexpr char kDescriptionPrefix[] = "SD";
constexpr char kPhysicianFile[] = "RefPhysicianName.ini";
constexpr char kPhysicianSection[] = "RefPhysicianName";
constexpr char kPhysicianPrefix[] = "RF";

// Resolved at each call, so loading and saving meet in the same file only while the process keeps
// its working directory.
std::string HistoryPath(const std::string& file) { return (std::filesystem::current_path() / file).string(); }

std::string ToYmd(const QDate& date) { return date.toString("yyyyMMdd").toStdString(); }

// The container and the ini files hold ANSI bytes while the widgets hold Unicode, so texts cross
// between them through this pair.
QString Text(const std::string& text) { return platform::FromAnsi(text); }
std::string Ansi(const QString& text) { return platform::ToAnsi(text); }

// The items as the sorted list keeps them: letter case aside.
bool ItemLess(const std::string& a, const std::string& b) {
    return platform::upperCase1252(a) < platform::upperCase1252(b);
}

// Returns the first match with letter case aside, or -1. A typed "chest" therefore finds a stored
// "CHEST".
int FindItem(QComboBox* box, const std::string& text) {
    for (int i = 0; i < box->count(); ++i)
        if (platform::sameTextIgnoringCase(Ansi(box->itemText(i)), text)) return i;
    return -1;
}

// Inserts in sorted place; returns the index.
int AddSorted(QComboBox* box, const std::string& text) {
    // Relies on the box being sorted already. Equal items are passed over, so "chest" put into
    // Abdomen, CHEST, Spine lands at index 2, after CHEST.
    int at = 0;
    while (at < box->count() && !ItemLess(text, Ansi(box->itemText(at)))) ++at;
    box->insertItem(at, Text(text));
    return at;
}

std::vector<std::string> Items(QComboBox* box) {
    std::vector<std::string> items;
    for (int i = 0; i < box->count(); ++i) items.push_back(Ansi(box->itemText(i)));
    return items;
}

void LoadHistory(QComboBox* box, const char* file, const char* section, const char* prefix) {
    box->clear();
    // Entries are placed by text, so their numbering in the file does not decide the order shown.
    for (const std::string& entry : edit_history::Load(HistoryPath(file), section, prefix)) AddSorted(box, entry);
}

// Saving a history list: a new, not empty text is added and the file rewritten.
void UpdateHistory(QComboBox* box, const char* file, const char* section, const char* prefix) {
    // Cleaned the same way as Save does it, so the text compared with the items is the text that
    // would be written.
    const std::string text = edit_history::Clean(platform::trim(Ansi(box->currentText())));
    const int found = FindItem(box, text);
    // A known text only selects its item, which brings back the stored spelling, and the file is
    // left alone. Items that ReInitialization added count as known too; they reach the file when
    // the next new text causes a save.
    if (found >= 0) {
        box->setCurrentIndex(found);
        return;
    }
    if (text.empty()) return;
    box->setCurrentIndex(AddSorted(box, text));
    // The new item stays in the box even when the file cannot be written; the user just gets the
    // message.
    try {
        edit_history::Save(HistoryPath(file), section, prefix, Items(box));
    } catch (const platform::IniFileError& error) {
        platform::ShowMessage(error.what());
    }
}

// The parent owns the label and deletes it, so callers may ignore the returned pointer.
QLabel* AddLabel(QWidget* parent, const char* caption, int left, int top, bool bold = false) {
    auto* label = new QLabel(caption, parent);
    label->setFont(widgets::Font("Arial", 8, bold));
    widgets::SetFontColor(label, widgets::clWhite);
    label->move(left, top);
    return label;
}

}  // namespace

namespace edit_history {

std::string Clean(const std::string& text) {
    std::string clean;
    // The cast matters where char is signed: the byte 0xE9 would read as -23, fail the test
    // against 0x20, and accented letters would vanish from the text.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) clean += c;
    return clean;
}

std::vector<std::string> Load(const std::string& file, const std::string& section, const std::string& prefix) {
    const platform::IniFile ini(file);
    const int32_t count = ini.ReadInteger(section, "Count", 0);
    std::map<int32_t, std::string> entries;
    // Walks the keys that exist in the section instead of counting from 0 to Count. The lambda
    // returns the first section whose name matches, by value, so the list outlives the temporary
    // it was found in.
    for (const auto& [key, value] : [&] {
             for (auto& s : ini.ReadAll())
                 if (platform::sameTextIgnoringCase(s.name, section)) return s.values;
             return std::vector<std::pair<std::string, std::string>>{};
         }()) {
        if (key.size() <= prefix.size() || !platform::sameTextIgnoringCase(key.substr(0, prefix.size()), prefix))
            continue;
        // With the prefix "SD", the key "SD7" leaves "7", while "SD07" and "SD-1" are rejected
        // below.
        const std::string number = key.substr(prefix.size());
        // Only the key that prefix + i spells: no sign, no leading zero.
        if (number.find_first_not_of("0123456789") != std::string::npos || (number.size() > 1 && number[0] == '0'))
            continue;
        const auto index = platform::parseInt32(number);
        // With Count = 3 only the indexes 0 to 2 pass. A missing, zero or negative Count gives an
        // empty list.
        if (!index || *index >= count) continue;
        entries.emplace(*index, value);  // the first of a repeated key
    }
    std::vector<std::string> loaded;
    // The map orders by number, so entry 10 follows entry 9 and not entry 1.
    for (auto& [index, value] : entries) {
        std::string clean = Clean(value);
        // Trimming only decides whether the entry is blank; a kept entry retains its outer spaces,
        // which is why ReInitialization looks for the untrimmed value first.
        if (!platform::trim(clean).empty()) loaded.push_back(std::move(clean));
    }
    return loaded;
}

void Save(const std::string& file, const std::string& section, const std::string& prefix,
          const std::vector<std::string>& entries) {
    platform::IniFile ini(file);
    std::vector<std::pair<std::string, std::string>> values;
    values.emplace_back("Count", std::to_string(entries.size()));
    for (size_t j = 0; j < entries.size(); ++j) values.emplace_back(prefix + std::to_string(j), Clean(entries[j]));
    // Erased before writing, or a shorter list would leave old keys behind: three entries written
    // over five would keep numbers 3 and 4.
    ini.EraseSection(section);
    ini.WriteStrings(section, values);
}

}  // namespace edit_history

TeqEditFrame::TeqEditFrame(QWidget* owner) : QWidget(owner), FEditContainer(std::make_unique<NUV_dicom::TeqEditContainer>()) {
    resize(338, 191);
    widgets::AddBackground(this, "BACKGROUND_EDIT_FRAME", QRect(0, 0, 338, 191));
    AddLabel(this, "Patient :", 8, 4, true);
    lblSeveralPatients = AddLabel(this, "several patients: only study values can change", 70, 4);
    lblSeveralPatients->hide();
    AddLabel(this, "Name", 16, 26);
    AddLabel(this, "ID", 16, 50);
    AddLabel(this, "Birthday", 16, 74);
    AddLabel(this, "Sex", 220, 74);
    AddLabel(this, "Acc. Number", 16, 98);
    AddLabel(this, "Reffering physicion", 16, 122);
    AddLabel(this, "Study description", 16, 146);

    edPatientName = new QLineEdit(this);
    edPatientName->setGeometry(130, 22, 196, 21);
    edPatientID = new QLineEdit(this);
    edPatientID->setGeometry(130, 46, 196, 21);
    edPatientID->setMaxLength(64);
    // Digits only, typed or pasted: any other character is dropped (Backspace
    // still works); a loaded ID keeps its own characters.
    FIDFilter = new InsertedTextFilter(edPatientID, [](QChar c, const QString&) { return c >= u'0' && c <= u'9'; });
    cbPatientBirthDate = new QDateEdit(this);
    cbPatientBirthDate->setGeometry(130, 70, 86, 21);
    cbPatientBirthDate->setDisplayFormat("dd/MM/yyyy");
    // Qt's default minimum lies in 1752, and the picker would move an older loaded date up to it.
    cbPatientBirthDate->setMinimumDate(QDate(100, 1, 1));
    cbPatientBirthDate->setDate(QDate(1900, 1, 1));
    cbPatientSex = new QComboBox(this);
    cbPatientSex->setGeometry(250, 70, 76, 21);
    cbPatientSex->addItems({"M", "F"});
    edAccessionNumber = new QLineEdit(this);
    edAccessionNumber->setGeometry(130, 94, 196, 21);
    cbRefPhysicianName = new QComboBox(this);
    cbRefPhysicianName->setGeometry(130, 118, 196, 21);
    cbStudyDescription = new QComboBox(this);
    cbStudyDescription->setGeometry(130, 142, 196, 21);
    for (QComboBox* box : {cbRefPhysicianName, cbStudyDescription}) {
        box->setEditable(true);
        // By default Qt appends the typed text at the end when Enter is pressed, which would break
        // the order AddSorted relies on.
        box->setInsertPolicy(QComboBox::NoInsert);
    }

    // Connected after the controls have their first values, so building the frame raises no
    // OnChange.
    auto changed = [this] { edPatientNameChange(); };
    for (QLineEdit* edit : {edPatientName, edPatientID, edAccessionNumber})
        connect(edit, &QLineEdit::textChanged, this, changed);
    for (QComboBox* box : {cbPatientSex, cbRefPhysicianName, cbStudyDescription})
        connect(box, &QComboBox::currentTextChanged, this, changed);
    connect(cbPatientBirthDate, &QDateEdit::dateChanged, this, [this] {
        // Only a date change from outside ReInitialization counts as a pick; OnChange is raised in
        // both cases.
        if (!FLoading) FBirthDateTouched = true;
        edPatientNameChange();
    });
}

TeqEditFrame::~TeqEditFrame() = default;

void TeqEditFrame::edPatientNameChange() { OnChange(); }

std::string TeqEditFrame::Initialization() {
    LoadHistory(cbStudyDescription, kDescriptionFile, kDescriptionSection, kDescriptionPrefix);
    LoadHistory(cbRefPhysicianName, kPhysicianFile, kPhysicianSection, kPhysicianPrefix);
    cbPatientSex->setCurrentIndex(0);
    // An empty history has no item 0, so nothing is selected.
    cbRefPhysicianName->setCurrentIndex(cbRefPhysicianName->count() > 0 ? 0 : -1);
    cbStudyDescription->setCurrentIndex(cbStudyDescription->count() > 0 ? 0 : -1);
    return "";
}

void TeqEditFrame::ReInitialization(const NUV_dicom::TeqEditContainer* container) {
    if (!container) return;
    // Told to the filter before the text is set, because a loaded ID may hold letters or
    // punctuation that typing may not add.
    FIDFilter->Accept(Text(container->PatientID));
    edPatientID->setText(Text(container->PatientID));
    edPatientName->setText(Text(container->PatientName));
    // Kept even when it is no readable date, so that FillEditContainer can hand it back unchanged.
    FBirthDateText = container->PatientBirthDate;
    if (!platform::trim(container->PatientBirthDate).empty()) {
        if (const auto date = ReadShortDate(container->PatientBirthDate)) {
            FLoading = true;
            cbPatientBirthDate->setDate(*date);
            FLoading = false;
        }
    }
    // Forgets a pick made for the previous selection.
    FBirthDateTouched = false;
    edAccessionNumber->setText(Text(container->AccessionNumber));

    // The sex: "M", "F", or the value itself as a third item.
    while (cbPatientSex->count() > 2) cbPatientSex->removeItem(2);
    // The match is exact: "m", "O" and an empty value each become the third item, so showing the
    // value does not alter it.
    if (container->PatientSex == "M" || container->PatientSex == "F") {
        cbPatientSex->setCurrentIndex(container->PatientSex == "M" ? 0 : 1);
    } else {
        cbPatientSex->addItem(Text(container->PatientSex));
        cbPatientSex->setCurrentIndex(2);
    }

    auto select = [](QComboBox* box, const std::string& value) {
        const std::string trimmed = platform::trim(value);
        int found = FindItem(box, value);
        if (found < 0) found = FindItem(box, trimmed);
        // An empty value becomes an empty item at the top of the list, so the box shows it as
        // empty rather than keeping the previous selection.
        if (found < 0) found = AddSorted(box, edit_history::Clean(trimmed));
        box->setCurrentIndex(found);
    };
    select(cbRefPhysicianName, container->ReferringPhysician);
    select(cbStudyDescription, container->StudyDescription);
    // Taken last, from the controls and not from the container. The boxes may show a trimmed text,
    // for example "CT" for " CT", and that difference must not count as an edit by the user.
    FLoaded = FControlTexts();
}

// Serves both as the baseline and as the current state, so any conversion in the controls affects
// both sides of the comparison equally.
std::array<std::string, NUV_dicom::TeqEditContainer::kCountFields> TeqEditFrame::FControlTexts() const {
    using C = NUV_dicom::TeqEditContainer;
    std::array<std::string, C::kCountFields> texts;
    texts[C::PatientNameField] = Ansi(edPatientName->text());
    texts[C::PatientIDField] = Ansi(edPatientID->text());
    // Picking another day and then the first one again still counts as a change: the baseline is
    // the raw "01/02/1980", the picker gives "19800201".
    texts[C::BirthDateField] = FBirthDateTouched ? ToYmd(cbPatientBirthDate->date()) : FBirthDateText;
    texts[C::SexField] = Ansi(cbPatientSex->currentText());
    texts[C::ReferringPhysicianField] = Ansi(cbRefPhysicianName->currentText());
    texts[C::AccessionNumberField] = Ansi(edAccessionNumber->text());
    texts[C::StudyDescriptionField] = Ansi(cbStudyDescription->currentText());
    return texts;
}

void TeqEditFrame::SetPatientValuesEditable(bool editable) {
    for (QWidget* control : std::initializer_list<QWidget*>{edPatientName, edPatientID, cbPatientBirthDate, cbPatientSex})
        control->setEnabled(editable);
    lblSeveralPatients->setVisible(!editable);
}

// The pointer from FGetEditContainer shows the controls' values only after this call; loading or
// typing does not touch the container.
void TeqEditFrame::FillEditContainer() {
    NUV_dicom::TeqEditContainer& c = *FEditContainer;
    // What the user changed since the values were loaded; a control that
    // cannot be used changes nothing.
    const auto now = FControlTexts();
    for (int i = 0; i < c.GetCountFields(); ++i) c.SetChanged(i, now[size_t(i)] != FLoaded[size_t(i)]);
    // Must follow the loop above, which sets the mark of each field anew and would undo this. Qt
    // also reports a control as disabled when its parent is.
    for (const auto& [field, control] :
         std::initializer_list<std::pair<int, QWidget*>>{{c.PatientNameField, edPatientName},
                                                         {c.PatientIDField, edPatientID},
                                                         {c.BirthDateField, cbPatientBirthDate},
                                                         {c.SexField, cbPatientSex}})
        if (!control->isEnabled()) c.SetChanged(field, false);
    c.PatientID = Ansi(edPatientID->text());
    c.PatientName = Ansi(edPatientName->text());
    if (!FBirthDateTouched) {
        const auto date = ReadShortDate(FBirthDateText);
        // "01/02/1980" becomes "19800201"; a text that ReadShortDate cannot read is returned as it
        // came.
        c.PatientBirthDate = date ? ToYmd(*date) : FBirthDateText;
    } else {
        QDate date = cbPatientBirthDate->date();
        // The picker accepts dates back to the year 100, so a pick such as 15/06/1850 is replaced
        // and goes out as "19000101".
        if (date < QDate(1899, 12, 30)) date = QDate(1900, 1, 1);
        c.PatientBirthDate = ToYmd(date);
    }
    c.PatientSex = Ansi(cbPatientSex->currentText());
    c.ReferringPhysician = Ansi(cbRefPhysicianName->currentText());
    c.AccessionNumber = Ansi(edAccessionNumber->text());
    c.StudyDescription = Ansi(cbStudyDescription->currentText());
}

// The two lists are saved independently: UpdateHistory reports an ini file error itself, so the
// second is still tried after the first fails.
void TeqEditFrame::UpdateComboBox() {
    FUpdatecbStudyDescription();
    FUpdatecbRefPhysicianName();
}

void TeqEditFrame::FUpdatecbStudyDescription() {
    UpdateHistory(cbStudyDescription, kDescriptionFile, kDescriptionSection, kDescriptionPrefix);
}

void TeqEditFrame::FUpdatecbRefPhysicianName() {
    UpdateHistory(cbRefPhysicianName, kPhysicianFile, kPhysicianSection, kPhysicianPrefix);
}

void TeqEditFrame::Clear() {
    FEditContainer->Clear();
    edPatientName->clear();
    edPatientID->clear();
    edAccessionNumber->clear();
    cbPatientBirthDate->setDate(QDate(1900, 1, 1));
    // Set explicitly because dateChanged is not raised when the picker already shows this date.
    // Otherwise the birth date text of the last loaded container would come back on the next fill.
    FBirthDateTouched = true;
    // Without a selection the current text is empty, so the sex is written as an empty value.
    cbPatientSex->setCurrentIndex(-1);
    cbRefPhysicianName->setCurrentIndex(-1);
    // An editable box can hold typed text that belongs to no item, so the text is emptied as well
    // as the index.
    cbRefPhysicianName->setEditText(QString());
}

// Sets the same enabled state as SetPatientValuesEditable, and the later call wins: activating
// here reopens the name, birth date and sex even for a selection of several patients.
void TeqEditFrame::FSetUserInterfaceActive(bool active) {
    for (QWidget* control : std::initializer_list<QWidget*>{edPatientName, edAccessionNumber, cbStudyDescription,
                                                            cbRefPhysicianName, cbPatientBirthDate, cbPatientSex})
        control->setEnabled(active);
}

}  // namespace ui
