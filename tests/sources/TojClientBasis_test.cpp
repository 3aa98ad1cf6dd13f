/*
 * Checks how client ids are formed and how a patient list is marked on its way through a client.
 * An id is built from the time of day, and the client later stamps it on each series as a
 * four-byte route. The list enters through the client's gate event and leaves through the client's
 * own OnPatientList, where a sink takes ownership of it. Open has to come first, because the local
 * client writes its path into the series folders.
 */
#include "sources/TojClientBasis.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/TestSupport.h"

using namespace sources;
using NUV_dicom::TeqPatientList;

namespace {

TEST(TojClientBasis, IdIsTheTimeOfCreation) {
    struct Case {
        int h, n, s, z;
        uint32_t id;
    };
    // The time reads as the decimal digits hhmmsszzz and the date drops out: 14:03:07.045 gives
    // 140307045. Midnight gives 0, and the largest value, 235959999, still fits in 32 bits.
    for (const Case c : {Case{0, 0, 0, 0, 0}, {23, 59, 59, 999, 235959999}, {14, 3, 7, 45, 140307045}}) {
        const platform::DateTime time{platform::encodeDate(2026, 5, 31).value +
                                      platform::encodeTime(c.h, c.n, c.s, c.z).value};
        EXPECT_EQ(TojClientBasis::ClientIdOf(time), c.id);
    }
}

// A list of two patients with three series.
PatientListPtr ThreeSeries() {
    using namespace NUV_dicom;
    auto list = std::make_unique<TeqPatientList>(kListFileInfosAndOtherFiles);
    for (int p = 0; p < 2; ++p) {
        auto patient = std::make_unique<TeqPatientContainerNode>();
        auto study = std::make_unique<TeqStudyContainerNode>();
        // The first patient gets one series and the second gets two, so the list covers both
        // separate patients and series that share a study.
        for (int s = 0; s < (p ? 2 : 1); ++s) {
            auto series = std::make_unique<TeqSeriesContainerNode>(1, 0);
            // Folder and location start with values that show whether the client overwrote them.
            series->Folder = "/old/";
            series->LocationStatus = kLocationFar;
            study->AddSeries(std::move(series));
        }
        patient->AddStudy(std::move(study));
        list->AddPatient(std::move(patient));
    }
    return list;
}

// Opens a client, hands a list to its gate's event and returns what the client delivers.
template <typename Client>
PatientListPtr Deliver(Client& client, const std::string& path) {
    client.Open(path);
    PatientListPtr out;
    struct Sink {
        PatientListPtr* out;
        void On(uint32_t tag, PatientListPtr& list) {
            EXPECT_EQ(tag, 42u);
            *out = std::move(list);
        }
    } sink{&out};
    // The closure keeps the address of a local sink, so the event must fire before this function
    // returns.
    client.OnPatientList.template Set<&Sink::On>(&sink);
    PatientListPtr list = ThreeSeries();
    client.GetGate().OnPatientList(42, list);
    return out;
}

TEST(TojClientBasis, EverySeriesOfAnArrivingListGetsItsOwnRouteToTheClient) {
    platform::ManualClock clock;
    testsupport::TempDir dir;
    struct Case {
        const char* kind;
        const char* folder;  // expected folder of every series
    };
    const std::string path = dir.path().string() + "/";
    TojLocalClient local;
    TojQZLocalClient qz;
    TojLocalDBClient db;
    const std::pair<const char*, PatientListPtr> results[] = {
        {path.c_str(), Deliver(local, path)},
        {"/old/", Deliver(qz, path)},
        {"/old/", Deliver(db, (dir / "db.ini").string())},
    };
    const TojClientBasis* clients[] = {&local, &qz, &db};
    for (int k = 0; k < 3; ++k) {
        const auto& [folder, list] = results[k];
        // A null list here means the client never raised its event.
        ASSERT_TRUE(list);
        std::vector<const NUV_dicom::TurBufferObject*> routes;
        for (auto& patient : list->Patients)
            for (auto& study : patient->Studies)
                for (auto& series : study->Series) {
                    const auto* route = series->GetBufferObject();
                    ASSERT_TRUE(route);
                    ASSERT_EQ(route->Size(), 4u);
                    uint32_t id;
                    std::memcpy(&id, route->Buffer(), 4);
                    EXPECT_EQ(id, clients[k]->GetClientId());
                    EXPECT_EQ(series->LocationStatus, NUV_dicom::kLocationLocal);
                    // Only the plain local client replaces the folder with its path; the other two
                    // leave "/old/" as it was.
                    EXPECT_EQ(series->Folder, folder) << k;
                    routes.push_back(route);
                }
        ASSERT_EQ(routes.size(), 3u);
        // Separate buffers matter because the manager shortens a route in place, which would
        // damage a shared one.
        EXPECT_NE(routes[0], routes[1]);
        EXPECT_NE(routes[1], routes[2]);
    }
    EXPECT_EQ(local.GetPath(), path);
    EXPECT_EQ(db.GetPath(), (dir / "db.ini").string());
    // Open reports failure as text. Deliver ignores that result, so lists pass through the
    // database client regardless.
    EXPECT_EQ(db.Open((dir / "db.ini").string()), "Can't open local database: " + (dir / "db.ini").string());
}

}  // namespace
