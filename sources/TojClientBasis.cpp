#include "sources/TojClientBasis.h"

#include <atomic>

#include "catalogue/uPatientListTools.h"
#include "platform/Text.h"

namespace sources {

using NUV_dicom::TeqFiltersContainer;
using NUV_dicom::TeqPatientList;
using NUV_dicom::TurBufferObject;

uint32_t TojClientBasis::ClientIdOf(platform::DateTime time) {
    const platform::DateTimeParts p = platform::decode(time);
    return static_cast<uint32_t>(((p.hour * 100 + p.minute) * 100 + p.second) * 1000 + p.millisecond);
}

uint32_t TojClientBasis::NewReadTag() {
    static std::atomic<uint32_t> count{0};
    return kFirstReadTag | (count.fetch_add(1) & ~kFirstReadTag);
}

TojClientBasis::TojClientBasis() : FClientId(ClientIdOf(platform::now())) {}

TojClientBasis::~TojClientBasis() = default;

void TojClientBasis::QueryPatientList(uint32_t, const TeqFiltersContainer&) {}
void TojClientBasis::ReadFile(uint32_t, const std::string&, BufferPtr) {}
void TojClientBasis::ReadFilePart(uint32_t, const std::string&, BufferPtr, uint32_t, uint32_t, uint8_t, uint8_t) {}
void TojClientBasis::ReadFileInfo(uint32_t, const std::string&, BufferPtr) {}
void TojClientBasis::SendToBurn(uint32_t, FileNamesPtr, TurBufferObject&) {}
void TojClientBasis::EditSeries(uint32_t, FileNamesPtr, const NUV_dicom::TeqEditContainer&, const TeqFiltersContainer&,
                                TurBufferObject&) {}
void TojClientBasis::DeleteSeries(uint32_t, FileNamesPtr, const TeqFiltersContainer&, TurBufferObject&) {}
void TojClientBasis::SetLocationStatus(TeqPatientList&) {}

void TojClientBasis::FSetClientId(TeqPatientList& list, const TurBufferObject& route) {
    for (auto& patient : list.Patients)
        for (auto& study : patient->Studies)
            for (auto& series : study->Series) series->SetBufferObject(route.Clone());
}

std::unique_ptr<TurBufferObject> TojClientBasis::FOwnRoute() const {
    auto route = std::make_unique<TurBufferObject>();
    route->Append(sizeof FClientId, &FClientId);  // native little endian
    return route;
}

void TojClientBasis::FBindGate(TojBasisLocalGate& gate) {
    gate.OnPatientList.Set<&TojClientBasis::FOnPatientList>(this);
    gate.OnFileLoaded.Set<&TojClientBasis::FOnFileLoaded>(this);
    gate.OnFilePartLoaded.Set<&TojClientBasis::FOnFilePartLoaded>(this);
    gate.OnFileInfoLoaded.Set<&TojClientBasis::FOnFileInfoLoaded>(this);
}

void TojClientBasis::FOnPatientList(uint32_t tag, PatientListPtr& list) {
    if (list) {
        FSetClientId(*list, *FOwnRoute());
        NUV_dicom::TeqPatientListTools().SetLocationStatus(*list, NUV_dicom::kLocationLocal);
        SetLocationStatus(*list);
    }
    OnPatientList(tag, list);
}

// TojLocalClient

TojLocalClient::TojLocalClient() : FGate(TojLocalGate::Create()) {}

TojLocalClient::~TojLocalClient() { FGate.reset(); }

std::string TojLocalClient::Open(const std::string& path) {
    FPath = path;
    const std::string error = FGate->Open(path);
    FBindGate(*FGate);
    return error;
}

void TojLocalClient::QueryPatientList(uint32_t tag, const TeqFiltersContainer& filters) {
    FGate->QueryPatientList(tag, filters.Clone());
}

void TojLocalClient::ReadFile(uint32_t tag, const std::string& fileName, BufferPtr route) {
    route.reset();
    FGate->ReadFile(tag, fileName);
}

void TojLocalClient::ReadFilePart(uint32_t tag, const std::string& fileName, BufferPtr route, uint32_t offset,
                                  uint32_t length, uint8_t, uint8_t) {
    route.reset();
    FGate->ReadFilePart(tag, fileName, offset, length);
}

void TojLocalClient::ReadFileInfo(uint32_t tag, const std::string& fileName, BufferPtr route) {
    route.reset();
    FGate->ReadFileInfo(tag, fileName);
}

void TojLocalClient::SetLocationStatus(TeqPatientList& list) {
    for (auto& patient : list.Patients)
        for (auto& study : patient->Studies)
            for (auto& series : study->Series) series->Folder = FPath;
}

void TojQZLocalClient::SetLocationStatus(TeqPatientList&) {}

// TojLocalDBClient

TojLocalDBClient::TojLocalDBClient() : FGate(std::make_unique<TojLocalDBGate>()) {}

TojLocalDBClient::~TojLocalDBClient() { FGate.reset(); }

std::string TojLocalDBClient::Open(const std::string& tablePath) {
    FPath = tablePath;
    const std::string error = FGate->Open(tablePath);
    FBindGate(*FGate);
    return error;
}

void TojLocalDBClient::QueryPatientList(uint32_t tag, const TeqFiltersContainer& filters) {
    FGate->QueryPatientList(tag, filters.Clone());
}

void TojLocalDBClient::ReadFile(uint32_t tag, const std::string& fileName, BufferPtr route) {
    route.reset();
    FGate->ReadFile(tag, fileName);
}

void TojLocalDBClient::ReadFilePart(uint32_t tag, const std::string& fileName, BufferPtr route, uint32_t offset,
                                    uint32_t length, uint8_t, uint8_t) {
    route.reset();
    FGate->ReadFilePart(tag, fileName, offset, length);
}

void TojLocalDBClient::ReadFileInfo(uint32_t tag, const std::string& fileName, BufferPtr route) {
    route.reset();
    FGate->ReadFileInfo(tag, fileName);
}

void TojLocalDBClient::EditSeries(uint32_t tag, FileNamesPtr files, const NUV_dicom::TeqEditContainer& edit,
                                  const TeqFiltersContainer& filters, TurBufferObject&) {
    FGate->EditSeries(tag, std::move(files), edit.Clone(), filters.Clone());
}

void TojLocalDBClient::DeleteSeries(uint32_t tag, FileNamesPtr files, const TeqFiltersContainer& filters,
                                    TurBufferObject&) {
    FGate->DeleteSeries(tag, std::move(files), filters.Clone());
}

void TojLocalDBClient::FOnPatientList(uint32_t tag, PatientListPtr& list) {
    if (list) {
        FSetClientId(*list, *FOwnRoute());
        NUV_dicom::TeqPatientListTools().SetLocationStatus(*list, NUV_dicom::kLocationLocal);
    }
    OnPatientList(tag, list);
}

}  // namespace sources
