// An edit of two remote patients' series, from the patient list the remote
// client decoded off the wire to the messages 231 the fake server receives,
// decoded by the protocol's own decoder: each patient's request carries its
// own real Patient ID and values, and only the study description changes.
#include "sources/EditRequests.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "catalogue/uFiltersContainer.h"
#include "catalogue/uPatientList.h"
#include "sources/TojClientManager.h"
#include "sources/TojNUVClient.h"
#include "tests/sources/FakeRemoteServer.h"
#include "tests/sources/NetworkTestSupport.h"
#include "tests/protocol/DecodedMessages.h"
#include "tests/support/Loopback.h"
#include "tests/support/QtTestApplication.h"

namespace {

using namespace sources;
using fakeserver::FakeRemoteServer;
using networktest::processUntil;

struct Lists {
    PatientListPtr list;
    void PatientList(uint32_t, PatientListPtr& got) {
        if (!list) list = std::move(got);
    }
};

TEST(EditRequests, ARemoteEditOfTwoPatientsCarriesEachOnesOwnValues) {
    FakeRemoteServer server;
    ASSERT_TRUE(server.listening());
    TojNUVClient client(1000, 2000);
    ASSERT_EQ(client.Connect(server.port(), "127.0.0.66", std::make_unique<FileNames>(FileNames{"127.0.0.2"}), "doctor",
                             "word"),
              "");
    Lists lists;
    client.OnPatientList.Set<&Lists::PatientList>(&lists);
    NUV_dicom::TeqFiltersContainer filters("");
    client.QueryPatientList(7, filters);
    ASSERT_TRUE(processUntil([&] { return lists.list != nullptr; }));
    ASSERT_EQ(lists.list->Patients.size(), 2u);
    SeriesList series;
    for (auto& patient : lists.list->Patients) {
        // The tree shows the real ID; the padded key only groups.
        EXPECT_TRUE(patient->GetField(NUV_dicom::TeqPatientContainer::PatientID) == "P1" ||
                    patient->GetField(NUV_dicom::TeqPatientContainer::PatientID) == "P2");
        for (auto& study : patient->Studies)
            for (auto& each : study->Series) series.push_back(each.get());
    }

    // The form of two patients: the study description alone changed.
    NUV_dicom::TeqEditContainer edit;
    edit.StudyDescription = "Both";
    edit.Changed = 1u << NUV_dicom::TeqEditContainer::StudyDescriptionField;
    const auto requests = EditRequestsFor(series, edit);
    ASSERT_EQ(requests.size(), 2u);
    for (const EditRequest& request : requests) {
        // The route as the client manager hands it on: the client's id cut from its end.
        BufferPtr route = TojClientManager::CopyRoute(request.series.front());
        ASSERT_TRUE(route->CutEnd(4));
        client.EditSeries(9, std::make_unique<FileNames>(FileNames{"F"}), request.edit, filters, *route);
    }
    ASSERT_TRUE(server.waitForRequests(3));

    std::map<std::string, std::string> sent;  // Patient ID -> the seven fields
    for (const auto& request : server.requests()) {
        if (request.type != 231) continue;
        TurNUVProtocolDecoder decoder;
        protocoltest::DecodedMessages got(decoder);
        ASSERT_EQ(decoder.Dispatch(231, request.body), "");
        ASSERT_TRUE(got.edit);
        std::string fields;
        for (int i = 0; i < got.edit->GetCountFields(); ++i) fields += "[" + *got.edit->GetField(i) + "]";
        sent[got.edit->PatientID] = fields;
    }
    EXPECT_EQ(sent, (std::map<std::string, std::string>{{"P1", "[DOE^JOHN][P1][19700101][M][][A1][Both]"},
                                                        {"P2", "[DOE^JOHN][P2][19700101][M][][A1][Both]"}}));
}

}  // namespace
