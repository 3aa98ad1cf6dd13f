/*
 * Reshapes patient lists in place or builds a pruned copy of one patient. TeqPatientListTools
 * forwards its calls to small helpers that hold no list of their own, except IsOneModality, which
 * it answers itself. BuildSelected and Join hand on clones, so the source nodes keep their owners.
 * Limit, SetLocationStatus and ConvertDateTime change the given list itself, and the nodes that
 * Limit erases are destroyed with everything below them, which ends the use of pointers to them.
 */
#include "catalogue/uPatientListTools.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <type_traits>

#include "platform/IniFile.h"
#include "platform/RootedName.h"

namespace NUV_dicom {

namespace {

using Patient = TeqPatientContainer;
using Study = TeqStudyContainer;
using Series = TeqSeriesContainer;

// The first node of the list whose field equals the text, or null.
template <typename Nodes>
auto findByField(const Nodes& nodes, int field, const std::string& text) -> decltype(nodes.front().get()) {
    // Compares the exact text and stops at the first match; the node stays owned by the list.
    for (const auto& node : nodes)
        if (node->GetField(field) == text) return node.get();
    return nullptr;
}

}  // namespace

std::unique_ptr<TeqPatientContainerNode> TeqPatientListBuilder::BuildSelected(
    const std::vector<TeqSeriesContainerNode*>& selected) const {
    // Only the first entry has to hang under a patient, because its patient alone is copied; null
    // entries further on are skipped below.
    if (selected.empty() || !selected.front() || !selected.front()->Parent || !selected.front()->Parent->Parent)
        return nullptr;
    std::set<std::string> uids;
    for (const TeqSeriesContainerNode* series : selected)
        if (series) uids.insert(series->GetField(Series::SeriesInstanceUID));

    // Copies the whole patient and prunes after, so a selected series of another patient adds
    // nothing unless its UID also occurs here.
    auto copy = selected.front()->Parent->Parent->Clone();
    for (auto& study : copy->Studies) {
        std::erase_if(study->Series, [&](const auto& series) {
            return !uids.contains(series->GetField(Series::SeriesInstanceUID));
        });
    }
    // Must follow the pruning above, which can leave a study without series; a study that had none
    // from the start goes too.
    std::erase_if(copy->Studies, [](const auto& study) { return study->Series.empty(); });
    return copy;
}

int32_t TeqPatientListLimiter::ReadLimit() const {
    // Found in the current folder whatever the case of its name.
    std::error_code error;
    // With the error_code overload, a failing current_path gives an empty path instead of an
    // exception.
    const platform::IniFile ini(platform::resolveUnderRoot(std::filesystem::current_path(error), kMaxCountVisibleRecordsFile).path);
    return ini.ReadInteger(kCountRecordSection, kCountRecKey, kDefaultCountRec);
}

void TeqPatientListLimiter::Limit(TeqPatientList& list) const {
    const int64_t limit = ReadLimit();
    int64_t sum = 0;
    for (size_t p = 0; p < list.Patients.size(); ++p) {
        for (const auto& study : list.Patients[p]->Studies) sum += static_cast<int64_t>(study->Series.size());
        // With a limit of 100 and patients of 60, 30 and 20 series the sums are 60, 90 and 110, so
        // the third patient and those after it are erased and 90 series remain. A limit of 0 or
        // less empties the list.
        if (sum >= limit) {
            list.Patients.erase(list.Patients.begin() + static_cast<std::ptrdiff_t>(p), list.Patients.end());
            return;
        }
    }
}

void TeqPatientListJoinder::Join(TeqPatientList& target, const TeqPatientList& source) const {
    for (const auto& patient : source.Patients) {
        // Searched anew for each source patient, so two source patients with the same ID end up in
        // one target patient, even when the first was only just added.
        TeqPatientContainerNode* receiver =
            findByField(target.Patients, Patient::PatientID, patient->GetField(Patient::PatientID));
        if (!receiver) {
            target.AddPatient(patient->Clone());
            continue;
        }
        for (const auto& study : patient->Studies) {
            TeqStudyContainerNode* found =
                findByField(receiver->Studies, Study::StudyInstanceUID, study->GetField(Study::StudyInstanceUID));
            if (!found) {
                receiver->AddStudy(study->Clone());
                continue;
            }
            for (const auto& series : study->Series) {
                TeqSeriesContainerNode* same =
                    findByField(found->Series, Series::SeriesInstanceUID, series->GetField(Series::SeriesInstanceUID));
                if (!same) {
                    found->AddSeries(series->Clone());
                    continue;
                }
                // A series already held takes over only records; its texts, folder and location
                // status stay as the target has them.
                for (const auto& record : series->FileInfos) {
                    const bool present = std::any_of(same->FileInfos.begin(), same->FileInfos.end(),
                                                     [&](const auto& held) { return held.get() == record.get(); });
                    if (!present) same->AddFileInfo(record->Clone());
                }
            }
            std::string modalities = found->GetField(Study::Modalities);
            // Runs after the merge, so the modalities of series just added count as well. A series
            // with an empty Modality adds nothing, since an empty text is found in any string.
            for (const auto& series : found->Series) {
                const std::string modality = series->GetField(Series::Modality);
                if (modalities.find(modality) == std::string::npos) modalities += "\\" + modality;
            }
            found->SetField(Study::Modalities, modalities);
        }
    }
}

void TojPatientListSetLocationStatus::SetLocationStatus(TeqPatientList& list, int32_t status) const {
    for (const auto& patient : list.Patients)
        for (const auto& study : patient->Studies)
            for (const auto& series : study->Series) series->LocationStatus = status;
}

template <typename Node>
void TeqPatientListDateTimeConverter::FConvertNode(Node& node) const {
    // Field 2 is the date and field 3 the time at every level; a patient has no time.
    constexpr int kDate = 2;
    constexpr int kTime = 3;
    const std::string date = node.GetField(kDate);
    // Tells a converted date by its third character: "20240131" has '0' there and is converted,
    // "31/01/2024" has '/' and is left, so a second run changes nothing. The size test keeps the
    // index in range.
    if (!date.empty() && (date.size() < 3 || date[2] != '/')) {
        try {
            node.SetField(kDate, FConverter.DicomDateToString(date, "dd/mm/yyyy"));
        } catch (const platform::DateError&) {
            // No valid date: the text stays as it is, for the user to see.
        }
    }
    // Field 3 of a patient is Sex, so without this test a text such as "M" would be passed on as a
    // time.
    if constexpr (!std::is_same_v<Node, TeqPatientContainerNode>) {
        const std::string time = node.GetField(kTime);
        if (!time.empty() && (time.size() < 3 || time[2] != ':'))
            node.SetField(kTime, FConverter.DicomTimeToString(time));
    }
}

void TeqPatientListDateTimeConverter::ConvertDateTime(TeqPatientList& list) const {
    for (const auto& patient : list.Patients) {
        FConvertNode(*patient);
        for (const auto& study : patient->Studies) {
            FConvertNode(*study);
            for (const auto& series : study->Series) FConvertNode(*series);
        }
    }
}

TeqPatientListTools::TeqPatientListTools()
    : FBuilder(std::make_unique<TeqPatientListBuilder>()),
      FLimiter(std::make_unique<TeqPatientListLimiter>()),
      FJoinder(std::make_unique<TeqPatientListJoinder>()),
      FLocationStatus(std::make_unique<TojPatientListSetLocationStatus>()),
      FDateTimeConverter(std::make_unique<TeqPatientListDateTimeConverter>()) {}

TeqPatientListTools::~TeqPatientListTools() = default;

std::unique_ptr<TeqPatientContainerNode> TeqPatientListTools::BuildSelected(
    const std::vector<TeqSeriesContainerNode*>& selected) const {
    return FBuilder->BuildSelected(selected);
}

void TeqPatientListTools::Limit(TeqPatientList& list) const { FLimiter->Limit(list); }

void TeqPatientListTools::Join(TeqPatientList& target, const TeqPatientList& source) const {
    FJoinder->Join(target, source);
}

void TeqPatientListTools::SetLocationStatus(TeqPatientList& list, int32_t status) const {
    FLocationStatus->SetLocationStatus(list, status);
}

bool TeqPatientListTools::IsOneModality(const TeqPatientList& list) const {
    if (list.Patients.size() != 1) return false;
    const TeqSeriesContainerNode* first = nullptr;
    for (const auto& study : list.Patients.front()->Studies) {
        for (const auto& series : study->Series) {
            // The first series found, in whichever study, sets the modality for the rest: CT, CT,
            // MR gives false at the third.
            if (!first) {
                first = series.get();
            } else if (series->GetField(Series::Modality) != first->GetField(Series::Modality)) {
                return false;
            }
        }
    }
    return first != nullptr;
}

void TeqPatientListTools::ConvertDateTime(TeqPatientList& list) const { FDateTimeConverter->ConvertDateTime(list); }

}  // namespace NUV_dicom
